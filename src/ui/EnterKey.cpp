/*
 * Installs a key filter on a widget that swallows Return and keypad Enter and runs a stored
 * action; moveTo builds that action from a focus change.
 */
#include "ui/EnterKey.h"

#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace ovreta {

EnterKey::EnterKey(QWidget* target, std::function<void()> action)
    : QObject(target), m_action(std::move(action)) {
    target->installEventFilter(this);
}

void EnterKey::onEnter(QWidget* target, std::function<void()> action) {
    new EnterKey(target, std::move(action));
}

void EnterKey::moveTo(QWidget* target, QWidget* next) {
    QPointer<QWidget> to(next);
    // Guarded by QPointer, so Enter does nothing once next is destroyed.
    onEnter(target, [to] {
        if (to) to->setFocus(Qt::TabFocusReason);
    });
}

bool EnterKey::eventFilter(QObject* watched, QEvent* event) {
    // Accepting ShortcutOverride as well keeps Enter from being taken as a shortcut; the action
    // runs only on KeyPress, so once per press.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            event->accept();
            if (event->type() == QEvent::KeyPress && m_action) m_action();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ovreta
