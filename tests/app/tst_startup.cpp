// Starts the real program the way an operator's workstation does: a copy of
// the binary in its own folder with a PO.ini beside it.
#include "TestFiles.h"
#include "ToolProcess.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Counts the non-overlapping occurrences of needle and narrows the count to int. The tests count
// "program started", which each instance that comes up writes once to the shared log.
int countOf(const QByteArray& haystack, const char* needle)
{
    return int(haystack.count(needle));
}

} // namespace

class TstStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void firstStartWritesLogSettingsAndPoData();
    void secondInstanceExitsSilently();
    void killedInstanceDoesNotBlockNextStart();
    void sigtermClosesInOrder();
    void secondStartBringsTheWindowToTheFront_data();
    void secondStartBringsTheWindowToTheFront();
    void defaultDataDirectoryIsCreated();

private:
    QProcess* start();
    // The log lies in site/data, the folder that PO.ini's datapath names, so finding it there
    // shows that the program read PO.ini.
    QString logPath() const { return m_root->filePath(QStringLiteral("site/data/ZELPO.LOG")); }
    void waitForStarts(int starts);

    // A new temporary root is made for each test in init, and the previous one is deleted. Each
    // test therefore starts with an empty log, settings file and runtime folder.
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_binary;
    // Holds every process start() made, including those that have already exited. cleanup kills
    // and deletes them all.
    QList<QProcess*> m_processes;
};

void TstStartup::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QDir root(m_root->path());
    QVERIFY(root.mkpath(QStringLiteral("bin")));
    QVERIFY(root.mkpath(QStringLiteral("site/data")));
    QVERIFY(root.mkpath(QStringLiteral("run")));
    // The runtime folder is made owner-only, the mode Qt expects of XDG_RUNTIME_DIR. The program's
    // local socket names are created under it.
    QFile::setPermissions(root.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_binary = root.filePath(QLatin1String(kProgramCopy));
    QVERIFY(QFile::copy(QStringLiteral(ZELPO_BINARY), m_binary));
    // PO.ini uses CRLF line endings, and its datapath is the absolute path of site/data under the
    // root.
    QVERIFY(writeFile(root.filePath(QStringLiteral("bin/PO.ini")),
                      "[Application]\r\ndatapath=" +
                          root.filePath(QStringLiteral("site/data")).toUtf8() + "\r\n"));
}

void TstStartup::cleanup()
{
    for (QProcess* p : std::as_const(m_processes)) {
        // An instance left running would keep the log and the socket names in use, so each one is
        // killed and given up to 5 s to end before it is deleted.
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
        delete p;
    }
    m_processes.clear();
}

QProcess* TstStartup::start()
{
    auto* process = new QProcess;
    m_processes.append(process);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the GUI program run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The runtime folder is redirected so the program's socket names fall under the test root, as
    // the name at run/ZELPO_ACTIVE_SEMAPHORE.show shows.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root->filePath(QStringLiteral("run")));
    // XDG_DATA_HOME points at root/xdg, which defaultDataDirectoryIsCreated uses as the fallback
    // location.
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_root->filePath(QStringLiteral("xdg")));
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(m_binary, {});
    // A failed start only warns; the caller then fails on its own wait for the log.
    if (!process->waitForStarted(10000))
        qWarning("could not start %s", qPrintable(m_binary));
    return process;
}

void TstStartup::waitForStarts(int starts)
{
    // Polls the log for up to 30 s until it holds exactly `starts` start lines. A count that
    // overshoots also fails.
    QTRY_COMPARE_WITH_TIMEOUT(countOf(readFile(logPath()), "program started"), starts, 30000);
}

void TstStartup::firstStartWritesLogSettingsAndPoData()
{
    QProcess* first = start();
    waitForStarts(1);

    const QByteArray log = readFile(logPath());
    // The first log line must start with two bracketed fields followed by the start message, a
    // three-part version and CRLF, for example "<a><b><Main form created, program started: version
    // 1.2.3>\r\n".
    static const QRegularExpression firstLine(
        QStringLiteral("^<[^<>]+><[^<>]+><Main form created, program started: version "
                       "\\d+\\.\\d+\\.\\d+>\r\n"));
    QVERIFY2(firstLine.match(QString::fromUtf8(log)).hasMatch(), log.constData());

    // The settings are written key by key after the start is logged: wait for the last one.
    const QString iniPath = m_root->filePath(QStringLiteral("site/data/ZelLocal.INI"));
    QTRY_VERIFY2_WITH_TIMEOUT(readFile(iniPath).contains("[PO]") &&
                                  readFile(iniPath).contains("Trace=0"),
                              readFile(iniPath).constData(), 10000);
    // PoData is created under site, the parent of the configured data folder.
    QTRY_VERIFY(QDir(m_root->filePath(QStringLiteral("site/PoData"))).exists());
    QCOMPARE(first->state(), QProcess::Running);
}

