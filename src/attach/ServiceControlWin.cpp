#include "ServiceControl.h"

#include <QCoreApplication>
#include <QDir>

#include <windows.h>

QString processAccount()
{
    return qEnvironmentVariable("USERNAME");
}

namespace {

// Asks for exactly the rights a restart needs; the manager refuses an account without them.
bool managerLetsControl()
{
    const SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (manager == nullptr)
        return false;
    const SC_HANDLE service =
        OpenServiceW(manager, L"ZelPO", SERVICE_START | SERVICE_STOP | SERVICE_QUERY_STATUS);
    if (service != nullptr)
        CloseServiceHandle(service);
    CloseServiceHandle(manager);
    return service != nullptr;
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
