#pragma once

#include "channel/ChannelMessage.h"
#include "store/ZelDefsExchange.h"

#include <QCborMap>
#include <QString>

#include <optional>

// An attached window's import of an exchange file: the window reads the file and sends its bytes,
// the service merges them into its catalogue as its own import does and answers with the result.
inline constexpr QLatin1String kAttachImport{"import"};

// The chosen file, read and packed for the request.
struct ImportUpload
{
    // Of reading the file (not found, unreadable, too large); Imported when it may go.
    ZelImportResult read;
    // The packed file does not fit one frame of the channel; the request is not sent.
    bool exceedsFrame = false;
    // The request's body, when it may be sent.
    QCborMap body;
};

// Reads the file at path with the import's own checks and packs it; the file's bytes go
// compressed, as documents do.
ImportUpload packImportFile(const QString& path);
// Packs a file's bytes already read; nothing when they do not fit one frame packed.
std::optional<QCborMap> packImportBytes(const QString& fileName, const QByteArray& bytes);

// The file as the service receives it.
struct ImportRequest
{
    // The name the window chose, for the service's log.
    QString fileName;
    // Of unpacking: TooLarge when the file holds more than an import reads, not unpacked.
    ZelImportResult unpacked;
    QByteArray fileBytes;
};

// Nothing when the body holds no bytes or they do not unpack.
std::optional<ImportRequest> importRequestOf(const ChannelMessage& message);

// The service's answer: the import's outcome, the catalogue's version and whether it was saved.
ChannelMessage importAnswer(const ZelImportResult& result, quint64 version, bool saved);
// The outcome the answer carries; an outcome this window does not know reads as a refusal
// of the file.
ZelImportResult importResultOf(const ChannelMessage& answer);
