#include "whatsapp/WhatsappGatewayChoice.h"

#include "bot/TSimulatedGateway.h"
#include "whatsapp/TWhatsappWebGateway.h"

#include <QSettings>

namespace ovreta {

std::optional<WhatsappGatewayKind> ParseWhatsappGatewayKind(const QString& text) {
    const QString value = text.trimmed().toLower();
    if (value == QLatin1String("web")) return WhatsappGatewayKind::Web;
    if (value == QLatin1String("simulator")) return WhatsappGatewayKind::Simulator;
    return std::nullopt;
}

WhatsappGatewayKind ChooseWhatsappGateway(const QString& commandLineValue, const QString& settingsValue,
                                          QString* error) {
    const QString chosen = !commandLineValue.trimmed().isEmpty() ? commandLineValue : settingsValue;
    if (chosen.trimmed().isEmpty()) return WhatsappGatewayKind::Web;
    if (const auto kind = ParseWhatsappGatewayKind(chosen)) return *kind;
    if (error)
        *error = QStringLiteral("unknown WhatsApp gateway \"%1\" (web or simulator); using web").arg(chosen);
    return WhatsappGatewayKind::Web;
}

TWhatsappWebSettings WhatsappWebSettingsFrom(const QSettings& settings) {
    TWhatsappWebSettings web;
    web.browserPath = settings.value(QStringLiteral("whatsapp/browser"), web.browserPath).toString();
    web.url = settings.value(QStringLiteral("whatsapp/url"), web.url).toString();
    web.profileDir = settings.value(QStringLiteral("whatsapp/profile"), web.profileDir).toString();
    web.headless = settings.value(QStringLiteral("whatsapp/headless"), web.headless).toBool();
    bool ok = false;
    const int delay = settings.value(QStringLiteral("whatsapp/autoDelay")).toInt(&ok);
    if (ok && delay > 0) web.Config.AutoDelay = delay;
    return web;
}

std::unique_ptr<TWhatsappGateway> CreateWhatsappGateway(WhatsappGatewayKind kind,
                                                        const TWhatsappWebSettings& webSettings,
                                                        QObject* parent) {
    if (kind == WhatsappGatewayKind::Simulator) return std::make_unique<TSimulatedGateway>(parent);
    return std::make_unique<TWhatsappWebGateway>(webSettings, parent);
}

}  // namespace ovreta
