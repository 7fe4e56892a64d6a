// `ovreta-server merchant add`: every reserved row for a new merchant, next to others.
#include "HttpClient.h"
#include "MiniJson.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <set>

using namespace ovreta::test;

namespace {

const char* const kTemplateColumns[29] = {"msg_apresentacao",
                                          "msg_menu_inicial",
                                          "msg_final",
                                          "msg_produto_add",
                                          "msg_menu_pos_compra",
                                          "msg_solicita_nome_cliente",
                                          "msg_confirma_nome_cliente",
                                          "msg_menu_tipo_retirada",
                                          "msg_menu_bairro",
                                          "msg_menu_confirma_endereco",
                                          "msg_menu_cadastro_endereco",
                                          "msg_menu_pagamento",
                                          "msg_menu_confirma_troco",
                                          "msg_menu_cadastra_troco",
                                          "msg_menu_observacao",
                                          "msg_menu_confirma_pedido",
                                          "msg_menu_categoria",
                                          "msg_menu_produto",
                                          "msg_menu_quantidade",
                                          "msg_pedido_confirmado",
                                          "msg_pedido_cancelado",
                                          "msg_falar_atendente",
                                          "cardapio_diario",
                                          "msg_forma_pagamento",
                                          "msg_status_em_preparo",
                                          "msg_status_pronto",
                                          "msg_status_saiu_entrega",
                                          "msg_status_entregue",
                                          "msg_status_cancelado"};

const char* const kRights[27] = {"client_view",   "client_insert",      "client_update",   "client_delete",
                                 "district_view", "district_insert",    "district_update", "district_delete",
                                 "category_view", "category_insert",    "category_update", "category_delete",
                                 "product_view",  "product_insert",     "product_update",  "product_delete",
                                 "payment_view",  "payment_insert",     "payment_update",  "payment_delete",
                                 "report_sale",   "report_best_seller", "report_revenues", "bill_view",
                                 "bill_receive",  "bill_detail",        "bill_print"};

std::string value(const Row& r, const std::string& column) { return r.at(column).value_or("<null>"); }

void expectReservedRows(TestServer& s, int merchant, const std::string& name, const std::string& user,
                        const std::string& md5) {
    const std::string m = std::to_string(merchant);
    SCOPED_TRACE("merchant " + m);
    auto merchantRows = s.query("SELECT * FROM mt_merchant WHERE id = " + m);
    ASSERT_EQ(merchantRows.size(), 1u);
    EXPECT_EQ(value(merchantRows[0], "name"), name);
    EXPECT_EQ(value(merchantRows[0], "services"), "entrega, retirada, consumo");

    auto settings = s.query("SELECT * FROM mt_settings WHERE merchant_id = " + m);
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(value(settings[0], "bot_power"), "s");
    for (const char* c : {"pre_visualizar_impressao", "bot_list_command", "block_negative_stock",
                          "count_stock", "impressao_automatica"})
        EXPECT_EQ(value(settings[0], c), "n") << c;

    auto texts = s.query("SELECT * FROM mt_bot_message_default WHERE merchant_id = " + m);
    ASSERT_EQ(texts.size(), 1u);
    for (const char* c : kTemplateColumns)
        EXPECT_FALSE(value(texts[0], c).empty() || value(texts[0], c) == "<null>") << c;

    auto ops = s.query("SELECT * FROM mt_operator WHERE merchant_id = " + m);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(value(ops[0], "user"), user);
    EXPECT_EQ(value(ops[0], "password"), md5);
    EXPECT_EQ(value(ops[0], "level"), "Administrador");
    for (const char* r : kRights) EXPECT_EQ(value(ops[0], r), "s") << r;

    auto consumidor = s.query(
        "SELECT c.id, p.phone, p.major AS phone_major, a.address, a.major AS address_major, d.name AS "
        "district "
        "FROM mt_client c JOIN mt_client_phone p ON p.client_id = c.id JOIN mt_client_address a ON "
        "a.client_id = c.id "
        "JOIN mt_district d ON d.id = a.district_id WHERE c.name = 'Consumidor' AND c.merchant_id = " +
        m + " AND d.merchant_id = " + m);
    ASSERT_EQ(consumidor.size(), 1u);
    EXPECT_EQ(value(consumidor[0], "phone"), "S/T");
    EXPECT_EQ(value(consumidor[0], "address"), "S/L");
    EXPECT_EQ(value(consumidor[0], "district"), "S/B");
    EXPECT_EQ(value(consumidor[0], "phone_major"), "s");
    EXPECT_EQ(value(consumidor[0], "address_major"), "s");

    auto pay = s.query("SELECT name FROM mt_payment WHERE merchant_id = " + m +
                       " AND name IN ('Dinheiro', 'A prazo') ORDER BY id");
    ASSERT_EQ(pay.size(), 2u);
    EXPECT_EQ(value(pay[0], "name"), "Dinheiro");
    EXPECT_EQ(value(pay[1], "name"), "A prazo");
}

TEST(Provisioning, NewMerchantHasEveryReservedRow) {
    TestServer s;
    s.addMerchant(1, "Lanchonete da Praça", "admin", "segredo");
    const std::string md5 = value(s.query("SELECT LOWER(MD5('segredo')) AS h")[0], "h");
    expectReservedRows(s, 1, "Lanchonete da Praça", "admin", md5);
}

TEST(Provisioning, AdministratorPasswordIsLowerCaseHexMd5) {
    TestServer s;
    s.addMerchant(1, "Casa", "Gerente", "Senha123");
    auto rows =
        s.query("SELECT password, LOWER(MD5('Senha123')) AS expected FROM mt_operator WHERE merchant_id = 1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(value(rows[0], "password"), value(rows[0], "expected"));
    EXPECT_EQ(value(rows[0], "password").size(), 32u);
}

TEST(Provisioning, FirstMerchantGetsBuiltInPaymentKeysOneAndTwo) {
    TestServer s;
    s.addMerchant(1, "Casa", "admin", "x");
    auto pay = s.query("SELECT id, name FROM mt_payment ORDER BY id");
    ASSERT_GE(pay.size(), 2u);
    EXPECT_EQ(value(pay[0], "id"), "1");
    EXPECT_EQ(value(pay[0], "name"), "Dinheiro");
    EXPECT_EQ(value(pay[1], "id"), "2");
    EXPECT_EQ(value(pay[1], "name"), "A prazo");
}

TEST(Provisioning, SecondMerchantNextToTheFirstHasItsOwnRows) {
    TestServer s;
    s.addMerchant(1, "Primeiro", "admin", "um");
    s.addMerchant(7, "Segundo", "dono", "dois", true);
    auto md5 = [&](const std::string& p) {
        return value(s.query("SELECT LOWER(MD5('" + p + "')) AS h")[0], "h");
    };
    expectReservedRows(s, 1, "Primeiro", "admin", md5("um"));
    expectReservedRows(s, 7, "Segundo", "dono", md5("dois"));
    EXPECT_EQ(s.query("SELECT id FROM mt_product WHERE merchant_id = 1").size(),
              0u);  // the demo went to 7 only
}

TEST(Provisioning, AddingAnExistingMerchantFailsAndChangesNothing) {
    TestServer s;
    s.addMerchant(1, "Primeiro", "admin", "um");
    EXPECT_THROW(s.addMerchant(1, "Outro", "x", "y"), std::runtime_error);
    EXPECT_EQ(s.query("SELECT id FROM mt_operator").size(), 1u);
    EXPECT_EQ(value(s.query("SELECT name FROM mt_merchant WHERE id = 1")[0], "name"), "Primeiro");
}

TEST(Provisioning, DefaultTextsUseTheirPlaceholdersAndOptionStyle) {
    TestServer s;
    s.addMerchant(1, "Casa", "admin", "x");
    const Row t = s.query("SELECT * FROM mt_bot_message_default WHERE merchant_id = 1").at(0);
    const std::vector<std::pair<const char*, std::vector<const char*>>> expected = {
        {"msg_apresentacao", {"[nome_cliente]", "[nome_estabelecimento]"}},
        {"msg_menu_inicial", {"*[1]*", "*[2]*", "*[3]*", "*[4]*"}},
        {"msg_menu_pos_compra", {"*[V]*", "*[C]*", "*[F]*"}},
        {"msg_solicita_nome_cliente", {"[div]", "[voltar]"}},
        {"msg_menu_tipo_retirada", {"[opcoes]", "[div]", "[voltar]"}},
        {"msg_menu_bairro", {"[bairros]", "[div]", "[voltar]"}},
        {"msg_menu_confirma_endereco", {"[enderecos]", "[div]", "[voltar]"}},
        {"msg_menu_cadastro_endereco", {"[div]", "[voltar]"}},
        {"msg_menu_pagamento", {"[pagamentos]", "[total]", "[div]", "[voltar]"}},
        {"msg_menu_cadastra_troco", {"[div]", "[voltar]"}},
        {"msg_menu_observacao", {"*[N]*", "[div]", "[voltar]"}},
        {"msg_menu_confirma_pedido",
         {"[nome_estabelecimento]", "[carrinho]", "[numero_pedido]", "[nome_cliente]", "[tipo_retirada]",
          "[observacoes]", "[pagamento]", "[valores]", "[div]", "[voltar]", "*[1]*", "*[2]*"}},
        {"msg_menu_categoria", {"[categorias]", "[div]", "[voltar]"}},
        {"msg_menu_produto", {"[nome_categoria]", "[produtos]", "[div]", "[voltar]"}},
        {"msg_menu_quantidade", {"[nome_produto]", "[div]", "[voltar]"}},
        {"msg_falar_atendente", {"[telefones]"}},
        {"msg_forma_pagamento", {"[pagamentos]"}},
        {"msg_status_em_preparo", {"[mensagem_operador]"}},
        {"msg_status_pronto", {"[mensagem_operador]"}},
        {"msg_status_saiu_entrega", {"[mensagem_operador]"}},
        {"msg_status_entregue", {"[mensagem_operador]"}},
        {"msg_status_cancelado", {"[mensagem_operador]"}},
    };
    for (const auto& [column, needles] : expected)
        for (const char* n : needles)
            EXPECT_NE(value(t, column).find(n), std::string::npos) << column << " lacks " << n;
    // Templates whose sender fills nothing must not carry placeholders that would show raw.
    for (const char* c : {"msg_menu_inicial", "msg_final", "msg_produto_add", "msg_menu_pos_compra",
                          "msg_pedido_confirmado", "msg_pedido_cancelado"}) {
        EXPECT_EQ(value(t, c).find("[div]"), std::string::npos) << c;
        EXPECT_EQ(value(t, c).find("[voltar]"), std::string::npos) << c;
    }
    // A line break is stored as backslash and n , not as a real newline.
    EXPECT_NE(value(t, "msg_menu_inicial").find("\\n"), std::string::npos);
    EXPECT_EQ(value(t, "msg_menu_inicial").find('\n'), std::string::npos);
}

TEST(Provisioning, DemoRestaurantHasCatalogueCustomersAndOrdersInEveryStatus) {
    TestServer s;
    s.addMerchant(1, "Ovreta Demo", "admin", "x", true);
    std::set<std::string> units;
    for (const auto& r :
         s.query("SELECT DISTINCT type_unit FROM mt_product WHERE merchant_id = 1 AND qtd > 0"))
        units.insert(value(r, "type_unit"));
    EXPECT_EQ(units, (std::set<std::string>{"UN", "KG", "LT"}));
    EXPECT_GE(s.query("SELECT id FROM mt_category WHERE merchant_id = 1").size(), 3u);
    EXPECT_GE(
        s.query("SELECT id FROM mt_district WHERE merchant_id = 1 AND name <> 'S/B' AND tax > 0").size(), 2u);
    EXPECT_GE(
        s.query("SELECT id FROM mt_district WHERE merchant_id = 1 AND name <> 'S/B' AND tax = 0").size(), 1u);
    // Customers with several phones (11 digits) and addresses.
    EXPECT_GE(s.query("SELECT client_id FROM mt_client_phone p JOIN mt_client c ON c.id = p.client_id WHERE "
                      "c.merchant_id = 1 "
                      "GROUP BY client_id HAVING COUNT(*) > 1")
                  .size(),
              1u);
    EXPECT_GE(s.query("SELECT client_id FROM mt_client_address a JOIN mt_client c ON c.id = a.client_id "
                      "WHERE c.merchant_id = 1 "
                      "GROUP BY client_id HAVING COUNT(*) > 1")
                  .size(),
              1u);
    EXPECT_EQ(
        s.query(
             "SELECT phone FROM mt_client_phone WHERE phone <> 'S/T' AND phone NOT REGEXP '^[0-9]{10,11}$'")
            .size(),
        0u);
    std::set<std::string> statuses;
    for (const auto& r : s.query("SELECT DISTINCT status FROM mt_order WHERE merchant_id = 1"))
        statuses.insert(value(r, "status"));
    for (const char* st : {"Pendente", "Impressao", "Em preparo", "Pronto", "Saiu para entrega", "Entregue",
                           "Cancelado", "Cancelado pelo cliente"})
        EXPECT_TRUE(statuses.count(st)) << st;
    // Every order has exactly one delivery row and at least one item.
    EXPECT_EQ(s.query("SELECT o.id FROM mt_order o LEFT JOIN mt_delivery_info d ON d.order_id = o.id GROUP "
                      "BY o.id HAVING COUNT(d.id) <> 1")
                  .size(),
              0u);
    EXPECT_EQ(s.query("SELECT o.id FROM mt_order o LEFT JOIN mt_cart c ON c.order_id = o.id GROUP BY o.id "
                      "HAVING COUNT(c.id) = 0")
                  .size(),
              0u);
    // Orders of today and of earlier days.
    EXPECT_GE(s.query("SELECT id FROM mt_order WHERE date_created LIKE CONCAT(CURDATE(), '%')").size(), 8u);
    EXPECT_GE(s.query("SELECT id FROM mt_order WHERE date_created < CURDATE()").size(), 5u);
}

}  // namespace
