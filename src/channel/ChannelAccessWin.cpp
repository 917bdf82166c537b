/*
 * Identifies a pipe client on Windows by briefly impersonating it and reading its token. Network
 * logons are refused, and of the rest only the local system, administrators and interactive users
 * are admitted. channelShareWithGroup has nothing to do here.
 */
#include "channel/ChannelAccess.h"

#include <QLocalSocket>

#include <windows.h>

using namespace Qt::StringLiterals;

namespace {

bool isMember(HANDLE token, WELL_KNOWN_SID_TYPE type)
{
    // The buffer fits the largest SID. A failure to build the SID or to check it counts as not a
    // member.
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof sid;
    BOOL member = FALSE;
    return CreateWellKnownSid(type, nullptr, sid, &size) &&
           CheckTokenMembership(token, sid, &member) && member;
}

// The client's token as the pipe lets the server see it: impersonated for a moment.
HANDLE clientToken(HANDLE pipe)
{
    if (!ImpersonateNamedPipeClient(pipe))
        return nullptr;
    HANDLE token = nullptr;
    // With OpenAsSelf TRUE, the token is opened using the process's own security context rather
    // than the client's.
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token))
        token = nullptr;
    // Reverting on every path keeps the thread from staying in the client's identity.
    RevertToSelf();
    return token;
}

} // namespace

std::optional<QString> channelAccessRefusal(const QLocalSocket& socket)
{
    const HANDLE pipe = reinterpret_cast<HANDLE>(socket.socketDescriptor());
    const HANDLE token = clientToken(pipe);
    if (!token)
        return u"the account of the window could not be told (error %1)"_s.arg(GetLastError());
    // A logon over the network carries the network group: the channel is for this computer.
    const bool remote = isMember(token, WinNetworkSid);
    const bool admitted = isMember(token, WinLocalSystemSid) ||
                          isMember(token, WinBuiltinAdministratorsSid) ||
                          isMember(token, WinInteractiveSid);
    // The token is closed before any return, since only the two booleans are needed from here.
    CloseHandle(token);
    // The network check comes first, so a remote client is refused even when it is an
    // administrator.
    if (remote)
        return u"a window on another computer may not attach to this ZelPO service"_s;
    if (!admitted)
        return u"only the system, administrators and interactive users may attach to this "
               u"ZelPO service"_s;
    return std::nullopt;
}

std::optional<QString> channelShareWithGroup(const QString&)
{
    return std::nullopt;
}
