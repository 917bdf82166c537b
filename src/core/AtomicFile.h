#pragma once

#include "WriteResult.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

// Takes the next piece of a file's content.
using ByteSink = std::function<void(QByteArrayView)>;
// Hands a file's whole content to the sink, in pieces of any size, in order.
using ByteSource = std::function<void(const ByteSink&)>;

// Writes the whole file beside its target, flushes it to disk and then puts it in the target's
// place, so that a crash at any moment leaves either the old or the new file, never a mix.
// Success also means the replacement is on disk: a power cut afterwards keeps the new file.
WriteResult writeFileAtomically(const QString& path, QByteArrayView bytes);

// The same for content made while it is written, so that a large file need not be held in
// memory whole. The source runs once even when the file cannot be written (its pieces then go
// nowhere), so that whatever it counts on the way is counted alike.
WriteResult writeFileAtomically(const QString& path, const ByteSource& content);
