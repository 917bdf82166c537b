// The whole road with real processes: `zelpo --service` between the office server simulator and
// the ZelMeld simulator on loopback, and windows made in this process as the program makes them
// beside a running service (an AttachedGateway and a MainWindow attached to it). The windows
// edit the service's links through the link page's own controls while the service forwards.
//
// The program has no time compression of its own: the watchdog (60 s) and the poll (10 s) run
// in real time, so the forwarding test lasts about two watchdog periods.
#include "EngineHarness.h"
#include "GridRows.h"
#include "TestFiles.h"
#include "ToolProcess.h"

#include "attach/AttachedGateway.h"
#include "attach/ChannelName.h"
#include "core/Language.h"
#include "forwarding/Gateway.h"
#include "ui/MainWindow.h"
#include "ui/StatusBar.h"
#include "ui/TrayIcon.h"
#include "ui/pages/DefinitionsGrid.h"
#include "ui/pages/LinkConfigPage.h"
#include "ui/pages/ZelTreePane.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The program always asks port 8080 of its office server; a loopback address of this test's own
// keeps it clear of anything else listening on 8080, the other programs' tests (127.0.0.2)
// included.
const QString kPoAddress = u"127.0.0.3"_s;
const char kStartedLine[] = "<Service started without a window, program started: version ";
const QString kServiceGone =
    u"The ZelPO service does not run; this window shows what it held last"_s;
// Far more than a poll period (10 s), for a sanitizer build on a busy machine.
constexpr int kForwardTimeoutMs = 40000;
constexpr int kAttachTimeoutMs = 30000;
constexpr qint64 kWatchdogPeriodMs = 60000;
// A watchdog line may come this much late and still count as on time.
constexpr qint64 kWatchdogSlackMs = 8000;

// The office server's configuration announces Bassin, which LinkDefs does not hold yet.
const QByteArray kServerConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<alarmserverconfig>
	<alarmlocations>
		<alarmlocation pcu="Pcu1" text="Kas 3"/>
		<alarmlocation pcu="Pcu1" text="Kas 4"/>
		<alarmlocation pcu="Pcu2" text="Ketelhuis"/>
		<alarmlocation pcu="Pcu3" text="Bassin"/>
	</alarmlocations>
	<alarmtypes>
		<alarmtype nr="1" text="Temp. te hoog"/>
		<alarmtype nr="2" text="Temp. te laag"/>
		<alarmtype nr="3" text="Storing ketel"/>
		<alarmtype nr="4" text="Laag waterpeil"/>
	</alarmtypes>
</alarmserverconfig>
)";

// ZelMeld's lines for Kas 3 (linked by the demo links) and for Bassin once linked to
// Ketelhuis algemeen.
const QByteArray kKas3Line = "<- [ZEL RCVALARM 02,0012,03,";
const QByteArray kBassinLine = "<- [ZEL RCVALARM 02,0030,01,T,,Pcu3 Bassin Laag waterpeil]";
// The office server announced a location without a link: ZelMeld is told of the problem.
const QByteArray kUndefinedLinksLine = "<- [ZEL RCVALARM 02,9999,9,A]";
const QByteArray kWatchdogLine = "<- [ZEL WD 09";

// One window as the program makes it beside the service: never started, attached over the
// service's channel, driven through its link page's controls.
struct ServiceWindow
{
    Gateway unstarted;
    AttachedGateway service{QStringLiteral(ZELPO_VERSION)};
    MainWindow window{unstarted};

    explicit ServiceWindow(const QString& channelName) { window.attachTo(service, channelName); }

    LinkConfigPage& page() { return *window.findChild<LinkConfigPage*>(); }
    DefinitionsGrid& grid() { return page().sgMain(); }
    QString trayText() { return window.findChild<TrayIcon*>(u"TrayX1"_s)->toolTip(); }
    int rowOf(const QString& location) { return gridRowOf(grid(), location); }
    QString zelAlarmOf(const QString& location) { return gridZelAlarmOf(grid(), location); }
    // The operator's way: the ZEL alarm clicked in the tree, the row selected, Assign pressed.
    bool assign(const QString& zelLocation, const QString& zelAlarm, const QString& location)
    {
        ZelTreePane& pane = page().zelTree();
        QTreeWidgetItem* alarm =
            child(child(pane.tvZelLoc().topLevelItem(0), zelLocation), zelAlarm);
        const int row = rowOf(location);
        if (!alarm || row < 0)
            return false;
        pane.tvZelLoc().setCurrentItem(alarm);
        pane.tvZelLocClick();
        grid().selectRow(row);
        page().findChild<QToolButton*>(u"tbConnect"_s)->click();
        return true;
    }
    // Closed as the operator closes it, answering the question with yes.
    bool close()
    {
        QSignalSpy terminate(&window, &MainWindow::terminateRequested);
        window.setExitConfirmation([] { return true; });
        window.FormClose();
        return terminate.size() == 1;
    }

private:
    static QTreeWidgetItem* child(QTreeWidgetItem* parent, const QString& text)
    {
        if (!parent)
            return nullptr;
        parent->setExpanded(true); // a location makes its alarm nodes when opened
        for (int i = 0; i < parent->childCount(); ++i) {
            if (parent->child(i)->text(0) == text)
                return parent->child(i);
        }
        return nullptr;
    }
};

