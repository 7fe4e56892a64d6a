// ovreta-bot: customer messages in on standard input, one per line; the bot's texts out.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <QUrl>
#include <cstdio>
#include <iostream>
#include <string>
#include "bot/TBotEngine.h"
#include "bot/TBotService.h"
#include "bot/TSimulatedGateway.h"
#include "data/TContexto.h"
#include "data/TTabelas.h"

using namespace ovreta;

namespace {

// Encodes text as a JSON string literal by serializing a one-element array and cutting off its
// brackets. For example, say "hi" becomes ["hi"], which gives "say \"hi\"" with its quotes.
QString JsonString(const QString& s) {
    QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

}  // namespace

// Runs every standard input line as a message through one engine on a simulated gateway, all on
// this thread. It prints what the engine sent and the stage it stored. Exit codes: 1 for bad
// options, 2 when the context or the chat's conversation cannot be read, 3 when any line failed,
// and 0 otherwise.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ovreta-bot"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs customer messages (one per line on standard input) through the WhatsApp bot of one "
        "establishment and prints what the bot sends."));
    parser.addHelpOption();
    QCommandLineOption urlOpt(QStringLiteral("url"), QStringLiteral("SQL endpoint URL."),
                              QStringLiteral("URL"));
    QCommandLineOption merchantOpt(QStringLiteral("merchant"), QStringLiteral("Merchant code."),
                                   QStringLiteral("N"));
    QCommandLineOption chatOpt(QStringLiteral("chat"),
                               QStringLiteral("Chat id (default 5511987654321@c.us)."),
                               QStringLiteral("CHATID"), QStringLiteral("5511987654321@c.us"));
    QCommandLineOption jsonlOpt(QStringLiteral("jsonl"), QStringLiteral("One JSON line per input line."));
    QCommandLineOption delayOpt(QStringLiteral("greeting-delay-ms"),
                                QStringLiteral("Pause after the greeting (default 2000)."),
                                QStringLiteral("MS"), QStringLiteral("2000"));
    parser.addOptions({urlOpt, merchantOpt, chatOpt, jsonlOpt, delayOpt});
    parser.process(app);

    QTextStream err(stderr);
    if (!parser.isSet(urlOpt) || !parser.isSet(merchantOpt)) {
        err << "ovreta-bot: --url and --merchant are required (see --help)\n";
        return 1;
    }
    bool okMerchant = false, okDelay = false;
    const qint64 merchant = parser.value(merchantOpt).toLongLong(&okMerchant);
    const int delay = parser.value(delayOpt).toInt(&okDelay);
    // A non-numeric value, a merchant of 0 or less, or a negative delay stops the run; a delay of
    // 0 is accepted.
    if (!okMerchant || merchant <= 0 || !okDelay || delay < 0) {
        err << "ovreta-bot: --merchant must be a positive whole number and --greeting-delay-ms a whole "
               "number >= 0\n";
        return 1;
    }
    const QString chat = parser.value(chatOpt);
    const bool jsonl = parser.isSet(jsonlOpt);

    TTabelas db(parser.value(urlOpt));
    auto ctx = std::make_shared<TContexto>();
    const QString loaded = LoadMerchantContext(db, merchant, *ctx);
    if (!loaded.isEmpty()) {
        // User info is removed from the printed URL, so the name and password in it are not shown.
        // kSqlVazio separates missing rows from other failures.
        err << "ovreta-bot: cannot load the context of merchant " << merchant << " from "
            << QUrl(parser.value(urlOpt)).toString(QUrl::RemoveUserInfo) << ": "
            << (loaded == kSqlVazio ? "settings, establishment or bot texts missing"
                                    : "the server did not answer")
            << " (" << loaded << ")\n";
        return 2;
    }

    TSimulatedGateway gateway;
    // With no repeats, each message is reported only once, by InjectMessage itself.
    gateway.setReportIntervalMs(0);
    // The engine's texts go straight into the gateway's record on this thread.
    bot::TBotEngine engine(
        db, [&gateway](const QString& c, const QString& t) { gateway.Send(c, t); }, ContextSnapshot(ctx), {},
        delay);

    // Everything runs on this thread: the gateway reports synchronously and the engine answers
    // before the next line is read.
    QString lastError;
    QObject::connect(&gateway, &TWhatsappGateway::OnGetUnReadMessages, &gateway,
                     [&](const QVector<WaChat>& chats) {
                         // Only the last failure among the outcomes of a report is kept.
                         for (const bot::BotOutcome& o : DispatchUnread(gateway, engine, chats)) {
                             if (o.kind == bot::BotOutcome::Kind::Failed) lastError = o.error;
                         }
                     });

    // Time stamps one second apart, starting after the last one this chat stored, so a second
    // run on the same chat is never taken for a repeat.
    qint64 t = QDateTime::currentSecsSinceEpoch();
    try {
        bool ok = false;
        const qint64 last = engine.StoredMessageId(chat).toLongLong(&ok);
        // For example, with the clock at 1000 and a stored 1005, the first line gets 1006. A
        // non-numeric stored value leaves the clock time.
        if (ok && last >= t) t = last + 1;
    } catch (const std::exception& e) {
        err << "ovreta-bot: cannot read the chat's conversation: " << e.what() << "\n";
        return 2;
    }

    QTextStream out(stdout);
    int failures = 0;
    std::string raw;
    while (std::getline(std::cin, raw)) {
        QString line = QString::fromStdString(raw);
        // Removes the carriage return of CRLF input.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        lastError.clear();
        // Injecting reports at once and the connected lambda answers synchronously, so the texts
        // for this line are recorded before the call returns.
        gateway.InjectMessage(chat, line, t++);
        // takeSent empties the record, so each line shows only the texts it caused.
        const QStringList sent = gateway.takeSent(chat);
        QString stage;
        try {
            // The stage is read back from the stored conversation after handling, and a failure to
            // read it counts as a failed line.
            stage = engine.StoredStage(chat);
        } catch (const std::exception& e) {
            lastError = QString::fromUtf8(e.what());
        }
        if (!lastError.isEmpty()) {
            ++failures;
            err << "ovreta-bot: message \"" << line << "\" not handled: " << lastError << "\n";
        }
        if (jsonl) {
            // Written by hand to keep the keys in the documented order (in, stage, sent).
            out << "{\"in\":" << JsonString(line) << ",\"stage\":" << JsonString(stage) << ",\"sent\":"
                << QString::fromUtf8(
                       QJsonDocument(QJsonArray::fromStringList(sent)).toJson(QJsonDocument::Compact))
                << "}\n";
        } else {
            // Plain output is the input after "> ", each text followed by a blank line, and the
            // stage in brackets.
            out << "> " << line << "\n";
            for (const QString& s : sent) out << s << "\n\n";
            out << "[" << stage << "]\n";
        }
        out.flush();
    }
    return failures == 0 ? 0 : 3;
}
