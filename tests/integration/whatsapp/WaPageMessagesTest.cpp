// The checks on what the page sends back, and the browser look-up, without a browser.
#include "whatsapp/TWhatsappWebSettings.h"
#include "whatsapp/WaPageMessages.h"
#include "whatsapp/WhatsappGatewayChoice.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace ovreta;

namespace {

// Parses the text and returns its top-level array; text that is not a JSON array gives an empty
// array.
QJsonValue json(const char* text) { return QJsonDocument::fromJson(QByteArray(text)).array(); }

}  // namespace

// Only the two-character sequence backslash-n is turned into a newline; real newlines and other
// text pass through unchanged.
TEST(WaPageMessages, LineBreakEscapesBecomeRealLineBreaks) {
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {QStringLiteral("Olá!\\nEscolha:\\n1 - Pizza"), QStringLiteral("Olá!\nEscolha:\n1 - Pizza")},
        {QStringLiteral("já\nreal"), QStringLiteral("já\nreal")},
        {QStringLiteral("\\n\\n"), QStringLiteral("\n\n")},
        {QStringLiteral("*negrito* sem quebra"), QStringLiteral("*negrito* sem quebra")},
        {QStringLiteral("C:\\\\pasta"), QStringLiteral("C:\\\\pasta")},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandLineBreaks(c.in), c.out) << c.in.toStdString();
}

// Accepted forms are a number @c.us, a number-number @g.us, and a number @lid. Rejected are the
// empty string, a missing suffix, quote or parenthesis characters, a trailing newline and any
// other domain.
TEST(WaPageMessages, ChatIdsAreCheckedBeforeUse) {
    EXPECT_TRUE(IsPlausibleChatId(QStringLiteral("5511987654321@c.us")));
    EXPECT_TRUE(IsPlausibleChatId(QStringLiteral("5511987654321-1600000000@g.us")));
    EXPECT_TRUE(IsPlausibleChatId(QStringLiteral("98765432101234@lid")));
    EXPECT_FALSE(IsPlausibleChatId(QString()));
    EXPECT_FALSE(IsPlausibleChatId(QStringLiteral("5511987654321")));
    EXPECT_FALSE(IsPlausibleChatId(QStringLiteral("55119876');alert(1)//@c.us")));
    EXPECT_FALSE(IsPlausibleChatId(QStringLiteral("5511987654321@c.us\n")));
    EXPECT_FALSE(IsPlausibleChatId(QStringLiteral("5511987654321@example.com")));
}

TEST(WaPageMessages, UnreadChatsKeepOrderAndFields) {
    QStringList problems;
    const QVector<WaChat> chats = ParseUnreadChats(
        json(
            R"([{"id":"5511911112222@c.us","isGroup":false,"messages":[{"body":"Oi","t":1700000000,"fromMe":false},
                                                                      {"body":"eu","t":1700000009,"fromMe":true}]},
                 {"id":"5511911112222-1600000000@g.us","isGroup":true,"messages":[{"body":"","t":5,"fromMe":false}]}])"),
        &problems);
    // Well-formed input must add no problems.
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char(';')).toStdString();
    ASSERT_EQ(chats.size(), 2);
    EXPECT_EQ(chats[0].id, QStringLiteral("5511911112222@c.us"));
    EXPECT_FALSE(chats[0].isGroup);
    ASSERT_EQ(chats[0].messages.size(), 2);
    EXPECT_EQ(chats[0].messages[0].body, QStringLiteral("Oi"));
    EXPECT_EQ(chats[0].messages[0].t, 1700000000);
    EXPECT_FALSE(chats[0].messages[0].fromMe);
    EXPECT_TRUE(chats[0].messages[1].fromMe);
    EXPECT_TRUE(chats[1].isGroup);
}

TEST(WaPageMessages, MalformedChatsAreSkippedAndNamedWithoutLosingTheOthers) {
    QStringList problems;
    // Seven of the eight entries are bad: an invalid id, isGroup as a string, t as a string, body
    // as a number, a fractional t, a negative t, and a non-object entry.
    const QVector<WaChat> chats = ParseUnreadChats(json(R"([{"id":"bad id","isGroup":false,"messages":[]},
                 {"id":"5511900000001@c.us","isGroup":"no","messages":[]},
                 {"id":"5511900000002@c.us","isGroup":false,"messages":[{"body":"x","t":"ontem","fromMe":false}]},
                 {"id":"5511900000003@c.us","isGroup":false,"messages":[{"body":7,"t":1,"fromMe":false}]},
                 {"id":"5511900000004@c.us","isGroup":false,"messages":[{"body":"x","t":1.5,"fromMe":false}]},
                 {"id":"5511900000005@c.us","isGroup":false,"messages":[{"body":"x","t":-1,"fromMe":false}]},
                 "not a chat",
                 {"id":"5511900000009@c.us","isGroup":false,"messages":[{"body":"ok","t":1,"fromMe":false}]}])"),
                                                   &problems);
    ASSERT_EQ(chats.size(), 1);
    EXPECT_EQ(chats[0].id, QStringLiteral("5511900000009@c.us"));
    // Each rejected entry adds one problem, and a problem names the id of the chat it came from.
    EXPECT_EQ(problems.size(), 7);
    EXPECT_TRUE(problems.join(QLatin1Char(' ')).contains(QStringLiteral("5511900000002@c.us")));

    problems.clear();
    // A JSON string holding "[]" is not an array, so the result is empty and one problem is
    // recorded.
    EXPECT_TRUE(ParseUnreadChats(QJsonValue(QStringLiteral("[]")), &problems).isEmpty());
    EXPECT_EQ(problems.size(), 1);
}

