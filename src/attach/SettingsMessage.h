#pragma once

#include "channel/ChannelMessage.h"
#include "core/Settings.h"

#include <QLatin1String>

#include <optional>

// The settings a service keeps in its ZelLocal.INI, as a window edits them on its two pages.
inline constexpr QLatin1String kAttachSettings{"settings"};

// The service's settings as the windows see them, and the account the service runs under (so a
// window knows whether it may restart it).
struct ServiceSettings
{
    Settings settings;
    QString account;
};

// The settings fields (and the account, when one is given) as a body.
QCborMap settingsBody(const Settings& settings, const QString& account = {});
ChannelMessage settingsMessage(const ServiceSettings& service, qint64 requestId = 0);

// What a window sent, or why it cannot be written: every field must be there with its type, the
// language "ENG" or "NLD", the port 1-65535 and the watchdog id 0-9 (what the service would
// refuse when it reads them back at its next start), and the hosts on one line.
struct SettingsDecoded
{
    std::optional<Settings> settings;
    QString refusal;
};
SettingsDecoded settingsOf(const ChannelMessage& message);

// The broadcast as a window reads it; nothing when a field is missing or out of range.
std::optional<ServiceSettings> serviceSettingsOf(const ChannelMessage& message);
