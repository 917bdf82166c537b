/*
 * Sets up the service on loopback for the benchmarks: a temporary tree with a PO.ini pointing at
 * its data folder, the office server simulator, a ZelMeld simulator on its own thread, and the
 * settings the engine is later built from. The documents are written after construction and before
 * start(), which builds the engine and its channel host, listens, and waits for the engine's wait
 * state. The destructor takes these down in reverse order. LeapingClock adds an atomic offset to
 * the real UTC time so that a poll can fall due at once.
 */
#include "LoopbackService.h"

#include "core/ClockChanges.h"
#include "core/Directories.h"
#include "core/Language.h"
#include "core/Log.h"
#include "forwarding/Engine.h"
#include "forwarding/MainMachine.h"
#include "forwarding/MainStates.h"
#include "service/ChannelHost.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QSaveFile>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

const QString kProgram = u"1.0.0"_s;

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // A short or failed write skips commit(), so the target file keeps its old content.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// ZelMeld answers every line with OK.
ReplyScript answerOk()
{
    return *ReplyScript::parse(u"ok"_s);
}

} // namespace

QDateTime LeapingClock::currentUtc() const
{
    return QDateTime::currentDateTimeUtc().addMSecs(m_leapMs.load());
}

void LeapingClock::leapSeconds(int seconds)
{
    // Widened to qint64 before multiplying, so 10 seconds adds 10000 ms without int overflow.
    m_leapMs.fetch_add(qint64(seconds) * 1000);
    // Notified only after the offset changed, so listeners read the new time.
    ClockChanges::instance().notify();
}

// m_root is declared before m_po, so the directory exists when m_po takes its path.
LoopbackService::LoopbackService() : m_po(m_root.filePath(u"po"_s))
{
    QDir dir(m_root.path());
    for (const QString& sub : {u"bin"_s, u"data"_s, u"po"_s})
        dir.mkpath(sub);
    qputenv("XDG_DATA_HOME", m_root.filePath(u"xdg"_s).toUtf8());
    const QByteArray ini = "[Application]\ndatapath=" + m_root.filePath(u"data"_s).toUtf8() + "\n";
    if (!writeFile(m_root.filePath(u"bin/PO.ini"_s), ini))
        qWarning("bench: PO.ini could not be written");
    resetDirectories(m_root.filePath(u"bin"_s));
    resetLanguageTable();
    FillLanguageTable(u"ENG"_s);
    Log::instance().setFileName(m_root.filePath(u"data/ZELPO.LOG"_s));
    m_installedClock = std::make_unique<ScopedClock>(&m_clock);

    if (!setAlarms("<active-alarms/>") ||
        !writeFile(m_po.filePath(PoEndpoint::Config),
                   "<alarmserverconfig><alarmlocations/><alarmtypes/></alarmserverconfig>"))
        qWarning("bench: the office server's files could not be written");
    m_zelThread.setObjectName(u"ZelMeld"_s);
    m_zelContext = new QObject;
    m_zelContext->moveToThread(&m_zelThread);
    m_zelThread.start();
    bool zelListens = false;
    // Blocking, so the server is made on ZelMeld's thread and zelListens is set before the check
    // below; only this blocking makes capturing the local by reference valid.
    QMetaObject::invokeMethod(
        m_zelContext,
        [this, &zelListens] {
            m_zel = new ZelMeldServer(answerOk(), m_zelContext);
            zelListens = m_zel->listen(QHostAddress(QHostAddress::LocalHost), 0);
        },
        Qt::BlockingQueuedConnection);
    if (!m_po.listen() || !zelListens)
        qWarning("bench: a simulator does not listen");
    m_settings.zelHost = u"127.0.0.1"_s;
    // The server listened on port 0, so the system's chosen port is read back here.
    m_settings.zelPort = m_zel->port();
    m_settings.poServer = u"127.0.0.1"_s;
    m_settings.sendPcu = true;
    m_settings.filterPunct = true;
}

LoopbackService::~LoopbackService()
{
    // The host goes first because it holds a reference to the engine.
    m_host.reset();
    m_engine.reset();
    QMetaObject::invokeMethod(
        m_zelContext, [this] { delete m_zelContext; }, Qt::BlockingQueuedConnection);
    m_zelThread.quit();
    m_zelThread.wait();
    m_installedClock.reset();
    resetDirectories();
}

bool LoopbackService::writeLinkDefs(const QByteArray& xml)
{
    return writeFile(linkDefsPath(), xml);
}

bool LoopbackService::writeZelDefs(const QByteArray& xml)
{
    return writeFile(PoDataDirectory() + u"/ZelDefs.xml"_s, xml);
}

bool LoopbackService::setAlarms(const QByteArray& xml)
{
    return writeFile(m_po.filePath(PoEndpoint::Alarms), xml);
}

QString LoopbackService::channelName() const
{
    return m_root.filePath(u"zelpo.channel"_s);
}

QString LoopbackService::linkDefsPath() const
{
    return PoDataDirectory() + u"/LinkDefs.xml"_s;
}

ServiceStartResult LoopbackService::start()
{
    m_engine = std::make_unique<Engine>(m_settings, m_po.serverPort());
    m_engine->setOptions({m_settings.sendPcu, m_settings.filterPunct});
    // The host follows the documents from their opening on, as in the service.
    m_host = std::make_unique<ChannelHost>(*m_engine, kProgram);
    m_engine->openDocuments();
    if (const ChannelListenResult listening = m_host->listen(channelName()); !listening.ok())
        return {u"the channel does not listen: "_s + listening.error};
    m_engine->start();
    const tZelTimeMachine& machine = m_engine->mainMachine().tmmMain();
    // Waits at most 10000 ms.
    if (!waitUntil([&machine] { return machine.State() == int(MainState::Wait); }, 10000))
        return {u"the engine did not reach its wait state"_s};
    return {};
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Wakes the wait when what it waits for brings no event to this thread.
    QTimer wake;
    // Makes processEvents return at least every 20 ms, so done() and the deadline are checked
    // again.
    wake.start(20);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
