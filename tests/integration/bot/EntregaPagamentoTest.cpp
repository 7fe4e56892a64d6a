// How the order leaves (delivery, pick-up, eat-in), addresses, districts, payment and remarks.
#include "BotFixture.h"

namespace ovreta::test {
namespace {

// Loads the catalogue. temp and chat read one column of the merchant's temp order and conversation
// row, with the column name put straight into the SQL.
class Entrega : public BotFixture {
  protected:
    void SetUp() override {
        BotFixture::SetUp();
        catalogue();
    }
    std::string temp(const std::string& column) {
        return value("SELECT " + column + " FROM mt_bot_order_temp WHERE merchant_id = {m}");
    }
    std::string chat(const std::string& column) {
        return value("SELECT " + column + " FROM mt_bot_interaction WHERE merchant_id = {m}");
    }
};
using Pagamento = Entrega;

const std::string kTipo3 =
    "TIPO:*[1]* Entregar no endereço\n*[2]* Retirar no balcão\n*[3]* Consumir no local|*[V]* Voltar";
// Vila has no fee, so no price follows its name.
const std::string kBairros = "BAIRROS:*[1]* Centro (R$5,00)\n*[2]* Vila ";

// The services text decides which leave types are offered and how they are numbered. With
// "retirada consumo", "1" is pick-up, "2" eat-in and "3" is not offered. Empty or capitalised
// words offer nothing, and type_out stays empty when the choice is refused. Only delivery leads to
// the district list.
TEST_F(Entrega, ServicesDecideTheOptions) {
    struct Case {
        std::string services, typed;
        Texts expected;
        std::string typeOut;  // stored type_out afterwards
    };
    const std::vector<Case> cases = {
        {"entrega, retirada, consumo", "3", {"PAG:*[1]* Dinheiro\n*[3]* Pix|R$20,00"}, "Mesa"},
        {"entrega, retirada, consumo", "2", {"PAG:*[1]* Dinheiro\n*[3]* Pix|R$20,00"}, "Retirada"},
        {"retirada consumo", "2", {"PAG:*[1]* Dinheiro\n*[3]* Pix|R$20,00"}, "Mesa"},
        {"retirada consumo", "1", {"PAG:*[1]* Dinheiro\n*[3]* Pix|R$20,00"}, "Retirada"},
        {"retirada consumo", "3", {"TIPO:*[1]* Retirar no balcão\n*[2]* Consumir no local|*[V]* Voltar"}, ""},
        {"", "1", {"TIPO:|*[V]* Voltar"}, ""},
        {"Entrega, RETIRADA", "1", {"TIPO:|*[V]* Voltar"}, ""},  // the words are looked for case-sensitively
        {"entrega", "1", {kBairros}, "Entrega"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.services + " / " + c.typed);
        setServices(c.services);
        say("cancelar");
        // "x" as the leave choice makes the bot show the options and stay at menu_tipo_retirada,
        // so each case's choice can be typed there.
        walkToPayment({"1", "1", "1"}, "x");  // "x" shows the options
        ASSERT_EQ(stage(), "menu_tipo_retirada");
        EXPECT_EQ(say(c.typed), c.expected);
        EXPECT_EQ(temp("type_out"), c.typeOut);
    }
}

// The inactive "3", "S/B" at command 0 and a district name are all refused. "1" stores Centro on
// the conversation and sets a fee of 5 and a total of 20 + 5 = 25 on the temp order. address_id
// stays 0 because the address is typed. Quotes are stored exactly as typed.
TEST_F(Entrega, DistrictListChoiceAndTypedAddress) {
    walkToPayment({"1", "1", "1"}, "1");
    EXPECT_EQ(stage(), "menu_bairro");
    EXPECT_EQ(say("3"), Texts{kBairros});  // inactive
    EXPECT_EQ(say("0"), Texts{kBairros});  // "S/B" has command 0
    EXPECT_EQ(say("Centro"), Texts{kBairros});
    EXPECT_EQ(say("1"), Texts{"ENDERECO?"});
    EXPECT_EQ(stage(), "cadastra_endereco_cliente");
    EXPECT_EQ(chat("district_id"), std::to_string(dist[0]));
    EXPECT_EQ(temp("delivery_fee"), "5.00");
    EXPECT_EQ(temp("total"), "25.00");
    EXPECT_EQ(temp("address_id"), "0");
    EXPECT_EQ(say("Rua das Flores, 10 'fundos'"), Texts{"PAG:*[1]* Dinheiro\n*[3]* Pix|R$25,00"});
    EXPECT_EQ(chat("address"), "Rua das Flores, 10 'fundos'");
    EXPECT_EQ(stage(), "menu_pagamento");
}

// Choosing Vila ("2") keeps the total at 20 with no fee. With every district inactive, going back
// and asking again shows the "none found" text.
TEST_F(Entrega, DistrictWithoutFeeAndNoDistrictAtAll) {
    walkToPayment({"1", "1", "1"}, "1");
    say("2");
    EXPECT_EQ(temp("delivery_fee"), "0.00");
    EXPECT_EQ(temp("total"), "20.00");
    exec("UPDATE mt_district SET active = 'Não' WHERE merchant_id = {m}");
    say("V");
    EXPECT_EQ(say("x"), Texts{"Nenhum bairro encontrado\n==============================\n*[V]* Voltar"});
}

// With list by id, districts are also chosen by record id.
TEST_F(Entrega, DistrictsByIdWhenListingById) {
    setSetting("bot_list_command", "s");
    walkToPayment({std::to_string(cat[0]), std::to_string(prod[0]), "1"}, "1");
    const std::string d0 = std::to_string(dist[0]), d1 = std::to_string(dist[1]);
    EXPECT_EQ(say("x"), Texts{"BAIRROS:*[" + d0 + "]* Centro (R$5,00)\n*[" + d1 + "]* Vila "});
    EXPECT_EQ(say(d1), Texts{"ENDERECO?"});
    EXPECT_EQ(chat("district_id"), d1);
}

// Ordering 2 X-Burgers gives 40; Centro then adds a fee of 5. Going back twice and choosing
// pick-up resets the fee to 0 and the total to 40, and no address stays chosen.
TEST_F(Entrega, PickUpAfterLookingAtADistrictPaysNoFee) {
    walkToPayment({"1", "1", "2"}, "1");
    say("1");
    ASSERT_EQ(temp("delivery_fee"), "5.00");
    EXPECT_EQ(say("V"), Texts{kBairros});
    EXPECT_EQ(say("V"), Texts{kTipo3});
    EXPECT_EQ(say("2"), Texts{"PAG:*[1]* Dinheiro\n*[3]* Pix|R$40,00"});
    EXPECT_EQ(temp("type_out"), "Retirada");
    EXPECT_EQ(temp("delivery_fee"), "0.00");
    EXPECT_EQ(temp("total"), "40.00");
    EXPECT_EQ(temp("address_id"), "0");
}

// A registered phone skips the name and goes to address confirmation, with the main address first:
// B is [1], A is [2] and [3] is a new address. "4" repeats the list and "3" opens the districts.
// After returning and choosing delivery again, "2" picks A and applies its district's fee: 20 + 5
// = 25.
TEST_F(Entrega, RegisteredAddressesMainFirst) {
    const int client = registerCustomer("Maria");
    const int a = insert("INSERT INTO mt_client_address (client_id, address, district_id, major) VALUES (" +
                         std::to_string(client) + ", 'Rua A, 1', " + std::to_string(dist[0]) + ", 'n')");
    const int b = insert("INSERT INTO mt_client_address (client_id, address, district_id, major) VALUES (" +
                         std::to_string(client) + ", 'Rua B, 2', " + std::to_string(dist[1]) + ", 's')");
    walkToPayment({"1", "1", "1"}, "1");  // the name is skipped: the phone is registered
    EXPECT_EQ(stage(), "menu_confirma_endereco");
    const std::string list = "ENDS:*[1]* Rua B, 2 - Vila\n\n*[2]* Rua A, 1 - Centro\n\n*[3] Novo endereço*";
    EXPECT_EQ(say("x"), Texts{list});
    EXPECT_EQ(say("4"), Texts{list});
    EXPECT_EQ(say("3"), Texts{kBairros});
    EXPECT_EQ(say("V"), Texts{kTipo3});
    say("1");
    EXPECT_EQ(say("2"), Texts{"PAG:*[1]* Dinheiro\n*[3]* Pix|R$25,00"});
    EXPECT_EQ(temp("address_id"), std::to_string(a));
    EXPECT_EQ(temp("delivery_fee"), "5.00");
    EXPECT_EQ(chat("address"), "Rua A, 1");
    EXPECT_EQ(chat("district_id"), std::to_string(dist[0]));
    (void)b;
}

// Payment: an order of 47,50 (2 x 23,75) for pick-up.
class PagamentoFixture : public Entrega {
  protected:
    void SetUp() override {
        Entrega::SetUp();
        // Set before the walk so the pick-up order is 2 x 23,75 = 47,50.
        exec("UPDATE mt_product SET value = 23.75 WHERE id = " + std::to_string(prod[0]));
        walkToPayment({"1", "1", "2"}, "2");
    }
};
using Troco = PagamentoFixture;

// Cash asks for the amount given. Amounts below 47,50 ("40", "47,49"), dot decimals, zero,
// negatives and text are all refused. Exactly 47,5 gives no change. Choosing cash again with 50
// gives 50 - 47,50 = 2,50 of change.
TEST_F(Troco, CashAmountAndChange) {
    ASSERT_EQ(stage(), "menu_pagamento");
    EXPECT_EQ(say("1"), Texts{"TROCO?"});
    EXPECT_EQ(temp("payment_id"), std::to_string(pay[0]));
    for (const char* refused : {"40", "50.00", "0", "-50", "abc", "47,49"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(say(refused), Texts{"TROCO?"});
        EXPECT_EQ(stage(), "menu_cadastra_troco");
    }
    EXPECT_EQ(say("47,5"), Texts{"OBS?"});
    EXPECT_EQ(temp("paid_out"), "47.50");
    EXPECT_EQ(temp("change_money"), "0.00");
    EXPECT_EQ(say("V"), Texts{"PAG:*[1]* Dinheiro\n*[3]* Pix|R$47,50"});
    say("1");
    EXPECT_EQ(say("50"), Texts{"OBS?"});
    EXPECT_EQ(temp("paid_out"), "50.00");
    EXPECT_EQ(temp("change_money"), "2.50");
}

// Going back from cash and choosing Pix sets paid to the total, 47,50, with no change.
TEST_F(Troco, CashThenBackThenCardPaysTheTotal) {
    say("1");
    EXPECT_EQ(say("V"), Texts{"PAG:*[1]* Dinheiro\n*[3]* Pix|R$47,50"});
    EXPECT_EQ(say("3"), Texts{"OBS?"});
    EXPECT_EQ(temp("payment_id"), std::to_string(pay[2]));
    EXPECT_EQ(temp("paid_out"), "47.50");
    EXPECT_EQ(temp("change_money"), "0.00");
}

// Only the spelling "Dinheiro" is treated as cash, so "DINHEIRO" skips the amount question and is
// paid at the total. "2" is unlisted, "a PRAZO" is hidden although active, and the inactive "6" is
// refused. payment_id stays 0 until a valid choice is made.
TEST_F(Troco, OnlyDinheiroInTheseLettersIsCashAndAPrazoIsNeverOffered) {
    const int upper = insert(
        "INSERT INTO mt_payment (command, name, taxa, active, merchant_id) VALUES (4, 'DINHEIRO', 0, 'Sim', "
        "{m})");
    insert(
        "INSERT INTO mt_payment (command, name, taxa, active, merchant_id) VALUES (5, 'a PRAZO', 0, 'Sim', "
        "{m})");
    insert(
        "INSERT INTO mt_payment (command, name, taxa, active, merchant_id) VALUES (6, 'Cheque', 0, 'Não', "
        "{m})");
    const std::string list = "PAG:*[1]* Dinheiro\n*[3]* Pix\n*[4]* DINHEIRO|R$47,50";
    EXPECT_EQ(say("x"), Texts{list});
    EXPECT_EQ(say("2"), Texts{list});
    EXPECT_EQ(say("5"), Texts{list});
    EXPECT_EQ(say("6"), Texts{list});
    EXPECT_EQ(temp("payment_id"), "0");
    EXPECT_EQ(say("4"), Texts{"OBS?"});
    EXPECT_EQ(temp("payment_id"), std::to_string(upper));
    EXPECT_EQ(temp("paid_out"), "47.50");
}

// "n" means no remark. Any other text is stored as typed, including the spaces around it. "V" at
// the summary goes back to the remark question.
TEST_F(Troco, RemarkNoneOrAsTyped) {
    say("3");
    say("n");
    EXPECT_EQ(temp("remark"), "");
    EXPECT_EQ(stage(), "menu_confirma_pedido");
    EXPECT_EQ(say("V"), Texts{"OBS?"});
    say("  Sem cebola, por favor ");
    EXPECT_EQ(temp("remark"), "  Sem cebola, por favor ");
}

// The summary joins its parts with "|". The paid line appears only for cash, and the change line
// only when there is change: 50 - 47,50 = 2,50. An uppercase "N" also means no remark.
TEST_F(Troco, SummaryLines) {
    const std::string head =
        "RESUMO " + temp("id") + "|Cantina Teste|*X-Burger*\n2 x 23,75 = 47,50|Maria|Retirar no balcão|";
    struct Case {
        std::vector<std::string> steps;
        std::string tail;
    };
    const std::vector<Case> cases = {
        {{"1", "50", "n"},
         "Sem observações|Dinheiro|Subtotal: *R$47,50*\nTotal: *R$47,50*\nPago: *R$50,00*\nTroco: *R$2,50*"},
        {{"1", "47,50", "sem gelo"},
         "sem gelo|Dinheiro|Subtotal: *R$47,50*\nTotal: *R$47,50*\nPago: *R$47,50*"},
        {{"3", "N"}, "Sem observações|Pix|Subtotal: *R$47,50*\nTotal: *R$47,50*"},
    };
    for (const Case& c : cases) {
        Texts sent;
        for (const std::string& s : c.steps) sent = say(s);
        EXPECT_EQ(sent, Texts{head + c.tail});
        EXPECT_EQ(say("?"), Texts{head + c.tail});  // anything else repeats it
        say("V");
        say("V");  // back to the payment list
    }
}

// A delivery adds the address with its district and a fee line: the subtotal is 20 + 60 = 80, plus
// a fee of 5 gives 85. The steps after the walk are Centro, the address, Pix ("3"), and no remark.
TEST_F(Entrega, SummaryOfADelivery) {
    walkToPayment({"1", "1", "1", "2", "2", "1,5"}, "1");
    say("1");
    say("Rua A, 10");
    say("3");
    const std::string id = temp("id");
    EXPECT_EQ(say("n"),
              Texts{"RESUMO " + id +
                    "|Cantina Teste|*X-Burger*\n1 x 20,00 = 20,00\n\n*Acai*\n1,500 x 40,00 = "
                    "60,00|Maria|Entrega\nRua A, 10 - Centro|Sem observações|Pix|Subtotal: *R$80,00*\n"
                    "Taxa de entrega: *R$5,00*\nTotal: *R$85,00*"});
}

}  // namespace
}  // namespace ovreta::test
