#pragma once

#include <QString>

#include <optional>

class QLocalSocket;

// The name of the group whose members may attach to a service of another account that shares
// its data directory (made by the Debian package).
inline constexpr QLatin1String kChannelGroup{"zelpo"};

// Who may attach, checked when a client says hello (a Windows pipe client can be identified
// only once it has written). Nothing when the client may attach, else the refusal's text.
//
// Linux: the service's own account, root, and members of the group above.
// Windows: the local system, administrators and interactive users; a client logged on over
// the network is refused.
std::optional<QString> channelAccessRefusal(const QLocalSocket& socket);

// Lets the members of the group above reach the socket at path when the group exists (the
// socket's mode admits the group); nothing to do on Windows. An error text when it exists but
// the socket could not be given to it.
std::optional<QString> channelShareWithGroup(const QString& path);