TEST(WaPageMessages, ConnectionStateNeedsPairingAndTheMainScreen) {
    struct Case {
        const char* json;
        bool parses;
        bool ready;
    };
    // Parsing needs a boolean authenticated and a string mode; ready needs authenticated true and
    // mode "MAIN".
    const Case cases[] = {
        {R"({"authenticated":true,"mode":"MAIN"})", true, true},
        {R"({"authenticated":true,"mode":"SYNCING"})", true, false},
        {R"({"authenticated":false,"mode":"MAIN"})", true, false},
        {R"({"authenticated":false,"mode":"QR"})", true, false},
        {R"({"authenticated":"true","mode":"MAIN"})", false, false},
        {R"({"mode":"MAIN"})", false, false},
        {R"({"authenticated":true,"mode":1})", false, false},
    };
    for (const Case& c : cases) {
        WaPageState state;
        QString error;
        const bool parses = ParseWaPageState(QJsonDocument::fromJson(c.json).object(), &state, &error);
        EXPECT_EQ(parses, c.parses) << c.json;
        EXPECT_EQ(parses && state.ready(), c.ready) << c.json;
        // The error string is filled exactly when parsing fails.
        EXPECT_EQ(error.isEmpty(), c.parses) << c.json;
    }
}

TEST(WaPageMessages, AdapterAnswersOtherThanOkAreFailures) {
    // Only a boolean ok of true counts as success (empty string). ok false returns the page's
    // error text, and a missing object or a string "true" is also a failure.
    EXPECT_TRUE(AdapterCallFailure(QJsonObject{{"ok", true}}).isEmpty());
    EXPECT_EQ(AdapterCallFailure(QJsonObject{{"ok", false}, {"error", "not_a_whatsapp_number"}}),
              QStringLiteral("not_a_whatsapp_number"));
    EXPECT_FALSE(AdapterCallFailure(QJsonValue()).isEmpty());
    EXPECT_FALSE(AdapterCallFailure(QJsonObject{{"ok", "true"}}).isEmpty());
}

TEST(WaBrowser, DebianLauncherIsReplacedByTheRealBinary) {
    // The test is skipped unless /usr/bin/chromium is executable.
    if (!QFileInfo(QStringLiteral("/usr/bin/chromium")).isExecutable())
        GTEST_SKIP() << "Debian's chromium package is not installed";
    // The launcher script could close descriptors 3 and 4 on its way to the browser.
    EXPECT_EQ(FindWhatsappBrowser(QStringLiteral("chromium")), QStringLiteral("/usr/lib/chromium/chromium"));
    // A bare name, the launcher path and the default lookup all resolve to the binary under
    // /usr/lib; a path that does not exist gives an empty string.
    EXPECT_EQ(FindWhatsappBrowser(QStringLiteral("/usr/bin/chromium")),
              QStringLiteral("/usr/lib/chromium/chromium"));
    EXPECT_EQ(FindWhatsappBrowser(), QStringLiteral("/usr/lib/chromium/chromium"));
    EXPECT_TRUE(FindWhatsappBrowser(QStringLiteral("/nonexistent/browser")).isEmpty());
}

TEST(WaGatewayChoice, CommandLineWinsAndNonsenseFallsBackToWebWithAnError) {
    struct Case {
        const char* commandLine;
        const char* settings;
        WhatsappGatewayKind kind;
        bool error;
    };
    // A valid command line overrides the settings. Settings are trimmed and matched regardless of
    // case. Both empty gives Web. An unknown name gives Web with an error, even when the settings
    // alone would be valid, and "sim" is no shorthand for simulator.
    const Case cases[] = {
        {"", "", WhatsappGatewayKind::Web, false},
        {"simulator", "", WhatsappGatewayKind::Simulator, false},
        {"", " Simulator ", WhatsappGatewayKind::Simulator, false},
        {"web", "simulator", WhatsappGatewayKind::Web, false},
        {"telegram", "simulator", WhatsappGatewayKind::Web, true},
        {"", "sim", WhatsappGatewayKind::Web, true},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_EQ(
            ChooseWhatsappGateway(QString::fromUtf8(c.commandLine), QString::fromUtf8(c.settings), &error),
            c.kind)
            << c.commandLine << "/" << c.settings;
        EXPECT_EQ(!error.isEmpty(), c.error) << c.commandLine << "/" << c.settings;
    }
}
