#include "ui/TfrmLoading.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace ovreta {

TfrmLoading::TfrmLoading(QWidget* parent)
    // Frameless: a title bar would offer buttons the user could press in the middle of a task.
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_caption(new QLabel(QStringLiteral("Aguarde..."), this)) {
    setObjectName(QStringLiteral("TfrmLoading"));
    setWindowTitle(QStringLiteral("Aguarde..."));
    setFixedSize(260, 90);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("#TfrmLoading { background: #ffffff; border: 1px solid #c9d3dd; "
                       "border-radius: 6px; }"));
    m_caption->setObjectName(QStringLiteral("lbAguarde"));
    m_caption->setAlignment(Qt::AlignCenter);
    QFont f = m_caption->font();
    f.setPointSize(18);
    f.setBold(true);
    m_caption->setFont(f);
    m_caption->setStyleSheet(QStringLiteral("color: #2b3a4a;"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_caption);
}

void TfrmLoading::showOver(QWidget* window) {
    FClose = false;
    QRect area;
    if (window) {
        QWidget* top = window->window();
        area = QRect(top->mapToGlobal(QPoint(0, 0)), top->size());
        // Stacked above the window without being owned by it: the window may be freed while
        // the overlay lives on for the next task.
        winId();
        if (windowHandle() && top->windowHandle()) windowHandle()->setTransientParent(top->windowHandle());
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
        area = s->availableGeometry();
    }
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    show();
    raise();
}

void TfrmLoading::finish() {
    FClose = true;
    close();
    if (windowHandle()) windowHandle()->setTransientParent(nullptr);
}

void TfrmLoading::closeEvent(QCloseEvent* event) {
    if (FClose)
        event->accept();
    else
        event->ignore();
}

void TfrmLoading::keyPressEvent(QKeyEvent* event) {
    // Escape must not get around FClose.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace ovreta
