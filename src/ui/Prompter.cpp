/*
 * Routes every information, warning and question through one process-wide script record. When
 * scripted mode is on, messages are appended to that record and questions take queued answers;
 * otherwise a non-blocking QMessageBox is built and opened. The boxes free themselves on close. On
 * both paths a question's answer reaches its callback later, and it is skipped if a given parent
 * has been destroyed by then.
 */
#include "ui/Prompter.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QQueue>
#include <QTimer>

namespace ovreta {

namespace {

struct Script {
    bool on = false;
    QQueue<bool> answers;
    QVector<Prompter::Shown> shown;
};

// A function-local static, so the record is created on first use and shared by all calls.
Script& script() {
    static Script s;
    return s;
}

QMessageBox* makeBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                     QMessageBox::StandardButtons buttons) {
    auto* box = new QMessageBox(icon, title, text, buttons, parent);
    // The box deletes itself once closed, since open() returns before any answer arrives.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    // Yes and No are relabelled; a button the box does not have is skipped.
    if (auto* b = box->button(QMessageBox::Yes)) b->setText(QStringLiteral("Sim"));
    if (auto* b = box->button(QMessageBox::No)) b->setText(QStringLiteral("Não"));
    return box;
}

void show(QWidget* parent, Prompter::Kind kind, const QString& text, const QString& title) {
    if (script().on) {
        script().shown.append({kind, title, text});
        return;
    }
    const auto icon = kind == Prompter::Kind::Warning ? QMessageBox::Warning : QMessageBox::Information;
    makeBox(parent, icon, title, text, QMessageBox::Ok)->open();
}

}  // namespace

void Prompter::information(QWidget* parent, const QString& text, const QString& title) {
    show(parent, Kind::Information, text, title);
}

void Prompter::warning(QWidget* parent, const QString& text, const QString& title) {
    show(parent, Kind::Warning, text, title);
}

void Prompter::question(QWidget* parent, const QString& text, std::function<void(bool)> answer,
                        const QString& title) {
    QPointer<QWidget> guard(parent);
    // hadParent separates a null parent, which still gets its answer, from a parent that existed
    // and has been destroyed.
    const bool hadParent = parent != nullptr;
    if (script().on) {
        script().shown.append({Kind::Question, title, text});
        // An empty queue answers No, the same as the real box's default button.
        const bool yes = script().answers.isEmpty() ? false : script().answers.dequeue();
        // Later, like a real box: callers must not rely on the answer arriving inside this call.
        QTimer::singleShot(0, [guard, hadParent, yes, answer = std::move(answer)] {
            if (hadParent && !guard) return;
            if (answer) answer(yes);
        });
        return;
    }
    QMessageBox* box =
        makeBox(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(QMessageBox::No);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, guard, hadParent, answer = std::move(answer)](int) {
                         if (hadParent && !guard) return;
                         // Any button other than Yes, or closing the box without one, counts as
                         // No.
                         const bool yes = box->clickedButton() == box->button(QMessageBox::Yes);
                         if (answer) answer(yes);
                     });
    box->open();
}

void Prompter::setScripted(bool on) {
    // Switching modes in either direction drops queued answers and recorded messages.
    script().on = on;
    script().answers.clear();
    script().shown.clear();
}

bool Prompter::scripted() { return script().on; }

void Prompter::setNextAnswer(bool yes) { script().answers.enqueue(yes); }

const QVector<Prompter::Shown>& Prompter::shown() { return script().shown; }

QString Prompter::lastText() { return script().shown.isEmpty() ? QString() : script().shown.last().text; }

void Prompter::clearShown() { script().shown.clear(); }

}  // namespace ovreta
