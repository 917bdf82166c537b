#include "ProgramModes.h"
#include "Version.h"
#include "ZelApplication.h"

#include "attach/AttachedGateway.h"
#include "attach/ChannelName.h"
#include "attach/ServiceControl.h"
#include "core/DataDirectoryLock.h"
#include "core/Directories.h"
#include "core/Language.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "core/ShutdownSignals.h"
#include "core/SingleInstance.h"
#include "ui/MainWindow.h"
#include "ui/ShowRequestClient.h"
#include "ui/ShowRequestServer.h"

#include <QDir>
#include <QMessageBox>

#include <cstdio>
#include <cstring>

namespace {

// Without a display Qt would abort the program; say what to do instead.
bool displayMissing(int argc, char** argv)
{
#ifdef Q_OS_UNIX
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0)
            return false;
    }
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
           qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return false;
#endif
}

// The window's own texts follow the language of its settings; it runs nothing else of them.
void fillWindowLanguage()
{
    Settings startup;
    for (const QString& problem : loadStartupValues(settingsFileName(), startup))
        std::fprintf(stderr, "zelpo: %s\n", qUtf8Printable(problem));
    FillLanguageTable(startup.language);
}

// Beside the running service the window is a view of it: it attaches over the service's channel,
// never opens the documents and never forwards; closing it ends the view only.
int showAttachedWindow(const QString& channelName)
{
    ZelApplication::setQuitOnLastWindowClosed(false);
    Log::instance(); // lives on the GUI thread
    fillWindowLanguage();
    Gateway unstarted; // the service's settings are not this window's to run on
    AttachedGateway service(QStringLiteral(ZELPO_VERSION_STRING));
    MainWindow window(unstarted);
    QObject::connect(&window, &MainWindow::terminateRequested, qApp,
                     [] { ZelApplication::exit(0); });
    installShutdownSignals(&window, [] { ZelApplication::exit(0); });
    // An upgrade asks every copy to close (zelpo --stop), the views of the service too.
    acceptStopRequestsByName();
    window.attachTo(service, channelName);
    window.showMinimized();
    return ZelApplication::exec();
}

int runAttachedWindow(int argc, char** argv)
{
    if (displayMissing(argc, argv)) {
        std::fprintf(stderr, "zelpo: ZelPO runs as a service on this computer and forwards the "
                             "alarms; there is no display to show its window on.\n");
        return 0;
    }
    ZelApplication app(argc, argv);
    ZelApplication::setApplicationName(QStringLiteral("Zel - Priva Office"));
    return showAttachedWindow(attachChannelName());
}

// A copy of another account (or another runtime directory) forwards for the same data directory:
// a second forwarder would mark handled what the operator links here.
int refuseBesideForwarder(const DataDirectoryLock& lock)
{
    const QString text =
        QStringLiteral("Another ZelPO (%1) forwards the alarms of the data directory %2. Only one "
                       "copy may forward for a data directory; this one does not start.")
            .arg(lock.holder(), QDir::toNativeSeparators(DataDirectory()));
    std::fprintf(stderr, "zelpo: %s\n", qUtf8Printable(text));
    QMessageBox::information(nullptr, QStringLiteral("Zel - Priva Office"), text);
    return 0;
}

// The operator who starts the program again is looking for the hidden window: ask the
// running one to show itself, then end as silently as before.
int askRunningWindow(int argc, char** argv)
{
    constexpr int requestTimeoutMs = 1000;
    const QCoreApplication app(argc, argv); // the local socket needs one
    const WriteResult sent =
        sendShowRequest(SingleInstance::localServerName(kSingleInstanceName), requestTimeoutMs);
    if (!sent)
        std::fprintf(stderr,
                     "zelpo: another instance runs; it could not be asked to show its "
                     "window: %s\n",
                     qUtf8Printable(sent.reason()));
    return 0;
}

// Listening is a convenience: without it the program still runs, as before.
void listenForSecondStarts(ShowRequestServer& server, const SingleInstance& guard)
{
    const WriteResult listening =
        server.listen(SingleInstance::localServerName(kSingleInstanceName), guard.holdsGuard());
    if (!listening)
        LogMessage(QStringLiteral("A second start cannot show this window: ") + listening.reason());
}

} // namespace

int runWindow(int argc, char** argv)
{
    // The service is the chosen forwarder even while it is stopped: a window that forwarded now
    // would keep it from starting. The window waits for the service, offers to start it and
    // attaches. It never touches the guard then: taking it even for a moment would make a
    // service that starts in that moment (both at log-on) refuse to run.
    if (serviceIsInstalled())
        return runAttachedWindow(argc, argv);
    // A second copy would send every alarm twice: leave at once and silently, unless the
    // other copy is the service, which this window then shows.
    const SingleInstance guard(kSingleInstanceName);
    if (guard.anotherInstanceRuns()) {
        const SingleInstance service(kServiceGuardName);
        return service.anotherInstanceRuns() ? runAttachedWindow(argc, argv)
                                             : askRunningWindow(argc, argv);
    }
    if (displayMissing(argc, argv)) {
        std::fprintf(stderr, "zelpo: no display to show the window on. Without a desktop, run the "
                             "gateway window-less: zelpo --service (Ctrl+C ends it).\n");
        return 1;
    }

    ZelApplication app(argc, argv);
    ZelApplication::setApplicationName(QStringLiteral("Zel - Priva Office"));
    ZelApplication::setQuitOnLastWindowClosed(false);
    Log::instance(); // lives on the GUI thread
    const DataDirectoryLock dataLock(DataDirectory());
    if (dataLock.heldByAnother()) {
        // The service of another account (or runtime directory) forwards: show it.
        if (const std::optional<QString> channel = notedChannelName(DataDirectory()))
            return showAttachedWindow(*channel);
        return refuseBesideForwarder(dataLock);
    }
    // This window forwards: no service listens for the data directory.
    if (dataLock.holds())
        removeChannelNote(DataDirectory());
    if (!dataLock.problem().isEmpty())
        std::fprintf(stderr, "zelpo: %s\n", qUtf8Printable(dataLock.problem()));

    // The gateway outlives the window that shows it.
    Gateway gateway;
    MainWindow window(gateway);
    // exit(), not quit(): quit() would ask the window to close, and closing
    // the window asks the operator again.
    QObject::connect(&window, &MainWindow::terminateRequested, &app, [] {
        markShutdownFinished();
        ZelApplication::exit(0);
    });
    installShutdownSignals(&window, [&window] {
        if (!window.ClosingRequested())
            window.startShutdown();
    });
    acceptStopRequestsByName();
    try {
        window.FormCreate();
    } catch (...) {
        app.handleCurrentException();
    }
    ShowRequestServer showRequests;
    QObject::connect(&showRequests, &ShowRequestServer::showRequested, &window,
                     &MainWindow::bringToFront);
    listenForSecondStarts(showRequests, guard);
    window.showMinimized();
    return ZelApplication::exec();
}
