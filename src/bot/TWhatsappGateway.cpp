#include "bot/TWhatsappGateway.h"

namespace {
// Chats cross threads inside queued signals (the bot worker hands them back and forth).
const int kWaChatVectorType = qRegisterMetaType<QVector<ovreta::WaChat>>("QVector<ovreta::WaChat>");
}  // namespace
