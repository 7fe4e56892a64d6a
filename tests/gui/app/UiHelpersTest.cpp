// The small helpers every window uses: scripted questions, Enter handling, formatted edit boxes.
#include "ui/EnterKey.h"
#include "ui/Formatar.h"
#include "ui/Prompter.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace ovreta;

namespace {

// In scripted mode the answer comes later from the event loop, never inside `question`. Each
// `setNextAnswer` queues one answer, and a question finding the queue empty gets No.
TEST(UiHelpersTest, QuestionsTakeTheScriptedAnswerLaterAndNeverAfterTheirWindow) {
    Prompter::clearShown();
    QWidget window;
    std::vector<bool> answers;
    Prompter::setNextAnswer(true);
    Prompter::question(&window, QStringLiteral("Deseja mesmo excluir?"), [&answers](bool yes) { answers.push_back(yes); });
    EXPECT_TRUE(answers.empty()) << "never inside the call";
    Prompter::question(&window, QStringLiteral("Deseja mesmo sair?"), [&answers](bool yes) { answers.push_back(yes); });
    // Spins the event loop for up to 5 s until both callbacks have run.
    ASSERT_TRUE(QTest::qWaitFor([&answers] { return answers.size() == 2; }, 5000));
    EXPECT_EQ(answers, (std::vector<bool>{true, false})) << "No when nothing was queued";
    ASSERT_EQ(Prompter::shown().size(), 2);
    EXPECT_EQ(Prompter::shown().first().kind, Prompter::Kind::Question);
    // Questions are recorded with the title "Atenção!" although none was passed.
    EXPECT_EQ(Prompter::shown().first().title, QStringLiteral("Atenção!"));

    // The question's window is deleted before the loop runs, so its callback must never run. Two
    // event passes give any queued delivery time to happen.
    auto* gone = new QWidget;
    bool called = false;
    Prompter::setNextAnswer(true);
    Prompter::question(gone, QStringLiteral("Deseja mesmo?"), [&called](bool) { called = true; });
    delete gone;
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
}

// Both Return and Enter run the action once each, and other keys still reach the box.
TEST(UiHelpersTest, EnterRunsItsActionOnceAndGoesNoFurther) {
    QWidget window;
    auto* a = new QLineEdit(&window);
    auto* b = new QLineEdit(&window);
    int ran = 0;
    EnterKey::onEnter(a, [&ran] { ++ran; });
    QTest::keyClick(a, Qt::Key_Return);
    QTest::keyClick(a, Qt::Key_Enter);
    EXPECT_EQ(ran, 2);
    QTest::keyClicks(a, QStringLiteral("x"));
    EXPECT_EQ(a->text(), QStringLiteral("x")) << "other keys still type";
    EXPECT_EQ(ran, 2);
    (void)b;
}

// Typed digits are reformatted as a value, with the cursor kept at the end: "1234" shows "12,34".
TEST(UiHelpersTest, FormatarReformatsWhatTheOperatorTypes) {
    QLineEdit valor;
    Formatar(&valor, TFormato::Valor);
    QTest::keyClicks(&valor, QStringLiteral("1234"));
    EXPECT_EQ(valor.text(), QStringLiteral("12,34"));
    EXPECT_EQ(valor.cursorPosition(), valor.text().size());
    // A value put in by the program is left as given.
    valor.setText(QStringLiteral("7"));
    EXPECT_EQ(valor.text(), QStringLiteral("7"));
}

}  // namespace