// The time stamps of the simulator's printed lines that contain what.
QList<QDateTime> stampsOf(const QByteArray& output, const QByteArray& what)
{
    QList<QDateTime> stamps;
    for (const QByteArray& line : output.split('\n')) {
        if (line.contains(what))
            stamps.append(QDateTime::fromString(QString::fromLatin1(line.left(23)),
                                                u"yyyy-MM-dd hh:mm:ss.zzz"_s));
    }
    return stamps;
}

} // namespace

class TstServiceEndToEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void windowsEditWhileTheServiceForwards();
    void windowFollowsAServiceRestart();

private:
    QString path(const char* relative) const { return m_root->filePath(QLatin1String(relative)); }
    QByteArray log() const { return readFile(path("zel/data/ZELPO.LOG")); }
    // False when port 8080 of the office server's address is taken here.
    [[nodiscard]] bool startOfficeServer();
    [[nodiscard]] bool startZelMeld();
    QProcess* startService();
    [[nodiscard]] bool writeOfficeAlarms();
    // The office flips Kas 3's alarm each time ZelMeld received a line for it: a change for
    // every poll, as long as the service forwards.
    void readZelMeld();
    qsizetype kas3Lines() const { return m_zelOutput.count(kKas3Line); }
    std::unique_ptr<ServiceWindow> attachedWindow();
    void checkWatchdogsOnTime();

    std::unique_ptr<QTemporaryDir> m_root;
    QList<QProcess*> m_processes;
    QProcess* m_zel = nullptr;
    QByteArray m_zelOutput;
    bool m_kas3Active = true;
    int m_kas3Start = 0;
    bool m_bassinActive = false;
};

void TstServiceEndToEnd::initTestCase()
{
    FillLanguageTable(u"ENG"_s);
}

void TstServiceEndToEnd::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QDir root(m_root->path());
    for (const char* dir : {"bin", "zel/data", "zel/PoData", "po", "runtime", "window"})
        QVERIFY(root.mkpath(QLatin1String(dir)));
    QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(QFile::copy(QStringLiteral(ZELPO_BINARY), path(kProgramCopy)));
    QVERIFY(writeFile(path("bin/PO.ini"),
                      "[Application]\ndatapath=" + path("zel/data").toUtf8() + "\n"));
    for (const char* name : {"LinkDefs.xml", "ZelDefs.xml"})
        QVERIFY(QFile::copy(QStringLiteral(ZELPO_DEMO "/PoData/") + QLatin1String(name),
                            path("zel/PoData/") + QLatin1String(name)));
    QVERIFY(writeFile(path("po/alarmserverconfig.xml"), kServerConfig));
    m_zelOutput.clear();
    m_kas3Active = true;
    m_kas3Start = 0;
    m_bassinActive = false;
    QVERIFY(writeOfficeAlarms());
    // The windows of this process keep their own files apart from the service's.
    qputenv("XDG_RUNTIME_DIR", path("runtime").toUtf8());
    qputenv("XDG_DATA_HOME", path("window").toUtf8());
}

void TstServiceEndToEnd::cleanup()
{
    for (QProcess* p : std::as_const(m_processes)) {
        p->disconnect(this);
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
        delete p;
    }
    m_processes.clear();
    m_zel = nullptr;
}

bool TstServiceEndToEnd::writeOfficeAlarms()
{
    QByteArray alarms = "<active-alarms>";
    if (m_kas3Active)
        // A new start each time: every appearance is a new alarm, not the one that returned.
        alarms += "<alarm pcu=\"Pcu1\" location=\"Kas 3\" nr=\"1\" text=\"Temp. te hoog\" "
                  "start=\"20261209T08" +
                  QByteArray::number(m_kas3Start).rightJustified(2, '0') + "00\"/>";
    if (m_bassinActive)
        alarms += "<alarm pcu=\"Pcu3\" location=\"Bassin\" nr=\"4\" text=\"Laag waterpeil\" "
                  "start=\"20261209T090000\"/>";
    alarms += "</active-alarms>";
    // Replaced whole, so that the simulator never serves a half-written answer.
    QSaveFile file(path("po/alarmserver.xml"));
    return file.open(QIODevice::WriteOnly) && file.write(alarms) == alarms.size() && file.commit();
}

