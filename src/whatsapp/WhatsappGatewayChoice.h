#pragma once
// Which WhatsApp the desk talks to: the real one through WhatsApp Web ("web", the default) or
// the simulated one ("simulator", chats in memory for demonstrations and training). Chosen at
// start with --whatsapp=web|simulator or in the desk's local settings.
#include "bot/TWhatsappGateway.h"
#include "whatsapp/TWhatsappWebSettings.h"

#include <QString>
#include <memory>
#include <optional>

class QSettings;

namespace ovreta {

enum class WhatsappGatewayKind { Web, Simulator };

// "web" or "simulator" (any case, blanks around ignored); nothing for anything else.
std::optional<WhatsappGatewayKind> ParseWhatsappGatewayKind(const QString& text);

// The command line's --whatsapp=... wins over the local settings' "whatsapp/gateway"; a value
// that means nothing is reported in `error` and the default (web) is used.
WhatsappGatewayKind ChooseWhatsappGateway(const QString& commandLineValue, const QString& settingsValue,
                                          QString* error);

// The browser settings from the desk's local settings ("whatsapp/browser", "whatsapp/url",
// "whatsapp/profile", "whatsapp/headless", "whatsapp/autoDelay"); what is absent keeps its default.
TWhatsappWebSettings WhatsappWebSettingsFrom(const QSettings& settings);

std::unique_ptr<TWhatsappGateway> CreateWhatsappGateway(WhatsappGatewayKind kind,
                                                        const TWhatsappWebSettings& webSettings,
                                                        QObject* parent = nullptr);

}  // namespace ovreta
