/*
 * Unit tests for the free text helpers: trimming, decimal-point rewriting, phone and chat-id
 * conversion, regional money, quantity and date text, digit masks and the FormatByKind dispatcher.
 * Each case table pairs an input with its exact expected output. Several tests also feed an output
 * back in to show that applying the function again changes nothing. Numbers use the regional
 * style, a point for thousands and a comma for decimals.
 */
#include "data/Format.h"
#include "data/Functions.h"
#include "data/SqlReply.h"

#include "QtPrint.h"

#include <gtest/gtest.h>

using namespace ovreta;

using TextPair = std::pair<const char*, const char*>;

// Only characters below 33 are cut, and only at the two ends; inner spaces, punctuation and
// accented letters stay. The trimmed result is then capped at 255 characters.
TEST(TrimVisible, CutsControlCharactersAtTheEndsOnly) {
    const TextPair cases[] = {
        {" \tPizza\r\n", "Pizza"},
        {"José", "José"},
        {"  Conceição  ", "Conceição"},
        {"Ângela", "Ângela"},
        {"\x01"
         "a b\x7f",
         "a b\x7f"},  // 127 is not below 33
        {"  a  b  ", "a  b"},
        {"   ", ""},
        {"", ""},
        {"!x!", "!x!"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TrimVisible(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;

    // 300 x's become 255. Two leading spaces are trimmed before the cap, so the result is still
    // 255 x's.
    const QString longText = QString(300, QLatin1Char('x'));
    EXPECT_EQ(TrimVisible(longText), QString(255, QLatin1Char('x')));
    EXPECT_EQ(TrimVisible(QStringLiteral("  ") + longText), QString(255, QLatin1Char('x')));
    // The cut never leaves half an emoji behind.
    const QString emojiAtCut = QString(254, QLatin1Char('a')) + QString::fromUtf8("🍕") + "zz";
    // The emoji is a UTF-16 surrogate pair at positions 254 and 255, so a cut at 255 would split
    // it; the whole emoji is dropped instead, leaving 254 characters.
    EXPECT_EQ(TrimVisible(emojiAtCut), QString(254, QLatin1Char('a')));
}

// A point is rewritten only with a digit on each side, so "1.x", "1." and ".5" stay. A second call
// gives the same result because commas are never turned back.
TEST(DecimalPointToComma, OnlyPointsBetweenDigits) {
    const TextPair cases[] = {
        {"10.50", "10,50"}, {"1.2.3", "1,2,3"}, {"1.x", "1.x"},
        {"1.", "1."},       {".5", ".5"},       {"Rua 1.5", "Rua 1,5"},
        {"a.b", "a.b"},     {"", ""},           {"{\"v\":\"12.5\"}", "{\"v\":\"12,5\"}"},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(DecimalPointToComma(in), out) << in;
        EXPECT_EQ(DecimalPointToComma(DecimalPointToComma(in)), out) << in;
    }
}

// An 11-digit number, masked or not, counts as mobile; 10 or 12 digits and non-digit text do not.
TEST(Phones, IsMobilePhone) {
    const std::pair<const char*, bool> cases[] = {
        {"(31) 98765-4321", true}, {"31987654321", true}, {"(31) 8765-4321", false},
        {"319876543210", false},   {"", false},           {"S/T", false},
    };
    for (const auto& [text, mobile] : cases) EXPECT_EQ(IsMobilePhone(text), mobile) << text;
}

TEST(Phones, ChatIdToPhone) {
    const TextPair cases[] = {
        {"5511987654321@c.us", "11987654321"}, {"553187654321@c.us", "31987654321"},
        {"5531987654321@c.us", "31987654321"}, {"31987654321", "31987654321"},
        {"3187654321", "31987654321"},         {"5521987654321@c.us", "21987654321"},
    };
    for (const auto& [chat, phone] : cases) EXPECT_EQ(ChatIdToPhone(chat), phone) << chat;
}

// In these cases PhoneToChatId keeps the third digit for area codes 11 to 29 and drops it for 30
// and above. Whatever the digit and the length, it goes, as 3132654321 shows.
TEST(Phones, PhoneToChatId) {
    const TextPair cases[] = {
        {"(31) 98765-4321", "553187654321@c.us"},  {"11987654321", "5511987654321@c.us"},
        {"21987654321", "5521987654321@c.us"},     {"41987654321", "554187654321@c.us"},
        {"(29) 98765-4321", "5529987654321@c.us"}, {"(30) 98765-4321", "553087654321@c.us"},
        {"3132654321", "55312654321@c.us"},  // the third digit goes whatever the length
    };
    for (const auto& [phone, chat] : cases) EXPECT_EQ(PhoneToChatId(phone), chat) << phone;
    // Text with too few digits or a non-digit in the area code throws SqlError.
    for (const char* bad : {"S/T", "", "3", "(a1) 98765-4321"})
        EXPECT_THROW(PhoneToChatId(bad), SqlError) << bad;
    // Both ways round for the numbers the bot stores.
    for (const char* phone : {"11987654321", "31987654321", "85999998888"})
        EXPECT_EQ(ChatIdToPhone(PhoneToChatId(phone)), phone) << phone;
}

TEST(RegionalTexts, MoneyQuantityDates) {
    const std::pair<double, const char*> money[] = {
        {1234.5, "1.234,50"},  {0, "0,00"},      {0.05, "0,05"},
        {-12.345, "-12,35"},   {-0.001, "0,00"}, {1234567.891, "1.234.567,89"},
        {999.999, "1.000,00"}, {100, "100,00"},
    };
    for (const auto& [v, text] : money) EXPECT_EQ(FormatMoney(v), text) << v;
    EXPECT_EQ(FormatQuantity(1.5), "1,500");
    EXPECT_EQ(FormatQuantity(1234.25), "1.234,250");
    EXPECT_EQ(FormatDate(QDate(2021, 3, 7)), "07/03/2021");
    EXPECT_EQ(FormatDateTime(QDateTime(QDate(2021, 3, 7), QTime(10, 20, 30))), "07/03/2021 10:20:30");
}

TEST(Format, OnlyDigitsCentsThousandths) {
    EXPECT_EQ(OnlyDigits("(31) 9a8-7\u0663"), "31987");
    // FormatCents reads the digits as cents: 12345 gives 123,45 and leading zeros drop. Any
    // non-digit input, including a minus sign, gives 0,00. A 21-digit input, past the 64-bit
    // range, still formats.
    const TextPair cents[] = {
        {"12345", "123,45"},
        {"5", "0,05"},
        {"123456", "1.234,56"},
        {"", "0,00"},
        {"0", "0,00"},
        {"0005", "0,05"},
        {"12a", "0,00"},
        {"-5", "0,00"},
        {"100000000", "1.000.000,00"},
        {"123456789012345678901", "1.234.567.890.123.456.789,01"},
    };
    for (const auto& [in, out] : cents) EXPECT_EQ(FormatCents(in), out) << in;
    // FormatThousandths works the same way with three decimals, giving 0,000 for empty or
    // non-digit input.
    const TextPair thousandths[] = {
        {"1500", "1,500"}, {"", "0,000"}, {"7", "0,007"}, {"1234567", "1.234,567"}, {"x", "0,000"},
    };
    for (const auto& [in, out] : thousandths) EXPECT_EQ(FormatThousandths(in), out) << in;
}

// ApplyMask fills each # with the next digit and copies literal characters only when a digit still
// follows. So "11987" stops after "987", "31" on the date mask has no trailing slash, and digits
// beyond the mask are dropped.
TEST(Format, ApplyMaskAndStateRegistration) {
    const char* phone = "(##) #####-####";
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {phone, "1", "(1"},
        {phone, "11987", "(11) 987"},
        {phone, "11987654321", "(11) 98765-4321"},
        {phone, "119876543210000", "(11) 98765-4321"},
        {phone, "", ""},
        {"##/##/####", "311", "31/1"},
        {"##/##/####", "31", "31"},
    };
    for (const auto& [mask, digits, out] : cases)
        EXPECT_EQ(ApplyMask(mask, digits), out) << mask << " " << digits;

    // The mask is chosen by the exact upper-case state code, and lower-case, unknown or empty
    // codes give an empty string. SP formats 9 and 12 digits differently.
    EXPECT_EQ(StateRegistrationMask("123456789", "SP"), "123.456.789");
    EXPECT_EQ(StateRegistrationMask("123456789012", "SP"), "123.456.789.012");
    EXPECT_EQ(StateRegistrationMask("12345678901234", "PE"), "12.3.456.7890123-4");
    EXPECT_EQ(StateRegistrationMask("12345678", "BA"), "123456-78");
    EXPECT_EQ(StateRegistrationMask("123", "sp"), "");
    EXPECT_EQ(StateRegistrationMask("123", "XX"), "");
    EXPECT_EQ(StateRegistrationMask("123", ""), "");
    // Each of the 27 codes must be recognised; for a single digit every known mask yields just
    // "1".
    int known = 0;
    for (const char* uf : {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
                           "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO"})
        known += StateRegistrationMask("1", uf) == "1" ? 1 : 0;
    EXPECT_EQ(known, 27);
}

// Partial input is masked as typed without checks, so "32" passes. Once eight digits are present,
// an impossible date such as 31 February or 29 February 2023 gives empty, and digits past eight
// are ignored.
TEST(Format, DateDigits) {
    const TextPair cases[] = {
        {"31022024", ""},
        {"29022024", "29/02/2024"},
        {"29022023", ""},
        {"311", "31/1"},
        {"0703202199", "07/03/2021"},
        {"", ""},
        {"07032021", "07/03/2021"},
        {"32", "32"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(FormatDateDigits(in), out) << in;
}

TEST(Format, FormatByKindAndItsFixedPoint) {
    // Each case holds the input, the kind, the extra argument (state, mask or currency prefix
    // depending on kind) and the expected text.
    struct Case {
        const char* text;
        TFormato kind;
        const char* extra;
        const char* out;
    };
    // CNPJorCPF chooses by digit count and leaves an already masked CPF alone. Valor reads only
    // the digits as cents, so "R$ 1.050" becomes 10,50. Personalizado uses extra as the mask and
    // drops the fourth digit, and Peso reads "1,5005" as 15005 thousandths.
    const Case cases[] = {
        {"11222333000181", TFormato::CNPJ, "", "11.222.333/0001-81"},
        {"12345678909", TFormato::CPF, "", "123.456.789-09"},
        {"123.456.789-09", TFormato::CNPJorCPF, "", "123.456.789-09"},
        {"112223330001", TFormato::CNPJorCPF, "", "11.222.333/0001"},
        {"123456789", TFormato::InscricaoEstadual, "SP", "123.456.789"},
        {"123456789", TFormato::InscricaoEstadual, "", ""},
        {"3132654321", TFormato::TelefoneFixo, "", "(31) 3265-4321"},
        {"31 98765 4321", TFormato::Celular, "", "(31) 98765-4321"},
        {"1234", TFormato::Personalizado, "#-#-#", "1-2-3"},
        {"R$ 1.050", TFormato::Valor, "", "10,50"},
        {"1050", TFormato::Money, "", "R$ 10,50"},
        {"1050", TFormato::Money, "US$", "US$ 10,50"},
        {"30170000", TFormato::CEP, "", "30.170-000"},
        {"29022024", TFormato::Dt, "", "29/02/2024"},
        {"31022024", TFormato::Dt, "", ""},
        {"1,5005", TFormato::Peso, "", "15,005"},
        {"", TFormato::Valor, "", "0,00"},
    };
    for (const auto& c : cases) {
        const QString once = FormatByKind(c.text, c.kind, c.extra);
        EXPECT_EQ(once, c.out) << c.text;
        EXPECT_EQ(FormatByKind(once, c.kind, c.extra), once) << c.text;  // the change-event cycle ends
    }
}
