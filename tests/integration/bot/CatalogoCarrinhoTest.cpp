// Categories, products, quantities and the cart.
#include "BotFixture.h"

namespace ovreta::test {
namespace {

// Every test starts right after the greeting with the catalogue loaded, so a test's first "1"
// opens the category list.
class Catalogo : public BotFixture {
  protected:
    void SetUp() override {
        BotFixture::SetUp();
        catalogue();
        say("oi");
    }
};

// Category list as shown while commands are positions (1, 2) rather than record ids; tests that
// end up back on the category list compare against it.
const std::string kCats = "CATS:*[1]* Lanches\n*[2]* Bebidas|*[V]* Voltar";
// Product list of the first category; the second price checks the Brazilian format, with "."
// grouping thousands and "," before the cents (1.234,50).
const std::string kLanches = "PRODS Lanches:*[1]* X-Burger (R$20,00)\n*[2]* X-Salada (R$1.234,50)";

// "1" opens the categories, "1" picks Lanches and "1" picks X-Burger, which asks for the quantity.
// Each step moves the stored stage forward and records the choice on the conversation row.
TEST_F(Catalogo, CategoryAndProductListsByCommand) {
    EXPECT_EQ(say("1"), Texts{kCats});
    EXPECT_EQ(stage(), "menu_categoria");
    EXPECT_EQ(say("1"), Texts{kLanches});
    EXPECT_EQ(stage(), "menu_produto");
    // The category is stored twice: by record id here, and by the command the customer typed in
    // cmd_catg_select.
    EXPECT_EQ(value("SELECT category_select FROM mt_bot_interaction WHERE merchant_id = {m}"),
              std::to_string(cat[0]));
    EXPECT_EQ(value("SELECT cmd_catg_select FROM mt_bot_interaction WHERE merchant_id = {m}"), "1");
    EXPECT_EQ(say("1"), Texts{"QTD X-Burger?"});
    EXPECT_EQ(stage(), "quantidade");
    EXPECT_EQ(value("SELECT product_select FROM mt_bot_interaction WHERE merchant_id = {m}"),
              std::to_string(prod[0]));
}

// Input that matches no offerable entry repeats the current list and leaves the stage unchanged.
TEST_F(Catalogo, NoMatchBringsTheListBack) {
    say("1");
    struct Case {
        std::string msg;
        Texts expected;
    };
    // In the category list: a word, an inactive category, a category without products to offer.
    exec("UPDATE mt_product SET active = 'Não' WHERE category_id = " + std::to_string(cat[1]));
    for (const Case& c :
         std::vector<Case>{{"Lanches", {kCats}}, {"3", {kCats}}, {"2", {kCats}}, {"", {kCats}}}) {
        SCOPED_TRACE(c.msg);
        EXPECT_EQ(say(c.msg), c.expected);
        EXPECT_EQ(stage(), "menu_categoria");
    }
    say("1");
    // In the product list: another category's product command, an inactive product, a word.
    for (const Case& c : std::vector<Case>{{"3", {kLanches}}, {"x", {kLanches}}, {"7", {kLanches}}}) {
        SCOPED_TRACE(c.msg);
        EXPECT_EQ(say(c.msg), c.expected);
        EXPECT_EQ(stage(), "menu_produto");
    }
    // Lower-case "v" is accepted as Voltar.
    EXPECT_EQ(say("v"), Texts{kCats});
}

// With block_negative_stock on, a product without stock is neither listed nor orderable, so
// X-Salada is hidden from the start. Zeroing X-Burger's qtd leaves Lanches with nothing to offer,
// so choosing the category repeats the category list.
TEST_F(Catalogo, OutOfStockHiddenOnlyWhenBlockingNegativeStock) {
    setSetting("block_negative_stock", "s");
    say("1");
    EXPECT_EQ(say("1"), Texts{"PRODS Lanches:*[1]* X-Burger (R$20,00)"});
    EXPECT_EQ(say("2"), Texts{"PRODS Lanches:*[1]* X-Burger (R$20,00)"});  // not orderable either
    exec("UPDATE mt_product SET qtd = 0 WHERE id = " + std::to_string(prod[0]));
    EXPECT_EQ(say("V"), Texts{kCats});
    EXPECT_EQ(say("1"), Texts{kCats});  // nothing left to offer in Lanches
}

TEST_F(Catalogo, ListByIdShowsAndAcceptsRecordIds) {
    // Turning on bot_list_command switches category and product commands from positions to record
    // ids. cmd_catg_select then holds the id that was typed.
    setSetting("bot_list_command", "s");
    const std::string c0 = std::to_string(cat[0]), c1 = std::to_string(cat[1]);
    EXPECT_EQ(say("1"), Texts{"CATS:*[" + c0 + "]* Lanches\n*[" + c1 + "]* Bebidas|*[V]* Voltar"});
    EXPECT_EQ(say(c1), Texts{"PRODS Bebidas:*[" + std::to_string(prod[3]) + "]* Suco (R$8,00)\n*[" +
                             std::to_string(prod[4]) + "]* Acai (R$40,00)"});
    EXPECT_EQ(value("SELECT cmd_catg_select FROM mt_bot_interaction WHERE merchant_id = {m}"), c1);
    EXPECT_EQ(say(std::to_string(prod[4])), Texts{"QTD Acai?"});
    // Back from the quantity goes to the chosen category by its id.
    EXPECT_EQ(say("V"), Texts{"PRODS Bebidas:*[" + std::to_string(prod[3]) + "]* Suco (R$8,00)\n*[" +
                              std::to_string(prod[4]) + "]* Acai (R$40,00)"});
}

// Back from the categories goes to the initial menu while the cart is empty, and to the
// post-purchase menu once it has a line. The four "1"s open the categories, pick Lanches and
// X-Burger, and order one unit; "C" continues shopping.
TEST_F(Catalogo, BackFromCategoriesDependsOnTheCart) {
    say("1");
    EXPECT_EQ(say("V"), Texts{"MENU"});
    EXPECT_EQ(stage(), "menu_inicial");
    say("1");
    say("1");
    say("1");
    say("1");
    EXPECT_EQ(say("C"), Texts{kCats});
    EXPECT_EQ(say("V"), Texts{"POS"});
    EXPECT_EQ(stage(), "menu_pos_compra");
}

// Whether a quantity is accepted depends on the product. X-Burger takes only positive whole
// numbers. The second category's products also take fractions written with a comma ("2,5" is
// stored as 2.5) but refuse a dot ("1.5"). Zero and negatives are refused everywhere.
TEST_F(Catalogo, QuantitiesByUnit) {
    struct Case {
        std::string category, product, qty;
        bool accepted;
        std::string storedQty;
    };
    const std::vector<Case> cases = {
        {"1", "1", "2", true, "2"},   {"1", "1", "2,5", false, ""},     {"1", "1", "0", false, ""},
        {"1", "1", "-1", false, ""},  {"1", "1", "abc", false, ""},     {"2", "2", "2,5", true, "2.5"},
        {"2", "2", "1.5", false, ""}, {"2", "1", "0,75", true, "0.75"}, {"2", "2", "0", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category + "/" + c.product + " qty " + c.qty);
        // "cancelar" and then "oi" restart the conversation without an order, so each case is
        // measured from a clean cart.
        say("cancelar");
        say("oi");
        say("1");
        say(c.category);
        // The quantity question is kept so that a refusal can be checked to repeat it word for
        // word.
        const std::string question = say(c.product).at(0);
        // Taken before the answer so that a refused quantity can be shown to add no cart line.
        const std::string before = value(
            "SELECT COUNT(*) FROM mt_bot_cart_temp c JOIN mt_bot_order_temp o ON o.id = c.order_id WHERE "
            "o.merchant_id = {m}");
        const Texts answer = say(c.qty);
        if (c.accepted) {
            EXPECT_EQ(answer, Texts{"ADD\n==============================\n\nPOS"});
            EXPECT_EQ(stage(), "menu_pos_compra");
            EXPECT_EQ(value("SELECT qty FROM mt_bot_cart_temp ORDER BY id DESC LIMIT 1"), c.storedQty);
        } else {
            EXPECT_EQ(answer, Texts{question});
            EXPECT_EQ(stage(), "quantidade");
            EXPECT_EQ(value("SELECT COUNT(*) FROM mt_bot_cart_temp c JOIN mt_bot_order_temp o ON o.id = "
                            "c.order_id WHERE o.merchant_id = {m}"),
                      before);
        }
    }
}

// Builds three lines: 3 x 20 = 60, 2,5 x 40 = 100 and 1 x 8 = 8, giving a subtotal of 168. Every
// addition reuses the same temp order.
TEST_F(Catalogo, CartLinesTotalsAndRemoval) {
    say("1");
    say("1");
    say("1");
    say("3");  // 3 x X-Burger = 60
    // The first addition creates exactly one temp order for the merchant.
    EXPECT_EQ(value("SELECT COUNT(*) FROM mt_bot_order_temp WHERE merchant_id = {m}"), "1");
    say("C");
    say("2");
    say("2");
    say("2,5");  // 2,5 kg Acai = 100
    say("C");
    say("2");
    say("1");
    say("1");  // 1 l Suco = 8
    // Later additions still leave a single temp order rather than one per line.
    EXPECT_EQ(value("SELECT COUNT(*) FROM mt_bot_order_temp WHERE merchant_id = {m}"), "1");
    EXPECT_EQ(value("SELECT subtotal FROM mt_bot_order_temp WHERE merchant_id = {m}"), "168.00");
    EXPECT_EQ(value("SELECT total FROM mt_bot_order_temp WHERE merchant_id = {m}"), "168.00");
    const auto line = query(
        "SELECT c.* FROM mt_bot_cart_temp c JOIN mt_bot_order_temp o ON o.id = c.order_id WHERE "
        "o.merchant_id = {m} ORDER BY c.id LIMIT 1");
    EXPECT_EQ(*line[0].at("description"), "X-Burger");
    EXPECT_EQ(*line[0].at("type_unit"), "UN");
    EXPECT_EQ(*line[0].at("product_value"), "20.00");
    EXPECT_EQ(*line[0].at("total"), "60.00");

    // Footer shared by every non-empty cart view.
    const std::string tail =
        "\n==============================\n\nPara *remover* um produto do carrinho informe o número do "
        "item.\n==============================\n\n*[C]* Continuar comprando\n*[F]* Finalizar pedido";
    // Unit products show whole quantities. The others show three decimals, so 2.5 prints as
    // "2,500" and 1 as "1,000".
    const std::string full =
        "*Meu carrinho* 🛒\n\n*[1]* X-Burger\n3 x 20,00 = 60,00\n\n*[2]* Acai\n2,500 x 40,00 = "
        "100,00\n\n*[3]* Suco\n1,000 x 8,00 = 8,00\n\n*Sub-Total: R$168,00*" +
        tail;
    // "V" from the post-purchase menu opens the cart view.
    EXPECT_EQ(say("V"), Texts{full});
    EXPECT_EQ(stage(), "menu_visualiza_carrinho");
    // "0" and "4" fall outside the item numbers 1..3, so the cart is shown again unchanged.
    EXPECT_EQ(say("0"), Texts{full});
    EXPECT_EQ(say("4"), Texts{full});
    // Removing item 2 (Acai, 100) renumbers the rest, making Suco [2], and the subtotal becomes
    // 168 - 100 = 68.
    EXPECT_EQ(
        say("2"),
        Texts{
            "Item removido com sucesso 👏\n==============================\n\n*Meu carrinho* 🛒\n\n*[1]* "
            "X-Burger\n3 x 20,00 = 60,00\n\n*[2]* Suco\n1,000 x 8,00 = 8,00\n\n*Sub-Total: R$68,00*" +
            tail});
    EXPECT_EQ(value("SELECT subtotal FROM mt_bot_order_temp WHERE merchant_id = {m}"), "68.00");
    // This "2" now removes Suco, leaving only X-Burger, which the next "1" removes.
    say("2");
    const std::string empty =
        "*Meu carrinho* 🛒\n\n(Carrinho vazio)\n==============================\n\n*[C]* Continuar "
        "comprando\n*[F]* Finalizar pedido";
    EXPECT_EQ(say("1"), Texts{"Item removido com sucesso 👏\n==============================\n\n" + empty});
    // Emptying the cart keeps the temp order row, with its subtotal at 0.00.
    EXPECT_EQ(value("SELECT subtotal FROM mt_bot_order_temp WHERE merchant_id = {m}"), "0.00");
    EXPECT_EQ(value("SELECT COUNT(*) FROM mt_bot_order_temp WHERE merchant_id = {m}"), "1");
    // With the cart empty, any other input repeats the empty view.
    EXPECT_EQ(say("x"), Texts{empty});
    // Finishing an empty cart is refused.
    EXPECT_EQ(say("F"),
              Texts{"Seu carrinho está vazio! Adicione produtos ao seu carrinho para prosseguir com seu "
                    "pedido.\n==============================\n\nPOS"});
    EXPECT_EQ(stage(), "menu_pos_compra");
}

// "F" asks for a name while the chat's phone is unregistered, and "V" backs out of it. Once the
// phone is registered, "V" reopens the cart and a lower-case "f" goes straight to the delivery
// type. The conversation row then carries the registered name.
TEST_F(Catalogo, FinishAsksTheNameUnlessThePhoneIsRegistered) {
    say("1");
    say("1");
    say("1");
    say("1");
    EXPECT_EQ(say("F"), Texts{"NOME?==============================*[V]* Voltar"});
    EXPECT_EQ(stage(), "cadastra_nome_cliente");
    EXPECT_EQ(say("V"), Texts{"POS"});
    registerCustomer("Maria");
    say("V");
    EXPECT_EQ(say("f"), Texts{"TIPO:*[1]* Entregar no endereço\n*[2]* Retirar no balcão\n*[3]* Consumir no "
                              "local|*[V]* Voltar"});
    EXPECT_EQ(stage(), "menu_tipo_retirada");
    EXPECT_EQ(value("SELECT name FROM mt_bot_interaction WHERE merchant_id = {m}"), "Maria");
}

}  // namespace
}  // namespace ovreta::test
