/*
 * Builds and reads the CBOR bodies of the messages the service and its windows exchange after the
 * handshake: state, document snapshots, edits, traffic-log lines, test requests and errors. Each
 * builder fills a QCborMap from the field constants and wraps it with ChannelMessage::make, and
 * each reader takes the same fields back. Where a value is needed, such as a document name, a
 * version or the snapshot bytes, the reader returns nothing rather than guess. Other fields fall
 * back to their defaults when missing. Document names and versions go through
 * attachedDocumentName, attachedDocumentFrom and versionIn, which snapshots and edits share.
 */
#include "AttachMessages.h"

#include "channel/ChannelHandshake.h"

#include <QCborArray>

using namespace Qt::StringLiterals;

namespace {

// Both the writer and the reader of a document name use these two constants, so a name changed
// here changes on both sides.
constexpr QLatin1String kLinkDefsName{"LinkDefs"};
constexpr QLatin1String kZelDefsName{"ZelDefs"};

constexpr QLatin1String kFieldLinkState{"linkState"};
constexpr QLatin1String kFieldIcon{"icon"};
constexpr QLatin1String kFieldStatusText{"statusText"};
constexpr QLatin1String kFieldProblems{"problems"};
constexpr QLatin1String kFieldUnlinked{"unlinked"};
constexpr QLatin1String kFieldBytes{"bytes"};
constexpr QLatin1String kFieldList{"list"};
constexpr QLatin1String kFieldLine{"line"};
constexpr QLatin1String kFieldLines{"lines"};
constexpr QLatin1String kFieldLocation{"location"};
constexpr QLatin1String kFieldInput{"input"};
constexpr QLatin1String kFieldState{"state"};

// A version is a non-negative integer; anything else is none.
std::optional<quint64> versionIn(const QCborMap& body, QLatin1String field)
{
    const QCborValue value = body.value(field);
    // A missing field, a string or -1 all give nothing; 0 is a valid version.
    if (!value.isInteger() || value.toInteger() < 0)
        return std::nullopt;
    // Already checked non-negative, so the conversion keeps the number as it is.
    return quint64(value.toInteger());
}

} // namespace

QString attachedDocumentName(AttachedDocument document)
{
    // Every value other than LinkDefs is written as ZelDefs.
    return document == AttachedDocument::LinkDefs ? kLinkDefsName : kZelDefsName;
}

std::optional<AttachedDocument> attachedDocumentFrom(const QString& name)
{
    if (name == kLinkDefsName)
        return AttachedDocument::LinkDefs;
    if (name == kZelDefsName)
        return AttachedDocument::ZelDefs;
    // A missing field reads as an empty string and lands here too.
    return std::nullopt;
}

ChannelMessage stateMessage(const GatewayState& state)
{
    QCborMap body;
    body.insert(kFieldLinkState, state.linkState);
    body.insert(kFieldIcon, state.icon);
    body.insert(kFieldStatusText, state.statusText);
    body.insert(kFieldProblems, QCborArray::fromStringList(state.problems));
    body.insert(kFieldUnlinked, state.unlinked);
    return ChannelMessage::make(kAttachState, body);
}

GatewayState stateOf(const ChannelMessage& message)
{
    const QCborMap& body = message.body;
    GatewayState state;
    // Missing or non-integer fields read as 0 through toInteger's default.
    state.linkState = int(body.value(kFieldLinkState).toInteger());
    state.icon = int(body.value(kFieldIcon).toInteger());
    state.statusText = body.value(kFieldStatusText).toString();
    for (const QCborValue& problem : body.value(kFieldProblems).toArray()) {
        // Entries that are not strings are skipped rather than shown as empty problems.
        if (problem.isString())
            state.problems << problem.toString();
    }
    state.unlinked = int(body.value(kFieldUnlinked).toInteger());
    return state;
}

ChannelMessage documentMessage(const DocumentSnapshot& snapshot, qint64 requestId)
{
    QCborMap body;
    body.insert(kAttachFieldDocument, attachedDocumentName(snapshot.document));
    body.insert(kAttachFieldVersion, qint64(snapshot.version));
    // Compressed here and uncompressed by documentOf; the version field is read back only when
    // non-negative.
    body.insert(kFieldBytes, qCompress(snapshot.fileBytes));
    return ChannelMessage::make(kAttachDocument, body, requestId);
}

