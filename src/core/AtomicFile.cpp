#include "AtomicFile.h"

#include "DurableReplace.h"

#include <QSaveFile>

WriteResult writeFileAtomically(const QString& path, QByteArrayView bytes)
{
    return writeFileAtomically(path, [bytes](const ByteSink& sink) { sink(bytes); });
}

WriteResult writeFileAtomically(const QString& path, const ByteSource& content)
{
#ifdef Q_OS_WIN
    // QSaveFile's replace returns before the move is on disk; this one does not.
    return replaceFileWriteThrough(path, content);
#else
    QSaveFile out(path);
    bool written = out.open(QIODevice::WriteOnly);
    content([&](QByteArrayView piece) {
        written = written && out.write(piece.data(), piece.size()) == piece.size();
    });
    if (written && out.commit()) {
        // QSaveFile syncs the new file, not the rename: until the folder is synced a power
        // cut may bring the previous file back.
        return syncDirectoryOf(path);
    }
    const QString reason =
        QStringLiteral("cannot write ") + path + QStringLiteral(": ") + out.errorString();
    out.cancelWriting();
    return WriteResult::failure(reason);
#endif
}