void TstServiceEndToEnd::readZelMeld()
{
    const qsizetype before = kas3Lines();
    m_zelOutput += m_zel->readAllStandardOutput();
    if (kas3Lines() == before)
        return;
    m_kas3Active = !m_kas3Active;
    m_kas3Start = (m_kas3Start + 1) % 60;
    if (!writeOfficeAlarms())
        qWarning("the office alarms could not be written");
}

bool TstServiceEndToEnd::startOfficeServer()
{
    QProcess* po =
        startTool(m_processes, QStringLiteral(PO_SIM_BINARY),
                  {u"--dir"_s, path("po"), u"--address"_s, kPoAddress, u"--port"_s, u"8080"_s});
    return listeningPort(po) == 8080;
}

bool TstServiceEndToEnd::startZelMeld()
{
    m_zel = startTool(m_processes, QStringLiteral(ZELMELD_SIM_BINARY), {u"--port"_s, u"0"_s});
    const quint16 zelPort = listeningPort(m_zel);
    connect(m_zel, &QProcess::readyReadStandardOutput, this, &TstServiceEndToEnd::readZelMeld);
    return zelPort != 0 &&
           writeFile(path("zel/data/ZelLocal.INI"),
                     "[IP]\naddress=127.0.0.1\nOIPort=" + QByteArray::number(zelPort) +
                         "\n[PO]\naddress=" + kPoAddress.toUtf8() + "\n");
}

// The copied program as a service manager runs it: no display, its own runtime and data home.
QProcess* TstServiceEndToEnd::startService()
{
    const qsizetype started = log().count(kStartedLine);
    auto* service = new QProcess;
    m_processes.append(service);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "NOTIFY_SOCKET",
                             "WATCHDOG_USEC", "WATCHDOG_PID"})
        env.remove(QLatin1String(name));
    env.insert(u"XDG_RUNTIME_DIR"_s, path("runtime"));
    env.insert(u"XDG_DATA_HOME"_s, path("xdg"));
    service->setProcessEnvironment(env);
    service->start(path(kProgramCopy), {u"--service"_s});
    if (!service->waitForStarted(10000) ||
        !QTest::qWaitFor([&] { return log().count(kStartedLine) > started; }, 30000))
        qWarning("the service did not start: %s", service->readAllStandardError().constData());
    return service;
}

std::unique_ptr<ServiceWindow> TstServiceEndToEnd::attachedWindow()
{
    // Found as a window of any account finds it: through the note in the data directory, which
    // the service writes once it listens, a little after it logged its start.
    std::optional<QString> channel;
    if (!QTest::qWaitFor([&] { return (channel = notedChannelName(path("zel/data"))).has_value(); },
                         kAttachTimeoutMs))
        return nullptr;
    auto window = std::make_unique<ServiceWindow>(*channel);
    QSignalSpy attached(&window->service, &AttachedGateway::attached);
    if (!window->service.isAttached() && !attached.wait(kAttachTimeoutMs))
        return nullptr;
    return window;
}

// From the ZelMeld connection on, each watchdog line came one period after the one before it
// (the first: at most one period after the connection), and the link never broke.
void TstServiceEndToEnd::checkWatchdogsOnTime()
{
    QVERIFY2(!m_zelOutput.contains("connection 2 "), m_zelOutput.constData());
    const QList<QDateTime> connected = stampsOf(m_zelOutput, "connection 1 from");
    const QList<QDateTime> watchdogs = stampsOf(m_zelOutput, kWatchdogLine);
    QCOMPARE(connected.size(), 1);
    QVERIFY2(watchdogs.size() >= 2, m_zelOutput.constData());
    QDateTime previous = connected.first();
    for (const QDateTime& watchdog : watchdogs) {
        QVERIFY(watchdog.isValid());
        const qint64 gapMs = previous.msecsTo(watchdog);
        QVERIFY2(gapMs <= kWatchdogPeriodMs + kWatchdogSlackMs,
                 qPrintable(u"%1 ms between watchdog lines"_s.arg(gapMs)));
        if (previous != connected.first())
            QVERIFY2(gapMs >= kWatchdogPeriodMs - 1000,
                     qPrintable(u"%1 ms between watchdog lines"_s.arg(gapMs)));
        previous = watchdog;
    }
}

