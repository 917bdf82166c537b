#include "ServiceControl.h"

#include <QCoreApplication>
#include <QDir>

#include <windows.h>

QString processAccount()
{
    return qEnvironmentVariable("USERNAME");
}

namespace {

// Whether the manager lets this account open the service with these rights: a service that is
// not installed opens for nobody.
bool managerOpens(DWORD rights)
{
    const SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (manager == nullptr)
        return false;
    const SC_HANDLE service = OpenServiceW(manager, L"ZelPO", rights);
    if (service != nullptr)
        CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return service != nullptr;
}

// Exactly the rights a restart needs; the manager refuses an account without them.
bool managerLetsControl()
{
    return managerOpens(SERVICE_START | SERVICE_STOP | SERVICE_QUERY_STATUS);
}

} // namespace

ServiceControlFacts localServiceControlFacts(const QString& serviceAccount)
{
    ServiceControlFacts facts;
    facts.windows = true;
    facts.serviceAccount = serviceAccount;
    facts.mayControl = managerLetsControl();
    facts.program = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    return facts;
}

// Every interactive user may query a service's status.
bool serviceIsInstalled()
{
    return managerOpens(SERVICE_QUERY_STATUS);
}
