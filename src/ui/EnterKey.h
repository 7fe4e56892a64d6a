#pragma once
// Enter in an edit box moves on or runs the window's main action, and the key goes no further:
// a dialog's default button must not fire a second time behind it.
#include <QObject>
#include <functional>

class QWidget;

namespace ovreta {

class EnterKey : public QObject {
    Q_OBJECT
  public:
    // Return and Enter (keypad) on target run action and are consumed. The filter is a child of
    // target and goes with it.
    static void onEnter(QWidget* target, std::function<void()> action);
    // Enter moves the focus to next.
    static void moveTo(QWidget* target, QWidget* next);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    EnterKey(QWidget* target, std::function<void()> action);
    std::function<void()> m_action;
};

}  // namespace ovreta