void TstStartup::secondInstanceExitsSilently()
{
    start();
    waitForStarts(1);

    QProcess* second = start();
    QVERIFY(second->waitForFinished(15000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    // The count staying at 1 shows that the second instance never logged a start of its own.
    QCOMPARE(countOf(readFile(logPath()), "program started"), 1);
}

void TstStartup::killedInstanceDoesNotBlockNextStart()
{
    QProcess* first = start();
    waitForStarts(1);
    // kill() gives the instance no chance to close or release its names. The next start must come
    // up anyway and bring the count to 2.
    first->kill();
    QVERIFY(first->waitForFinished(10000));

    QProcess* next = start();
    waitForStarts(2);
    QCOMPARE(next->state(), QProcess::Running);
}

void TstStartup::sigtermClosesInOrder()
{
    QProcess* process = start();
    waitForStarts(1);
    // On Unix, terminate() sends SIGTERM. A normal exit with code 0 shows that the program handled
    // the signal and closed itself.
    process->terminate();
    QVERIFY(process->waitForFinished(15000));
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);

    const QByteArray log = readFile(logPath());
    const qsizetype closing = log.indexOf("<Start closing application>");
    // The log begins with the start line, so the closing line can never be at index 0; a result
    // greater than 0 means it was found.
    QVERIFY2(closing > 0, log.constData());
    QVERIFY2(log.indexOf("<Close main statemachine>") > closing, log.constData());
    // The settings were saved: every key of the settings pages is there.
    const QByteArray ini = readFile(m_root->filePath(QStringLiteral("site/data/ZelLocal.INI")));
    // OIPort=8132, language=ENG and the other values are what a default save writes, because this
    // root's settings file is new.
    for (const char* key :
         {"address=", "OIPort=8132", "language=ENG", "sendpcu=1", "filterpunct=0", "WDid=1"})
        QVERIFY2(ini.contains(key), key);
}

void TstStartup::secondStartBringsTheWindowToTheFront_data()
{
    QTest::addColumn<bool>("afterKill"); // a killed instance left its names behind
    QTest::newRow("first start") << false;
    QTest::newRow("start after a killed instance") << true;
}

void TstStartup::secondStartBringsTheWindowToTheFront()
{
    QFETCH(bool, afterKill);
    int starts = 1;
    if (afterKill) {
        QProcess* killed = start();
        // The post-increment makes this wait for 1 start and leaves starts at 2, so the instance
        // below must then produce the second start line.
        waitForStarts(starts++);
        killed->kill();
        QVERIFY(killed->waitForFinished(10000));
    }
    QProcess* first = start();
    waitForStarts(starts);
    // Up means its request name answers.
#ifdef Q_OS_WIN
    const QString name =
        QStringLiteral("ZELPO_ACTIVE_SEMAPHORE_SHOW_") + qEnvironmentVariable("USERNAME");
#else
    const QString name = m_root->filePath(QStringLiteral("run/ZELPO_ACTIVE_SEMAPHORE.show"));
#endif
    // Each retry opens a new socket and allows 1 s to connect, for up to 15 s in all. A connection
    // proves that the first instance's server is listening.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&name] {
            QLocalSocket probe;
            probe.connectToServer(name);
            return probe.waitForConnected(1000);
        }(),
        15000);
    // Checked before the second start, so the line found afterwards must have come from that
    // second start.
    QVERIFY(!readFile(logPath()).contains("brought to front"));

    QProcess* second = start();
    QVERIFY(second->waitForFinished(15000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(
        readFile(logPath()).contains("<Window brought to front at a second start>"), 15000);
    QCOMPARE(countOf(readFile(logPath()), "program started"), starts);

    // The first instance is closed with terminate() so that it, too, must end normally with code
    // 0.
    first->terminate();
    QVERIFY(first->waitForFinished(15000));
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->exitCode(), 0);
}

void TstStartup::defaultDataDirectoryIsCreated()
{
#ifdef Q_OS_WIN
    // The installation's own folder; the run counts from the starts already logged there.
    const QString zel = QStringLiteral("C:/zel");
#else
    const QString zel = m_root->filePath(QStringLiteral("xdg/zel"));
#endif
    const QString log = zel + QStringLiteral("/data/ZELPO.LOG");
    const int startsBefore = countOf(readFile(log), "program started");
    // Without PO.ini the program uses its default data folder. On Unix that is XDG_DATA_HOME/zel,
    // which here starts empty, so startsBefore is 0.
    QFile::remove(m_root->filePath(QStringLiteral("bin/PO.ini")));
    start();
    QTRY_COMPARE_WITH_TIMEOUT(countOf(readFile(log), "program started"), startsBefore + 1, 30000);
    // PoData is created beside the default data folder, under zel.
    QVERIFY(QDir(zel + QStringLiteral("/PoData")).exists());
}

QTEST_GUILESS_MAIN(TstStartup)
#include "tst_startup.moc"
