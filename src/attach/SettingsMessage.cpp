/*
 * Converts settings to and from the CBOR body of settings messages. settingsBody writes every
 * field, and the account when one is given. settingsOf reads the fields back through BodyReader
 * and checks the language and the ranges. BodyReader goes on reading after a bad field but keeps
 * only the first reason to refuse. serviceSettingsOf adds the account for a window and drops the
 * reason.
 */
#include "SettingsMessage.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QLatin1String kFieldLanguage{"language"};
constexpr QLatin1String kFieldZelHost{"zelHost"};
constexpr QLatin1String kFieldZelPort{"zelPort"};
constexpr QLatin1String kFieldPoServer{"poServer"};
constexpr QLatin1String kFieldSendPcu{"sendPcu"};
constexpr QLatin1String kFieldFilterPunct{"filterPunct"};
constexpr QLatin1String kFieldWatchdogId{"watchdogId"};
constexpr QLatin1String kFieldAccount{"account"};

constexpr QLatin1String kEnglish{"ENG"};
constexpr QLatin1String kDutch{"NLD"};
constexpr int kLowestPort = 1;
constexpr int kHighestPort = 65535;
constexpr int kLowestWatchdogId = 0;
constexpr int kHighestWatchdogId = 9;

// Reads the fields one by one and keeps the first reason to refuse them.
class BodyReader
{
public:
    explicit BodyReader(const QCborMap& body) : m_body(body) {}

    // A missing or non-text field is refused, but the empty string is still returned so the caller
    // can read the next field.
    QString text(QLatin1String field)
    {
        const QCborValue value = m_body.value(field);
        if (!value.isString())
            refuse(u"The settings lack the text \"%1\""_s.arg(field));
        return value.toString();
    }

    // A host name ends up on one line of the INI file.
    QString host(QLatin1String field)
    {
        const QString value = text(field);
        // Example: "host\nname" is refused, since it would split across two INI lines.
        if (value.contains(u'\n') || value.contains(u'\r'))
            refuse(u"The setting \"%1\" holds a line break"_s.arg(field));
        return value;
    }

    int integer(QLatin1String field, int lowest, int highest)
    {
        const QCborValue value = m_body.value(field);
        if (!value.isInteger()) {
            refuse(u"The settings lack the whole number \"%1\""_s.arg(field));
            // The lowest bound is returned so the caller holds a number while the refusal stands.
            return lowest;
        }
        // The 64-bit value is compared before narrowing, so a port of 70000 is refused rather than
        // wrapped; port 0 gives "The setting "zelPort" is 0, outside 1-65535".
        if (value.toInteger() < lowest || value.toInteger() > highest)
            refuse(u"The setting \"%1\" is %2, outside %3-%4"_s.arg(field)
                       .arg(value.toInteger())
                       .arg(lowest)
                       .arg(highest));
        return int(value.toInteger());
    }

    bool boolean(QLatin1String field)
    {
        const QCborValue value = m_body.value(field);
        if (!value.isBool())
            refuse(u"The settings lack the switch \"%1\""_s.arg(field));
        return value.toBool();
    }

    const QString& refusal() const { return m_refusal; }

private:
    // Later reasons are dropped, so the refusal names the earliest bad field in the order
    // settingsOf reads them.
    void refuse(const QString& reason)
    {
        if (m_refusal.isEmpty())
            m_refusal = reason;
    }

    // The reader holds a reference, so it must not outlive the map it was given; settingsOf keeps
    // message.body alive throughout.
    const QCborMap& m_body;
    QString m_refusal;
};

} // namespace

QCborMap settingsBody(const Settings& settings, const QString& account)
{
    QCborMap body;
    // Any language other than NLD goes out as ENG, so a body built here always passes settingsOf's
    // language check.
    body.insert(kFieldLanguage, settings.language == kDutch ? kDutch : kEnglish);
    body.insert(kFieldZelHost, settings.zelHost);
    body.insert(kFieldZelPort, settings.zelPort);
    body.insert(kFieldPoServer, settings.poServer);
    body.insert(kFieldSendPcu, settings.sendPcu);
    body.insert(kFieldFilterPunct, settings.filterPunct);
    body.insert(kFieldWatchdogId, settings.watchdogId);
    // The account is left out when empty; serviceSettingsOf then reads the missing field as an
    // empty string.
    if (!account.isEmpty())
        body.insert(kFieldAccount, account);
    return body;
}

ChannelMessage settingsMessage(const ServiceSettings& service, qint64 requestId)
{
    return ChannelMessage::make(kAttachSettings, settingsBody(service.settings, service.account),
                                requestId);
}

SettingsDecoded settingsOf(const ChannelMessage& message)
{
    BodyReader reader(message.body);
    Settings settings;
    settings.language = reader.text(kFieldLanguage);
    // Checked only when the language was text at all. Otherwise the text refusal stands and
    // reading goes on. A wrong language returns at once without reading the rest.
    if (reader.refusal().isEmpty() && settings.language != kEnglish && settings.language != kDutch)
        return {std::nullopt,
                u"The language \"%1\" is neither ENG nor NLD"_s.arg(settings.language)};
    settings.zelHost = reader.host(kFieldZelHost);
    settings.zelPort = reader.integer(kFieldZelPort, kLowestPort, kHighestPort);
    settings.poServer = reader.host(kFieldPoServer);
    settings.sendPcu = reader.boolean(kFieldSendPcu);
    settings.filterPunct = reader.boolean(kFieldFilterPunct);
    settings.watchdogId = reader.integer(kFieldWatchdogId, kLowestWatchdogId, kHighestWatchdogId);
    // Any refusal from the fields after the language ends here with no settings.
    if (!reader.refusal().isEmpty())
        return {std::nullopt, reader.refusal()};
    return {settings, {}};
}

std::optional<ServiceSettings> serviceSettingsOf(const ChannelMessage& message)
{
    SettingsDecoded decoded = settingsOf(message);
    if (!decoded.settings)
        return std::nullopt;
    // The account is not checked: a missing or non-text value becomes an empty string.
    return ServiceSettings{*decoded.settings, message.body.value(kFieldAccount).toString()};
}
