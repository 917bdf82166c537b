#pragma once

#include "core/WriteResult.h"

#include <QString>

#include <optional>

// Where the service listens for windows, the same on both sides. Linux: a socket in the data
// directory, which every account that forwards for it shares (through its datapath), when the
// path fits a socket address; else in the runtime directory (the one the instance guard uses,
// so a window of the service's account finds it). Windows: a fixed pipe name, since the
// service runs in another session than the window.
QString serviceChannelName();
QString serviceChannelNameIn(const QString& dataDirectory, const QString& runtimeDirectory);

// The service notes where it listens in a small file beside the data directory's lock, so that
// a window of another account, whose runtime directory is another, finds it there. The note is
// there only while a service listens.
QString channelNoteFileName(const QString& dataDirectory);
WriteResult writeChannelNote(const QString& dataDirectory, const QString& channelName);
// A note left by a service that ended without removing it (a process that forwards for the data
// directory now removes it, since no service listens).
void removeChannelNote(const QString& dataDirectory);
// The name the note holds; nothing without a note.
std::optional<QString> notedChannelName(const QString& dataDirectory);

// Where a window looks for the service: the note first, then where the service would listen.
QString attachChannelName();
