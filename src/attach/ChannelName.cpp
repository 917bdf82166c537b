#include "ChannelName.h"

#include <QDir>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

QString serviceChannelName()
{
#ifdef Q_OS_WIN
    return u"ZelPO.Service.Channel"_s;
#else
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return (dir.isEmpty() ? QDir::tempPath() : dir) + u"/zelpo-service.channel"_s;
#endif
}
