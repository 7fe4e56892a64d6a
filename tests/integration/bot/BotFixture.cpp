/*
 * Runs scripted WhatsApp conversations against a real server: one TestServer per suite, a new
 * establishment for each test, and a bot engine wired to a simulated gateway. A message goes in
 * through `say`, which injects it into the gateway. The gateway's unread report is handed to
 * `DispatchUnread`, and the engine's replies go back through its send callback into the gateway,
 * where `say` collects them for that chat. The SQL helpers replace `{m}` with the current merchant
 * code. `SetUp` must build the database, gateway and engine before `reload` hands the engine a
 * context.
 */
#include "BotFixture.h"

#include <QDateTime>
#include "bot/TBotService.h"

namespace ovreta::test {

// The server is created only when none exists yet. `TearDownTestSuite` sets the pointer back to
// null, so the next suite starts a new one.
void BotFixture::SetUpTestSuite() {
    if (!s_server) s_server = new TestServer();
}

void BotFixture::TearDownTestSuite() {
    delete s_server;
    s_server = nullptr;
}

// Each `{m}` is replaced, and the search resumes just past the inserted digits. For merchant 12,
// "id = {m} AND x = {m}" becomes "id = 12 AND x = 12".
std::string BotFixture::subst(std::string sql) const {
    const std::string m = std::to_string(m_merchant);
    for (size_t p = sql.find("{m}"); p != std::string::npos; p = sql.find("{m}", p + m.size()))
        sql.replace(p, 3, m);
    return sql;
}

void BotFixture::exec(std::string sql) { server().exec(subst(std::move(sql))); }

std::vector<Row> BotFixture::query(std::string sql) { return server().query(subst(std::move(sql))); }

// Takes the value of the first entry of the first row. It gives "NULL" for a null value and ""
// when no row came back.
std::string BotFixture::value(std::string sql) {
    auto rows = query(std::move(sql));
    if (rows.empty()) return "";
    const auto& v = rows.front().begin()->second;
    return v ? *v : "NULL";
}

// Reads `LAST_INSERT_ID()` right after the insert. `std::stoi` throws if that comes back as "" or
// "NULL".
int BotFixture::insert(std::string sql) {
    exec(std::move(sql));
    return std::stoi(value("SELECT LAST_INSERT_ID() AS id"));
}

void BotFixture::SetUp() {
    // The static counter starts at 10 and is never reset, so no two tests in a run share an
    // establishment's rows.
    m_merchant = s_nextMerchant++;
    server().addMerchant(m_merchant, "Cantina Teste", "admin" + std::to_string(m_merchant), "senha123");
    // The two phones and the opening hours are what the attendant and info texts can show.
    exec(
        "UPDATE mt_merchant SET phone1 = '1133334444', phone2 = '11999998888', "
        "opening_hours = 'Seg a Sex 11h-15h' WHERE id = {m}");
    // One short template per text, each showing the placeholders its sender fills.
    exec(
        "UPDATE mt_bot_message_default SET msg_apresentacao = 'Oi[nome_cliente] @[nome_estabelecimento]', "
        "msg_menu_inicial = 'MENU', msg_final = 'FINAL', msg_produto_add = 'ADD', msg_menu_pos_compra = "
        "'POS', "
        "msg_solicita_nome_cliente = 'NOME?[div][voltar]', msg_menu_tipo_retirada = "
        "'TIPO:[opcoes]|[voltar]', "
        "msg_menu_bairro = 'BAIRROS:[bairros]', msg_menu_confirma_endereco = 'ENDS:[enderecos]', "
        "msg_menu_cadastro_endereco = 'ENDERECO?', msg_menu_pagamento = 'PAG:[pagamentos]|[total]', "
        "msg_menu_cadastra_troco = 'TROCO?', msg_menu_observacao = 'OBS?', "
        "msg_menu_confirma_pedido = 'RESUMO [numero_pedido]|[nome_estabelecimento]|[carrinho]|[nome_cliente]|"
        "[tipo_retirada]|[observacoes]|[pagamento]|[valores]', msg_menu_categoria = "
        "'CATS:[categorias]|[voltar]', "
        "msg_menu_produto = 'PRODS [nome_categoria]:[produtos]', msg_menu_quantidade = 'QTD "
        "[nome_produto]?', "
        "msg_pedido_confirmado = 'CONFIRMADO', msg_pedido_cancelado = 'CANCELADO', "
        "msg_falar_atendente = 'FONES:[telefones]', msg_forma_pagamento = 'FORMAS:[pagamentos]' "
        "WHERE merchant_id = {m}");
    // The engine keeps a reference to `*m_db`, so the database handle must outlive it.
    m_db = std::make_unique<TTabelas>(QString::fromStdString(server().url()));
    m_gateway = std::make_unique<TSimulatedGateway>();
    m_gateway->setReportIntervalMs(0);
    TSimulatedGateway* gw = m_gateway.get();
    // The clock is fixed at 2024-03-07 12:30:15, so texts and rows that depend on the time come
    // out the same on every run.
    m_engine = std::make_unique<bot::TBotEngine>(
        *m_db, [gw](const QString& c, const QString& t) { gw->Send(c, t); }, nullptr,
        [] { return QDateTime(QDate(2024, 3, 7), QTime(12, 30, 15)); }, 0);
    // Every unread report from the gateway is dispatched to the engine. `m_last` keeps the outcome
    // of the last chat in the batch. The gateway is the receiver, so the connection goes away with
    // it.
    QObject::connect(gw, &TWhatsappGateway::OnGetUnReadMessages, gw, [this](const QVector<WaChat>& chats) {
        for (const bot::BotOutcome& o : DispatchUnread(*m_gateway, *m_engine, chats)) m_last = o;
    });
    // Must come after the engine exists, because `reload` calls `setContext` on it.
    reload();
}

// The engine goes first, since it refers to the database and its callback to the gateway.
void BotFixture::TearDown() {
    m_engine.reset();
    m_gateway.reset();
    m_db.reset();
}

void BotFixture::reload() {
    auto ctx = std::make_shared<TContexto>();
    // An ASSERT failure here only returns from `reload`. The calling test goes on and reports the
    // failure.
    ASSERT_EQ(S(LoadMerchantContext(*m_db, m_merchant, *ctx)), "");
    m_engine->setContext(ctx);
}

// The column and the value are pasted into the SQL as given. The context is then reloaded, because
// the engine works from the loaded snapshot, not from the table.
void BotFixture::setSetting(const std::string& column, const std::string& v) {
    exec("UPDATE mt_settings SET " + column + " = '" + v + "' WHERE merchant_id = {m}");
    reload();
}

void BotFixture::setServices(const std::string& services) {
    exec("UPDATE mt_merchant SET services = '" + services + "' WHERE id = {m}");
    reload();
}

// `m_last` is cleared so `lastOutcome` reflects only this message. `++m_t` gives each message a
// later time stamp, with the first one at 1700000001.
Texts BotFixture::say(const std::string& text, const std::string& chat) {
    m_last = {};
    m_gateway->InjectMessage(QString::fromStdString(chat), QString::fromStdString(text), ++m_t);
    Texts out;
    for (const QString& s : m_gateway->takeSent(QString::fromStdString(chat))) out.push_back(S(s));
    return out;
}

// The decrement cancels the increment inside `say`. After a `say` at 1700000005, `repeat` sends
// again at 1700000005.
Texts BotFixture::repeat(const std::string& text, const std::string& chat) {
    --m_t;
    return say(text, chat);
}

// Returns "" when the chat has no interaction row yet, and "NULL" when its stage is null.
std::string BotFixture::stage(const std::string& chat) {
    return value("SELECT stage FROM mt_bot_interaction WHERE merchant_id = {m} AND number_whatsapp = '" +
                 chat + "'");
}

// The new keys are kept in `cat`, `prod`, `dist` and `pay` for the tests to use. Commands restart
// in each category, so Suco is command 1 in Bebidas.
void BotFixture::catalogue() {
    cat[0] = insert(
        "INSERT INTO mt_category (command, name, detail, active, merchant_id) VALUES (1, 'Lanches', '', "
        "'Sim', {m})");
    cat[1] = insert(
        "INSERT INTO mt_category (command, name, detail, active, merchant_id) VALUES (2, 'Bebidas', '', "
        "'Sim', {m})");
    cat[2] = insert(
        "INSERT INTO mt_category (command, name, detail, active, merchant_id) VALUES (3, 'Inativa', '', "
        "'Não', {m})");
    // The value and qtd go into the SQL unquoted, as numbers. The name and unit go in quoted.
    auto product = [this](int command, const std::string& name, const std::string& value, int category,
                          const std::string& active, const std::string& qtd, const std::string& unit) {
        return insert(
            "INSERT INTO mt_product (command, name, detail, value, active, category_id, qtd, type_unit, "
            "merchant_id) "
            "VALUES (" +
            std::to_string(command) + ", '" + name + "', '', " + value + ", '" + active + "', " +
            std::to_string(category) + ", " + qtd + ", '" + unit + "', {m})");
    };
    prod[0] = product(1, "X-Burger", "20.00", cat[0], "Sim", "10", "UN");
    prod[1] = product(2, "X-Salada", "1234.50", cat[0], "Sim", "0", "UN");
    prod[2] = product(3, "Velho", "9.00", cat[0], "Não", "10", "UN");
    prod[3] = product(1, "Suco", "8.00", cat[1], "Sim", "5", "LT");
    prod[4] = product(2, "Acai", "40.00", cat[1], "Sim", "5", "KG");
    dist[0] = insert(
        "INSERT INTO mt_district (command, name, tax, active, merchant_id) VALUES (1, 'Centro', 5.00, 'Sim', "
        "{m})");
    dist[1] = insert(
        "INSERT INTO mt_district (command, name, tax, active, merchant_id) VALUES (2, 'Vila', 0, 'Sim', "
        "{m})");
    dist[2] = insert(
        "INSERT INTO mt_district (command, name, tax, active, merchant_id) VALUES (3, 'Fechado', 2.00, "
        "'Não', {m})");
    // These two payments are looked up, not inserted. If either is missing, `value` returns "" and
    // `std::stoi` throws.
    pay[0] = std::stoi(value("SELECT id FROM mt_payment WHERE merchant_id = {m} AND name = 'Dinheiro'"));
    pay[1] = std::stoi(value("SELECT id FROM mt_payment WHERE merchant_id = {m} AND name = 'A prazo'"));
    pay[2] = insert(
        "INSERT INTO mt_payment (command, name, taxa, active, merchant_id) VALUES (3, 'Pix', 0, 'Sim', {m})");
}

// The phone is stored as the customer's main phone ('s').
int BotFixture::registerCustomer(const std::string& name, const std::string& phone) {
    const int id = insert("INSERT INTO mt_client (name, obs, merchant_id) VALUES ('" + name + "', '', {m})");
    exec("INSERT INTO mt_client_phone (client_id, phone, major) VALUES (" + std::to_string(id) + ", '" +
         phone + "', 's')");
    return id;
}

// Items are read in triples of category, product and quantity. An incomplete trailing triple is
// skipped by `i + 2 < size`: with 7 items, two rounds run. The first round enters from the initial
// menu with "1", and later rounds continue shopping with "C". The name is answered only when the
// bot asks for it, and `saida` is sent last.
void BotFixture::walkToPayment(const std::vector<std::string>& items, const std::string& saida) {
    say("oi");
    for (size_t i = 0; i + 2 < items.size(); i += 3) {
        say(i == 0 ? "1" : "C");  // initial menu -> categories, or continue shopping
        say(items[i]);            // category
        say(items[i + 1]);        // product
        say(items[i + 2]);        // quantity
    }
    say("F");
    if (stage() == "cadastra_nome_cliente") say("Maria");
    say(saida);
}

}  // namespace ovreta::test
