// Greeting, cancellation, repeated messages and the stored stage.
#include "BotFixture.h"

namespace ovreta::test {
namespace {

// No catalogue and no greeting, so each test's first say is the conversation's first message.
class Dispatcher : public BotFixture {};

// The first message from an unknown phone is answered with a greeting and the menu, and creates
// the single conversation row at menu_inicial. The name stays empty because the phone is
// unregistered.
TEST_F(Dispatcher, UnknownPhoneIsGreetedAndTheConversationRowIsCreated) {
    EXPECT_EQ(say("olá"), (Texts{"Oi, tudo bem? @Cantina Teste", "MENU"}));
    auto rows = query("SELECT * FROM mt_bot_interaction WHERE merchant_id = {m}");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(*rows[0]["stage"], "menu_inicial");
    EXPECT_EQ(*rows[0]["number_whatsapp"], kChat);
    EXPECT_EQ(*rows[0]["message_id"], "1700000001");
    EXPECT_EQ(*rows[0]["date_created"], "2024-03-07 12:30:15");
    EXPECT_EQ(*rows[0]["name"], "");
}

// A registered phone's customer name is put into the greeting.
TEST_F(Dispatcher, RegisteredPhoneIsGreetedByName) {
    registerCustomer("Maria");
    EXPECT_EQ(say("oi").front(), "OiMaria, tudo bem? @Cantina Teste");
}

// Resending with the same time stamp is reported as Duplicate: nothing is answered and the stage
// stays. A fresh "3" is then handled from the initial menu.
TEST_F(Dispatcher, SameTimeStampTwiceIsHandledOnce) {
    say("oi");
    EXPECT_EQ(repeat("1"), Texts{});
    EXPECT_EQ(lastOutcome().kind, bot::BotOutcome::Kind::Duplicate);
    EXPECT_EQ(stage(), "menu_inicial");
    EXPECT_EQ(say("3"), Texts{"Seg a Sex 11h-15h"});
}

// "1", "1", "1", "2" order two X-Burgers, which creates one temp order with one line. "cancelar"
// deletes both and sets the stage to neutral.
TEST_F(Dispatcher, CancelarDropsTheOrderUnderConstruction) {
    catalogue();
    say("oi");
    say("1");
    say("1");
    say("1");
    say("2");
    ASSERT_EQ(value("SELECT COUNT(*) FROM mt_bot_order_temp WHERE merchant_id = {m}"), "1");
    const std::string tempId = value("SELECT id FROM mt_bot_order_temp WHERE merchant_id = {m}");
    ASSERT_EQ(value("SELECT COUNT(*) FROM mt_bot_cart_temp WHERE order_id = " + tempId), "1");
    EXPECT_EQ(say("cancelar"), Texts{"FINAL"});
    EXPECT_EQ(stage(), "neutro");
    EXPECT_EQ(value("SELECT COUNT(*) FROM mt_bot_order_temp WHERE merchant_id = {m}"), "0");
    EXPECT_EQ(value("SELECT COUNT(*) FROM mt_bot_cart_temp WHERE order_id = " + tempId), "0");
    // The next message greets again on the same row.
    EXPECT_EQ(say("oi"), (Texts{"Oi, tudo bem? @Cantina Teste", "MENU"}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM mt_bot_interaction WHERE merchant_id = {m}"), "1");
}

// The cancel word is matched without regard to case but is not trimmed, so " CANCELAR" gets the
// menu's own answer. As the very first message it is simply greeted.
TEST_F(Dispatcher, CancelWordVariants) {
    struct Case {
        std::string first;  // message before, "" for none
        std::string word;
        Texts expected;
        std::string stage;
    };
    const std::vector<Case> cases = {
        {"", "CANCELAR", {"Oi, tudo bem? @Cantina Teste", "MENU"}, "menu_inicial"},  // first message greets
        {"oi", "CaNcElAr", {"FINAL"}, "neutro"},                                     // nothing to drop
        {"oi", " CANCELAR", {"MENU"}, "menu_inicial"},  // a blank: the menu's own answer
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Each case uses its own chat, so no case inherits another's stage.
        const std::string chat = "55119000000" + std::to_string(10 + n++) + "@c.us";
        if (!c.first.empty()) say(c.first, chat);
        EXPECT_EQ(say(c.word, chat), c.expected);
        EXPECT_EQ(stage(chat), c.stage);
    }
}

// A stored stage the bot does not know is handled like a finished conversation: it greets and
// starts over at menu_inicial.
TEST_F(Dispatcher, UnknownStoredStageIsTreatedAsFinished) {
    say("oi");
    exec("UPDATE mt_bot_interaction SET stage = 'menu_que_nao_existe' WHERE merchant_id = {m}");
    EXPECT_EQ(say("1"), (Texts{"Oi, tudo bem? @Cantina Teste", "MENU"}));
    EXPECT_EQ(stage(), "menu_inicial");
}

// With mt_product renamed, reading the products fails. The outcome is Failed, nothing is sent, and
// the stage stays at menu_categoria, so the same "1" works once the table is back.
TEST_F(Dispatcher, FailedStatementKeepsTheStoredStage) {
    catalogue();
    say("oi");
    say("1");
    // The category list cannot be read: the customer gets nothing, the stage stays.
    exec("RENAME TABLE mt_product TO mt_product_off");
    const Texts sent = say("1");
    // Restored right after the failing message, before any check, so the rest of the test runs
    // against the real table.
    exec("RENAME TABLE mt_product_off TO mt_product");
    EXPECT_EQ(sent, Texts{});
    EXPECT_EQ(lastOutcome().kind, bot::BotOutcome::Kind::Failed);
    EXPECT_EQ(stage(), "menu_categoria");
    EXPECT_EQ(say("1"), Texts{"PRODS Lanches:*[1]* X-Burger (R$20,00)\n*[2]* X-Salada (R$1.234,50)"});
}

// Phones are separated by a blank line, and an empty phone2 is left out. The payment list leaves
// out inactive entries and "a PRAZO" even when it is active. An unknown option such as "9" repeats
// the menu.
TEST_F(Dispatcher, InitialMenuOptions) {
    catalogue();
    exec(
        "INSERT INTO mt_payment (command, name, taxa, active, merchant_id) VALUES (4, 'Cheque', 0, 'Não', "
        "{m})");
    exec(
        "INSERT INTO mt_payment (command, name, taxa, active, merchant_id) VALUES (5, 'a PRAZO', 0, 'Sim', "
        "{m})");
    say("oi");
    EXPECT_EQ(say("2"), Texts{"FONES:1133334444\n\n11999998888"});
    EXPECT_EQ(say("3"), Texts{"Seg a Sex 11h-15h"});
    EXPECT_EQ(say("4"), Texts{"FORMAS:- Dinheiro\n- Pix"});
    EXPECT_EQ(say("9"), Texts{"MENU"});
    EXPECT_EQ(stage(), "menu_inicial");

    exec("UPDATE mt_merchant SET phone2 = '' WHERE id = {m}");
    // Called after the merchant row changes, before expecting the answer to reflect it.
    reload();
    EXPECT_EQ(say("2"), Texts{"FONES:1133334444"});

    // Payments are not reloaded, yet the change shows on the next message; with none active, a
    // "none found" text replaces the list.
    exec("UPDATE mt_payment SET active = 'Não' WHERE merchant_id = {m}");
    EXPECT_EQ(say("4"), Texts{"Nenhum pagamento encontrado\n==============================\n\n*[V]* Voltar"});
}

}  // namespace
}  // namespace ovreta::test
