#pragma once

#include "channel/ChannelMessage.h"

#include <QByteArray>
#include <QCborValue>
#include <QString>
#include <QStringList>

#include <optional>

// Message types after the handshake (docs/channel.md lists them with their bodies).
inline constexpr QLatin1String kAttachState{"state"};
inline constexpr QLatin1String kAttachDocument{"document"};
inline constexpr QLatin1String kAttachEdited{"edited"};
inline constexpr QLatin1String kAttachLog{"log"};
inline constexpr QLatin1String kAttachRefresh{"refresh"};
inline constexpr QLatin1String kAttachSendTest{"sendTest"};
inline constexpr QLatin1String kAttachEdit{"edit"};
inline constexpr QLatin1String kAttachError{"error"};

// The documents a window sees and edits through the service.
enum class AttachedDocument
{
    LinkDefs,
    ZelDefs
};

QString attachedDocumentName(AttachedDocument document);
std::optional<AttachedDocument> attachedDocumentFrom(const QString& name);

// What the status icon, tool-tip and status bar of the service show.
struct GatewayState
{
    int linkState = 0; // LinkState's number
    int icon = 0;      // StatusIcon's number
    QString statusText;
    QStringList problems;
    int unlinked = 0; // "Not linked: N"

    friend bool operator==(const GatewayState&, const GatewayState&) = default;
};

ChannelMessage stateMessage(const GatewayState& state);
// Fields missing or of another type read as their defaults: a window shows what it can.
GatewayState stateOf(const ChannelMessage& message);

// A whole document at a version: its ISO-8859-1 file bytes, compressed (a large LinkDefs
// shrinks to a tenth).
struct DocumentSnapshot
{
    AttachedDocument document = AttachedDocument::LinkDefs;
    quint64 version = 0;
    QByteArray fileBytes;
};

ChannelMessage documentMessage(const DocumentSnapshot& snapshot, qint64 requestId = 0);
// Nothing when the body names no known document or its bytes do not uncompress.
std::optional<DocumentSnapshot> documentOf(const ChannelMessage& message);

// One edit of a document: as a window asks for it, on the version it saw (baseVersion), or as
// the service passes it on, with the version it made too.
struct DocumentEditMessage
{
    AttachedDocument document = AttachedDocument::LinkDefs;
    quint64 baseVersion = 0;
    quint64 version = 0; // only in the broadcast
    QCborValue edit;
};

QCborMap editRequestBody(const DocumentEditMessage& edit);
// The broadcast to the other windows.
ChannelMessage editedMessage(const DocumentEditMessage& edit);
// Reads either; a request has no version of its own (0).
std::optional<DocumentEditMessage> documentEditOf(const ChannelMessage& message);

// A line of one of the two traffic lists (1: ZelMeld, 2: office server).
// One line of a traffic list (1 ZelMeld, 2 office server).
struct LogLine
{
    int list = 0;
    QString line;
};
// The lines of one event-loop turn travel as one message: a burst logs thousands.
ChannelMessage logMessage(const QList<LogLine>& lines);
QList<LogLine> logLinesOf(const ChannelMessage& message);

// A test line for ZelMeld, as typed on the settings page.
struct SendTestRequest
{
    QString location;
    QString input;
    QString state;
};

QCborMap sendTestBody(const QString& location, const QString& input, const QString& state);
SendTestRequest sendTestOf(const ChannelMessage& message);

// A request the service could not carry out, with the reason for the operator.
ChannelMessage errorAnswer(const QString& reason);
QString errorReasonOf(const ChannelMessage& message);

// Body field names shared by several messages.
inline constexpr QLatin1String kAttachFieldDocument{"document"};
inline constexpr QLatin1String kAttachFieldVersion{"version"};
inline constexpr QLatin1String kAttachFieldBaseVersion{"baseVersion"};
inline constexpr QLatin1String kAttachFieldEdit{"edit"};
inline constexpr QLatin1String kAttachFieldId{"id"};
inline constexpr QLatin1String kAttachFieldSaved{"saved"};
