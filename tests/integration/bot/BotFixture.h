#pragma once
// Conversations against a real ovreta-server: one server per suite, a fresh establishment per
// test, short templates so every text the bot sends can be compared whole.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "bot/TBotEngine.h"
#include "bot/TSimulatedGateway.h"
#include "data/TContexto.h"
#include "data/TTabelas.h"
#include "support/TestServer.h"

namespace ovreta::test {

using Texts = std::vector<std::string>;

class BotFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static TestServer& server() { return *s_server; }

    // A customer message to the chat (next time stamp); the texts the bot sent back.
    Texts say(const std::string& text, const std::string& chat = kChat);
    // The same message again with the time stamp of the previous one.
    Texts repeat(const std::string& text, const std::string& chat = kChat);
    bot::BotOutcome lastOutcome() const { return m_last; }

    // Direct SQL on the test database; {m} in the text becomes the merchant code.
    void exec(std::string sql);
    std::vector<Row> query(std::string sql);
    std::string value(std::string sql);  // first column of the first row ("NULL" for null, "" for none)
    int insert(std::string sql);         // the new key

    void setSetting(const std::string& column, const std::string& v);  // and reload the context
    void setServices(const std::string& services);
    void reload();

    // Catalogue: categories Lanches (command 1), Bebidas (2), Inativa (3, inactive); products
    // X-Burger 20.00 UN, X-Salada 1234.50 UN without stock, Velho inactive in Lanches; Suco
    // 8.00 LT and Acai 40.00 KG in Bebidas; districts Centro (1, fee 5), Vila (2, no fee),
    // Fechado (3, inactive); payments Dinheiro (1), A prazo (2) and Pix (3).
    void catalogue();
    // Registers a customer with this chat's phone; returns its id.
    int registerCustomer(const std::string& name, const std::string& phone = kPhone);

    // Walks a fresh chat to the remark question: greeting, items, name, how it leaves.
    void walkToPayment(const std::vector<std::string>& items, const std::string& saida);

    std::string stage(const std::string& chat = kChat);

    static inline const std::string kChat = "5511987654321@c.us";
    static inline const std::string kPhone = "11987654321";

    int m_merchant = 0;
    int cat[3] = {}, prod[5] = {}, dist[3] = {}, pay[3] = {};

  private:
    static inline TestServer* s_server = nullptr;
    static inline int s_nextMerchant = 10;
    std::string subst(std::string sql) const;

    std::unique_ptr<TTabelas> m_db;
    std::unique_ptr<TSimulatedGateway> m_gateway;
    std::unique_ptr<bot::TBotEngine> m_engine;
    qint64 m_t = 1700000000;
    bot::BotOutcome m_last;
};

inline std::string S(const QString& s) { return s.toStdString(); }

}  // namespace ovreta::test