std::optional<DocumentSnapshot> documentOf(const ChannelMessage& message)
{
    const QCborMap& body = message.body;
    const auto document = attachedDocumentFrom(body.value(kAttachFieldDocument).toString());
    const auto version = versionIn(body, kAttachFieldVersion);
    const QCborValue bytes = body.value(kFieldBytes);
    if (!document || !version || !bytes.isByteArray())
        return std::nullopt;
    DocumentSnapshot snapshot{*document, *version, qUncompress(bytes.toByteArray())};
    // Every document has at least its root, so nothing uncompressed means damaged bytes.
    if (snapshot.fileBytes.isEmpty())
        return std::nullopt;
    return snapshot;
}

QCborMap editRequestBody(const DocumentEditMessage& edit)
{
    QCborMap body;
    body.insert(kAttachFieldDocument, attachedDocumentName(edit.document));
    body.insert(kAttachFieldBaseVersion, qint64(edit.baseVersion));
    // The edit travels as the caller's CBOR value, unread here; documentEditOf only checks that
    // the field exists.
    body.insert(kAttachFieldEdit, edit.edit);
    return body;
}

ChannelMessage editedMessage(const DocumentEditMessage& edit)
{
    QCborMap body = editRequestBody(edit);
    // The broadcast is the request body plus the version the service made, so one reader handles
    // both.
    body.insert(kAttachFieldVersion, qint64(edit.version));
    return ChannelMessage::make(kAttachEdited, body);
}

std::optional<DocumentEditMessage> documentEditOf(const ChannelMessage& message)
{
    const QCborMap& body = message.body;
    const auto document = attachedDocumentFrom(body.value(kAttachFieldDocument).toString());
    const auto base = versionIn(body, kAttachFieldBaseVersion);
    // For any type other than edited, the version field is not read and counts as 0.
    const auto version = message.type == kAttachEdited ? versionIn(body, kAttachFieldVersion)
                                                       : std::optional<quint64>(0);
    if (!document || !base || !version || !body.contains(kAttachFieldEdit))
        return std::nullopt;
    return DocumentEditMessage{*document, *base, *version, body.value(kAttachFieldEdit)};
}

ChannelMessage logMessage(const QList<LogLine>& lines)
{
    QCborArray entries;
    for (const LogLine& line : lines) {
        QCborMap entry;
        entry.insert(kFieldList, line.list);
        entry.insert(kFieldLine, line.line);
        entries.append(entry);
    }
    QCborMap body;
    body.insert(kFieldLines, entries);
    return ChannelMessage::make(kAttachLog, body);
}

QList<LogLine> logLinesOf(const ChannelMessage& message)
{
    QList<LogLine> lines;
    const QCborArray entries = message.body.value(kFieldLines).toArray();
    lines.reserve(entries.size());
    for (const QCborValue& entry : entries) {
        const QCborMap map = entry.toMap();
        // A missing list or line reads as 0 or an empty string, so a malformed entry still yields
        // a line.
        lines.append({int(map.value(kFieldList).toInteger()), map.value(kFieldLine).toString()});
    }
    return lines;
}

QCborMap sendTestBody(const QString& location, const QString& input, const QString& state)
{
    QCborMap body;
    body.insert(kFieldLocation, location);
    body.insert(kFieldInput, input);
    body.insert(kFieldState, state);
    return body;
}

SendTestRequest sendTestOf(const ChannelMessage& message)
{
    const QCborMap& body = message.body;
    // Fields that are missing or not strings read as empty strings.
    return {body.value(kFieldLocation).toString(), body.value(kFieldInput).toString(),
            body.value(kFieldState).toString()};
}

ChannelMessage errorAnswer(const QString& reason)
{
    QCborMap body;
    body.insert(kChannelFieldReason, reason);
    return ChannelMessage::make(kAttachError, body);
}

QString errorReasonOf(const ChannelMessage& message)
{
    return message.body.value(kChannelFieldReason).toString();
}