void TstServiceEndToEnd::windowsEditWhileTheServiceForwards()
{
    if (!startOfficeServer())
        QSKIP("port 8080 on 127.0.0.3 is not free here");
    QVERIFY(startZelMeld());
    QProcess* service = startService();
    QTRY_VERIFY_WITH_TIMEOUT(kas3Lines() >= 2, 2 * kForwardTimeoutMs);

    // A window attaches and fetches the office's definitions: Bassin shows, not linked.
    auto first = attachedWindow();
    QVERIFY(first);
    QCOMPARE(first->rowOf(u"Bassin"_s), -1);
    first->page().findChild<QToolButton*>(u"tbRefresh"_s)->click();
    QTRY_VERIFY_WITH_TIMEOUT(first->rowOf(u"Bassin"_s) >= 0, kForwardTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(first->window.statusBar().unlinkedText(), unlinkedCountText(1),
                              kForwardTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_zelOutput.contains(kUndefinedLinksLine), kForwardTimeoutMs);

    // It links Bassin; the service writes the link and forwards Bassin's alarm at its next poll.
    QVERIFY(first->assign(u"Ketelhuis (30)"_s, u"Ketelhuis algemeen (1)"_s, u"Bassin"_s));
    QCOMPARE(first->zelAlarmOf(u"Bassin"_s), u"0030 - 01"_s);
    QTRY_COMPARE_WITH_TIMEOUT(xmlAttribute(readFile(path("zel/PoData/LinkDefs.xml")),
                                           "//PO_loc[@text='Bassin']", "zel_alarm"),
                              u"0030 - 01"_s, kForwardTimeoutMs);
    QCOMPARE(first->window.statusBar().currentMessage(), QString());
    m_bassinActive = true;
    QVERIFY(writeOfficeAlarms());
    QTRY_VERIFY2_WITH_TIMEOUT(m_zelOutput.contains(kBassinLine), m_zelOutput.constData(),
                              kForwardTimeoutMs);

    // A second window shows the link as the service holds it.
    auto second = attachedWindow();
    QVERIFY(second);
    QCOMPARE(second->zelAlarmOf(u"Bassin"_s), u"0030 - 01"_s);
    QCOMPARE(second->window.statusBar().unlinkedText(), unlinkedCountText(0));

    // Both close; the service goes on forwarding without them.
    QVERIFY(first->close());
    QVERIFY(second->close());
    first.reset();
    second.reset();
    QTRY_VERIFY_WITH_TIMEOUT(log().contains("Channel: client 1 disconnected") &&
                                 log().contains("Channel: client 2 disconnected"),
                             kAttachTimeoutMs);
    const qsizetype forwarded = kas3Lines();
    QTRY_VERIFY_WITH_TIMEOUT(kas3Lines() > forwarded, kForwardTimeoutMs);
    QCOMPARE(service->state(), QProcess::Running);

    // Watchdogs came on time through all of it, and one more after it.
    const qsizetype watchdogs = m_zelOutput.count(kWatchdogLine);
    QTRY_VERIFY_WITH_TIMEOUT(m_zelOutput.count(kWatchdogLine) > qMax(watchdogs, qsizetype(1)),
                             kWatchdogPeriodMs + kForwardTimeoutMs);
    checkWatchdogsOnTime();

    // The windows' visits left nothing that keeps the service from ending in order.
    service->terminate();
    QVERIFY(service->waitForFinished(15000));
    QCOMPARE(service->exitStatus(), QProcess::NormalExit);
    QCOMPARE(service->exitCode(), 0);
}

void TstServiceEndToEnd::windowFollowsAServiceRestart()
{
    if (!startOfficeServer())
        QSKIP("port 8080 on 127.0.0.3 is not free here");
    QVERIFY(startZelMeld());
    QProcess* service = startService();
    auto window = attachedWindow();
    QVERIFY(window);
    QCOMPARE(window->zelAlarmOf(u"Kas 4"_s), u"0012 - 04"_s);
    QVERIFY(window->window.statusBar().panelText() != kServiceGone);

    service->terminate(); // SIGTERM, as the service manager stops it
    QVERIFY(service->waitForFinished(15000));
    QCOMPARE(service->exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(window->window.statusBar().panelText(), kServiceGone,
                              kAttachTimeoutMs);
    QVERIFY2(window->trayText().contains(kServiceGone), qPrintable(window->trayText()));

    // Meanwhile Kas 4 is linked elsewhere on disk; the service comes back with it.
    QByteArray links = readFile(path("zel/PoData/LinkDefs.xml"));
    QVERIFY(links.contains("zel_alarm=\"0012 - 04\""));
    links.replace("zel_alarm=\"0012 - 04\"", "zel_alarm=\"0030 - 02\"");
    QVERIFY(writeFile(path("zel/PoData/LinkDefs.xml"), links));
    startService();

    QTRY_COMPARE_WITH_TIMEOUT(window->zelAlarmOf(u"Kas 4"_s), u"0030 - 02"_s,
                              3 * MainWindow::kReattachIntervalMs + kAttachTimeoutMs);
    QVERIFY(window->service.isAttached());
    QTRY_VERIFY_WITH_TIMEOUT(window->window.statusBar().panelText() != kServiceGone,
                             kAttachTimeoutMs);
    QVERIFY(!window->trayText().contains(kServiceGone));
}

QTEST_MAIN(TstServiceEndToEnd)
#include "tst_serviceendtoend.moc"
