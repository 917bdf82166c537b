/*
 * Decides on POSIX systems who may attach, going by the peer's user id taken from the socket. The
 * service's own effective account and root are admitted, and so is any member of the channel
 * group. It also hands the socket file to that group, so its group bits admit the members.
 */
#include "channel/ChannelAccess.h"

#include <QFile>
#include <QLocalSocket>

#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

std::optional<uid_t> peerUid(const QLocalSocket& socket)
{
    // A socket with no descriptor (-1) has no peer to identify, so it is refused.
    const int fd = int(socket.socketDescriptor());
    if (fd < 0)
        return std::nullopt;
#ifdef SO_PEERCRED
    // SO_PEERCRED where the platform defines it; otherwise getpeereid gives the same uid.
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return std::nullopt;
    return credentials.uid;
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (getpeereid(fd, &uid, &gid) != 0)
        return std::nullopt;
    return uid;
#endif
}

std::optional<gid_t> channelGroupId()
{
    const group* entry = getgrnam(kChannelGroup.data());
    if (!entry)
        return std::nullopt;
    return entry->gr_gid;
}

bool userInGroup(uid_t uid, gid_t wanted)
{
    const passwd* user = getpwuid(uid);
    if (!user)
        return false;
    const QByteArray name(user->pw_name);
    // The first try has 32 slots. When the user is in more groups, getgrouplist returns -1 and
    // sets count to the number needed, so the second try fits.
    int count = 32;
    std::vector<gid_t> groups(std::size_t(count), 0);
    if (getgrouplist(name.constData(), user->pw_gid, groups.data(), &count) < 0) {
        // The list told how many it needs.
        groups.resize(std::size_t(count));
        if (getgrouplist(name.constData(), user->pw_gid, groups.data(), &count) < 0)
            return false;
    }
    // count now holds the number of groups written; trimming drops the zero padding, so a spare
    // slot cannot match a wanted gid 0.
    groups.resize(std::size_t(count));
    for (const gid_t id : groups) {
        if (id == wanted)
            return true;
    }
    return false;
}

QString userName(uid_t uid)
{
    if (const passwd* user = getpwuid(uid))
        return QString::fromLocal8Bit(user->pw_name);
    return u"uid %1"_s.arg(uid);
}

} // namespace

std::optional<QString> channelAccessRefusal(const QLocalSocket& socket)
{
    const std::optional<uid_t> uid = peerUid(socket);
    if (!uid)
        return u"the account of the window could not be told"_s;
    // Root is admitted whether or not it is in the group.
    if (*uid == geteuid() || *uid == 0)
        return std::nullopt;
    if (const std::optional<gid_t> group = channelGroupId(); group && userInGroup(*uid, *group))
        return std::nullopt;
    return u"%1 may not attach to this ZelPO service: only its own account (%2) and the members "
           u"of the group %3 may"_s.arg(userName(*uid), userName(geteuid()), kChannelGroup);
}

std::optional<QString> channelShareWithGroup(const QString& path)
{
    const std::optional<gid_t> group = channelGroupId();
    if (!group)
        return std::nullopt;
    const QByteArray file = QFile::encodeName(path);
    // An account outside the group cannot hand the socket to it; then only it may attach.
    if (chown(file.constData(), uid_t(-1), *group) != 0 && errno != EPERM)
        return u"cannot give %1 to the group %2: %3"_s.arg(path, kChannelGroup,
                                                           QString::fromLocal8Bit(strerror(errno)));
    return std::nullopt;
}
