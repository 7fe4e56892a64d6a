#pragma once
// Every message box and question of the program goes through here, so tests can see what was
// said and answer questions without a real box (as KeePassXC's MessageBox::setNextAnswer).
//
// Boxes are shown with open(), never exec(): the caller's code continues at once and a
// question's answer arrives through its callback.
#include <QString>
#include <QVector>
#include <functional>

class QWidget;

namespace ovreta {

class Prompter {
  public:
    enum class Kind { Information, Warning, Question };
    struct Shown {
        Kind kind;
        QString title;
        QString text;
    };

    static void information(QWidget* parent, const QString& text,
                            const QString& title = QStringLiteral("Atenção!"));
    static void warning(QWidget* parent, const QString& text,
                        const QString& title = QStringLiteral("Atenção!"));
    // Yes/No question ("Deseja mesmo ...?"); answer(true) for Yes. The answer is never given
    // before this call returns, and not at all when parent is destroyed first.
    static void question(QWidget* parent, const QString& text, std::function<void(bool yes)> answer,
                         const QString& title = QStringLiteral("Atenção!"));

    // Scripted mode (tests): no box is shown, every message is recorded, and each question takes
    // the next queued answer (No when none is queued).
    static void setScripted(bool on);
    static bool scripted();
    static void setNextAnswer(bool yes);
    static const QVector<Shown>& shown();
    static QString lastText();  // empty when nothing was shown
    static void clearShown();
};

}  // namespace ovreta
