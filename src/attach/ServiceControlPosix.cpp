#include "ServiceControl.h"

#include <QStandardPaths>

#include <pwd.h>
#include <unistd.h>

QString processAccount()
{
    const uid_t uid = geteuid();
    if (const passwd* user = getpwuid(uid))
        return QString::fromLocal8Bit(user->pw_name);
    return QString::number(uid);
}

// The packaged unit is a user unit: only its own account reaches it without sudo.
ServiceControlFacts localServiceControlFacts(const QString& serviceAccount)
{
    ServiceControlFacts facts;
    facts.serviceAccount = serviceAccount;
    facts.mayControl = !serviceAccount.isEmpty() && serviceAccount == processAccount();
    return facts;
}

bool serviceIsInstalled()
{
    return userUnitEnabledIn(
        {QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
         QStringLiteral("/etc")});
}
