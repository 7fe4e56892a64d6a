#pragma once
#include <mysql.h>

#include <string>

namespace ovreta::server {

struct MerchantSpec {
    int id = 0;
    std::string name;
    std::string adminUser;
    std::string adminPassword;
    bool demo = false;
};

// Creates everything a merchant needs before anyone can log in (the reserved rows the
// desk relies on), in one transaction on the admin connection: the mt_merchant row,
// mt_settings, the bot's default texts, the administrator, the walk-in customer "Consumidor"
// (phone "S/T", address "S/L" in district "S/B"), and the payment methods "Dinheiro" and
// "A prazo". With demo, also a small restaurant with catalogue, customers and recent orders.
// Throws when the merchant exists already.
void provisionMerchant(MYSQL* admin, const MerchantSpec& spec);

// The 29 default bot texts, in the column order of mt_bot_message_default.
struct BotText {
    const char* column;
    const char* text;
};
extern const BotText kDefaultBotTexts[29];

}  // namespace ovreta::server
