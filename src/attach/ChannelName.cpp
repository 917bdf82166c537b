/*
 * Works out the channel name a window and the service share, and writes, reads and removes the
 * note in which the service records the name it listens under. On Windows the name is a fixed pipe
 * name. Elsewhere it is a socket path, in the data directory when it fits. attachChannelName()
 * prefers the note over the computed name.
 */
#include "ChannelName.h"

#include "core/AtomicFile.h"
#include "core/Directories.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

constexpr QLatin1String kSocketFile{"zelpo-service.channel"};
constexpr QLatin1String kNoteFile{"ZELPO.CHANNEL"};
// A Unix socket's path (sun_path) holds 108 bytes with its terminating zero.
constexpr qsizetype kSocketPathMax = 107;
// A note is one path; anything longer is no note of ours.
constexpr qint64 kNoteMaxBytes = 4096;

} // namespace

QString serviceChannelNameIn(const QString& dataDirectory, const QString& runtimeDirectory)
{
#ifdef Q_OS_WIN
    Q_UNUSED(dataDirectory);
    Q_UNUSED(runtimeDirectory);
    return u"ZelPO.Service.Channel"_s;
#else
    const QString beside = dataDirectory + u'/' + kSocketFile;
    // encodeName counts bytes, not characters. For example, a 90-byte data directory plus '/' and
    // the 21-byte file name makes 112 bytes, more than 107, so the runtime directory is used.
    if (!dataDirectory.isEmpty() && QFile::encodeName(beside).size() <= kSocketPathMax)
        return beside;
    // With no runtime directory the temporary directory takes its place.
    return (runtimeDirectory.isEmpty() ? QDir::tempPath() : runtimeDirectory) + u'/' + kSocketFile;
#endif
}

QString serviceChannelName()
{
    return serviceChannelNameIn(DataDirectory(),
                                QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
}

QString channelNoteFileName(const QString& dataDirectory)
{
    return dataDirectory + u'/' + kNoteFile;
}

WriteResult writeChannelNote(const QString& dataDirectory, const QString& channelName)
{
    // The newline is dropped again by the trim in notedChannelName.
    return writeFileAtomically(channelNoteFileName(dataDirectory),
                               QByteArray(channelName.toUtf8() + '\n'));
}

void removeChannelNote(const QString& dataDirectory)
{
    QFile::remove(channelNoteFileName(dataDirectory));
}

std::optional<QString> notedChannelName(const QString& dataDirectory)
{
    QFile note(channelNoteFileName(dataDirectory));
    // A note that cannot be opened or is over 4096 bytes counts as no note.
    if (!note.open(QIODevice::ReadOnly) || note.size() > kNoteMaxBytes)
        return std::nullopt;
    const QString name = QString::fromUtf8(note.readAll()).trimmed();
    // A note holding only whitespace counts as no note.
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QString attachChannelName()
{
    // The computed name is used only when no note gives one.
    return notedChannelName(DataDirectory()).value_or(serviceChannelName());
}
