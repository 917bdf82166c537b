/*
 * Packs an exchange file into an import request body, unpacks it where the request is received,
 * and carries the import's result back as an answer. The file bytes travel compressed by
 * qCompress, whose first four bytes hold the unpacked length, big-endian. importRequestOf reads
 * that length to refuse an oversize file before unpacking it. Outcomes travel as the names in
 * kOutcomeNames, which both sides read from this one table.
 */
#include "ImportMessages.h"

#include "AttachMessages.h"

#include "channel/ChannelLimits.h"

#include <QFileInfo>
#include <QtEndian>

#include <array>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr QLatin1String kFieldFile{"file"};
constexpr QLatin1String kFieldBytes{"bytes"};
constexpr QLatin1String kFieldOutcome{"outcome"};
constexpr QLatin1String kFieldReason{"reason"};
constexpr QLatin1String kFieldAdded{"added"};
constexpr QLatin1String kFieldRenamed{"renamed"};

// The outcome's name on the channel.
constexpr std::array<std::pair<ZelImportResult::Outcome, QLatin1String>, 5> kOutcomeNames{{
    {ZelImportResult::Imported, QLatin1String("imported")},
    {ZelImportResult::FileNotFound, QLatin1String("fileNotFound")},
    {ZelImportResult::IncorrectStructure, QLatin1String("incorrectStructure")},
    {ZelImportResult::Unreadable, QLatin1String("unreadable")},
    {ZelImportResult::TooLarge, QLatin1String("tooLarge")},
}};

QString outcomeName(ZelImportResult::Outcome outcome)
{
    // An outcome missing from the table gets an empty name, which importResultOf reads back as
    // Unreadable.
    for (const auto& [known, name] : kOutcomeNames) {
        if (known == outcome)
            return name;
    }
    return {};
}

std::optional<ZelImportResult::Outcome> outcomeFrom(const QString& name)
{
    for (const auto& [known, knownName] : kOutcomeNames) {
        if (knownName == name)
            return known;
    }
    return std::nullopt;
}

// The whole frame with the largest request id it could carry: what must stay within the bound.
bool fitsFrame(const QCborMap& body)
{
    // The largest qint64 id takes the longest encoding, so a body that fits with it fits with any
    // id.
    const ChannelMessage request =
        ChannelMessage::make(kAttachImport, body, std::numeric_limits<qint64>::max());
    // The bound covers the frame without its header.
    return request.toFrame().size() - kChannelHeaderSize <= kChannelMaxFrameSize;
}

} // namespace

std::optional<QCborMap> packImportBytes(const QString& fileName, const QByteArray& bytes)
{
    QCborMap body;
    body.insert(kFieldFile, fileName);
    // The bound is checked on the compressed bytes, so a file larger than a frame can still fit.
    body.insert(kFieldBytes, qCompress(bytes));
    if (!fitsFrame(body))
        return std::nullopt;
    return body;
}

ImportUpload packImportFile(const QString& path)
{
    ImportUpload upload;
    ZelExchangeBytes file = ReadZelExchangeFileBytes(path);
    upload.read = file.result;
    if (!upload.read)
        return upload;
    std::optional<QCborMap> body = packImportBytes(QFileInfo(path).fileName(), file.bytes);
    // exceedsFrame is set only for a file that was read but does not fit.
    upload.exceedsFrame = !body;
    if (body)
        upload.body = std::move(*body);
    return upload;
}

std::optional<ImportRequest> importRequestOf(const ChannelMessage& message)
{
    const QCborValue bytes = message.body.value(kFieldBytes);
    if (!bytes.isByteArray())
        return std::nullopt;
    const QByteArray packed = bytes.toByteArray();
    // Fewer than four bytes cannot hold the length, so the message is not an import request.
    if (packed.size() < 4)
        return std::nullopt;
    ImportRequest request;
    request.fileName = message.body.value(kFieldFile).toString();
    // The length in front is read before anything is unpacked: a file larger than an import
    // reads is refused without holding it.
    const quint32 size = qFromBigEndian<quint32>(packed.constData());
    // A claimed length above ZelImportMaxBytes gives TooLarge with fileBytes left empty, and
    // nothing is unpacked.
    if (qint64(size) > ZelImportMaxBytes) {
        request.unpacked = {ZelImportResult::TooLarge,
                            u"the file holds "_s + QString::number(size) +
                                u" bytes, more than the "_s + QString::number(ZelImportMaxBytes) +
                                u" an import reads"_s};
        return request;
    }
    request.fileBytes = qUncompress(packed);
    // Bytes that do not unpack to the claimed length make the message unreadable. For example, if
    // the length says 1000 but unpacking yields 0 bytes, nothing is returned.
    if (qsizetype(size) != request.fileBytes.size())
        return std::nullopt;
    return request;
}

ChannelMessage importAnswer(const ZelImportResult& result, quint64 version, bool saved)
{
    QCborMap body;
    body.insert(kFieldOutcome, outcomeName(result.outcome));
    if (!result.reason.isEmpty())
        body.insert(kFieldReason, result.reason);
    body.insert(kFieldAdded, result.added);
    body.insert(kFieldRenamed, result.renamed);
    body.insert(kAttachFieldVersion, qint64(version));
    body.insert(kAttachFieldSaved, saved);
    return ChannelMessage::make(kAttachImport, body);
}

ZelImportResult importResultOf(const ChannelMessage& answer)
{
    const QCborMap& body = answer.body;
    ZelImportResult result;
    const QString name = body.value(kFieldOutcome).toString();
    const auto outcome = outcomeFrom(name);
    // An unknown name becomes Unreadable, with a reason quoting what the service sent. A known
    // name takes the service's reason, which is empty when the service sent none.
    result.outcome = outcome.value_or(ZelImportResult::Unreadable);
    result.reason = outcome ? body.value(kFieldReason).toString()
                            : u"the service answered the import with \"%1\""_s.arg(name);
    // A missing count reads as 0.
    result.added = int(body.value(kFieldAdded).toInteger());
    result.renamed = int(body.value(kFieldRenamed).toInteger());
    return result;
}
