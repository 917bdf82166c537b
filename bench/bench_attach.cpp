// Windows attached to the service on loopback, with the program's own classes in this process:
// a window attaching to links of 10,000 locations until its grid shows them, an edit from one
// window until the service saved it and both windows followed it, and a burst of 1,000 alarms
// forwarded to ZelMeld with no window attached and with two. Prints figures; asserts nothing.
// Runs offscreen unless a platform is chosen.

#include "LoopbackService.h"

#include "attach/AttachedGateway.h"
#include "forwarding/Engine.h"
#include "forwarding/Gateway.h"
#include "forwarding/MainMachine.h"
#include "forwarding/MainStates.h"
#include "store/DocumentEditCbor.h"
#include "ui/MainWindow.h"
#include "ui/pages/DefinitionsGrid.h"
#include "ui/pages/LinkConfigPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAttachLocations = 10000;
constexpr int kBurstAlarms = 1000;
// Every third location of the attach is still unlinked, as after a definitions fetch.
constexpr int kUnlinkedEvery = 3;
constexpr int kWaitMs = 120000;
const QString kProgram = u"1.0.0"_s;
const QString kBurstLine = u"[ZEL RCVALARM 02,0012,03,"_s;
const char kZelAlarmA[] = "0012 - 03";
const char kZelAlarmB[] = "0012 - 04";

// Pcu1's locations Kas 0 .. Kas count-1, linked to 0012 - 03 but for every unlinkedEvery-th
// (none when 0).
QByteArray linkDefs(int count, int unlinkedEvery)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<ZelPOLinkDefs>\n"
                     "\t<PO_Locations>\n";
    for (int i = 0; i < count; ++i) {
        const bool unlinked = unlinkedEvery > 0 && i % unlinkedEvery == 0;
        xml += "\t\t<PO_loc pcu=\"Pcu1\" text=\"Kas " + QByteArray::number(i) + "\" zel_alarm=\"" +
               QByteArray(unlinked ? "" : kZelAlarmA) + "\" zel_group=\"\" />\n";
    }
    return xml + "\t</PO_Locations>\n</ZelPOLinkDefs>\n";
}

const QByteArray kZelDefs =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<ZelAlarmDefinitions>\n\t<Location Code=\"12\" Name=\"Kas\">\n"
    "\t\t<Alarm Code=\"3\" Name=\"Kas 3\" GroupDelay=\"0\" Repeat=\"0\" />\n"
    "\t\t<Alarm Code=\"4\" Name=\"Kas 4\" GroupDelay=\"0\" Repeat=\"0\" />\n"
    "\t</Location>\n</ZelAlarmDefinitions>\n";

// One new alarm at each of the first count locations.
QByteArray activeAlarms(int count)
{
    QByteArray xml = "<active-alarms>\n";
    for (int i = 0; i < count; ++i)
        xml += "\t<alarm pcu=\"Pcu1\" location=\"Kas " + QByteArray::number(i) +
               "\" nr=\"1\" text=\"Temp. te hoog\" start=\"20261209T080000\"/>\n";
    return xml + "</active-alarms>\n";
}

// The grid's assign of one location's link, as the page sends it.
QCborValue assignEdit(const char* text, const char* zelAlarm)
{
    Edit::AssignLinks assign;
    assign.links.push_back({LinkKey{LinkKey::Location, "Pcu1", text, {}}, zelAlarm, {}, {}});
    return DocumentEditCbor::toCbor(assign);
}

double milliseconds(qint64 nanoseconds)
{
    return double(nanoseconds) / 1e6;
}

void fail(benchmark::State& state, const QString& reason)
{
    state.SkipWithError(reason.toStdString().c_str());
}

std::unique_ptr<LoopbackService> startService(benchmark::State& state, const QByteArray& links,
                                              const QByteArray& alarms)
{
    auto service = std::make_unique<LoopbackService>();
    if (!service->writeLinkDefs(links) || !service->writeZelDefs(kZelDefs) ||
        !service->setAlarms(alarms)) {
        fail(state, u"the documents could not be written"_s);
        return nullptr;
    }
    if (const ServiceStartResult started = service->start(); !started.ok()) {
        fail(state, started.reason);
        return nullptr;
    }
    return service;
}

// A window as the program makes it beside the service: never started, shown offscreen on its
// link page, attached over the channel once attachTo() is called.
struct ShownWindow
{
    Gateway unstarted;
    AttachedGateway service{kProgram};
    MainWindow window{unstarted};

    ShownWindow()
    {
        window.resize(1200, 800);
        window.show();
        QApplication::processEvents();
    }
    DefinitionsGrid& grid() { return window.findChild<LinkConfigPage*>()->sgMain(); }
};

// From attach() until the grid of the link page shows every location, painted.
void BM_AttachWindow(benchmark::State& state)
{
    const auto service =
        startService(state, linkDefs(kAttachLocations, kUnlinkedEvery), "<active-alarms/>");
    if (!service)
        return;
    double filledMs = 0;
    int rows = 0;
    for (auto _ : state) {
        ShownWindow shown;
        qint64 filledNs = -1;
        QElapsedTimer clock;
        clock.start();
        shown.window.attachTo(shown.service, service->channelName());
        // After the window's own handler, which fills the pages.
        QObject::connect(&shown.service, &AttachedGateway::attached, &shown.window,
                         [&] { filledNs = clock.nsecsElapsed(); });
        if (!waitUntil([&] { return filledNs >= 0; }, kWaitMs)) {
            fail(state, u"the window did not attach"_s);
            break;
        }
        QApplication::processEvents(); // the rows filled are laid out and painted
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        filledMs += milliseconds(filledNs);
        rows = shown.grid().rowCount();
        if (rows != kAttachLocations) {
            fail(state, u"the grid shows %1 rows"_s.arg(rows));
            break;
        }
    }
    state.counters["filled_ms"] = benchmark::Counter(filledMs, benchmark::Counter::kAvgIterations);
    state.counters["rows"] = rows;
}

// The two windows of the edit: the program's, each refilling its pages as it follows, or only
// their copies of the documents.
struct EditWindows
{
    std::vector<std::unique_ptr<ShownWindow>> windows;
    std::vector<std::unique_ptr<AttachedGateway>> copies;
    std::vector<AttachedGateway*> gateways;

    EditWindows(bool grids, const QString& channelName)
    {
        for (int i = 0; i < 2; ++i) {
            if (grids) {
                windows.push_back(std::make_unique<ShownWindow>());
                windows.back()->window.attachTo(windows.back()->service, channelName);
                gateways.push_back(&windows.back()->service);
            } else {
                copies.push_back(std::make_unique<AttachedGateway>(kProgram));
                copies.back()->attach(channelName);
                gateways.push_back(copies.back().get());
            }
        }
    }
    bool attached() const
    {
        return std::all_of(gateways.cbegin(), gateways.cend(),
                           [](const AttachedGateway* gateway) { return gateway->isAttached(); });
    }
};

// The service's file links Kas 1 to zelAlarm.
bool fileAssigns(const QString& path, const char* zelAlarm)
{
    QFile file(path);
    const QByteArray saved = "text=\"Kas 1\" zel_alarm=\"" + QByteArray(zelAlarm) + "\"";
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(saved);
}

// Two windows attached; the first sends an assign, until the service wrote the file and both
// windows followed it, alternating between two ZEL alarms so that every edit changes the
// document. Without grids only the copies follow, which leaves the channel and the save.
void BM_EditFollowed(benchmark::State& state)
{
    const auto service =
        startService(state, linkDefs(kAttachLocations, kUnlinkedEvery), "<active-alarms/>");
    if (!service)
        return;
    const EditWindows windows(state.range(0) != 0, service->channelName());
    const std::vector<AttachedGateway*>& gateways = windows.gateways;
    std::vector<qint64> followedNs(gateways.size(), -1);
    QElapsedTimer clock;
    QString refusal;
    QObject context;
    for (size_t i = 0; i < gateways.size(); ++i) {
        // After the window's own handler, which refills its pages.
        QObject::connect(gateways[i], &AttachedGateway::documentEdited, &context,
                         [&followedNs, &clock, i] { followedNs[i] = clock.nsecsElapsed(); });
    }
    if (!waitUntil([&windows] { return windows.attached(); }, kWaitMs)) {
        fail(state, u"the windows did not attach"_s);
        return;
    }
    AttachedGateway& editor = *gateways[0];
    QObject::connect(&editor, &AttachedGateway::editAnswered, &context,
                     [&refusal](qint64, const QString& reason) { refusal = reason; });
    double senderMs = 0;
    double otherMs = 0;
    bool toB = true;
    for (auto _ : state) {
        const char* zelAlarm = toB ? kZelAlarmB : kZelAlarmA;
        toB = !toB;
        std::fill(followedNs.begin(), followedNs.end(), -1);
        refusal.clear();
        clock.start();
        if (editor.requestEdit(AttachedDocument::LinkDefs, assignEdit("Kas 1", zelAlarm)) == 0 ||
            !waitUntil(
                [&] { return !refusal.isEmpty() || (followedNs[0] >= 0 && followedNs[1] >= 0); },
                kWaitMs) ||
            !refusal.isEmpty()) {
            fail(state, u"the edit was not followed: "_s + refusal);
            break;
        }
        state.SetIterationTime(double(std::max(followedNs[0], followedNs[1])) / 1e9);
        senderMs += milliseconds(followedNs[0]);
        otherMs += milliseconds(followedNs[1]);
        if (!fileAssigns(service->linkDefsPath(), zelAlarm)) {
            fail(state, u"the edit is not in the service's file"_s);
            break;
        }
    }
    state.counters["sender_ms"] = benchmark::Counter(senderMs, benchmark::Counter::kAvgIterations);
    state.counters["other_ms"] = benchmark::Counter(otherMs, benchmark::Counter::kAvgIterations);
}

// Attached windows on a thread of their own, as the window processes beside a service are:
// the service's thread pays for sending the broadcasts, not for reading them.
class WindowsOnThread
{
public:
    WindowsOnThread(int count, const QString& channelName)
    {
        m_context = new QObject;
        m_context->moveToThread(&m_thread);
        m_thread.start();
        QMetaObject::invokeMethod(
            m_context,
            [this, count, channelName] {
                for (int i = 0; i < count; ++i) {
                    auto* window = new AttachedGateway(kProgram, m_context);
                    QObject::connect(window, &AttachedGateway::attached, m_context,
                                     [this] { ++m_attached; });
                    QObject::connect(window, &AttachedGateway::logLine, m_context,
                                     [this] { ++m_lines; });
                    window->attach(channelName);
                }
            },
            Qt::BlockingQueuedConnection);
    }
    ~WindowsOnThread()
    {
        QMetaObject::invokeMethod(
            m_context, [this] { delete m_context; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    WindowsOnThread(const WindowsOnThread&) = delete;
    WindowsOnThread& operator=(const WindowsOnThread&) = delete;

    int attached() const { return m_attached.load(); }
    qint64 lines() const { return m_lines.load(); }

private:
    QThread m_thread;
    QObject* m_context = nullptr;
    std::atomic<int> m_attached{0};
    std::atomic<qint64> m_lines{0};
};

// CPU time of a thread, read from any thread.
double threadCpuSeconds(pthread_t thread)
{
    clockid_t clock{};
    timespec now{};
    if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &now) != 0)
        return 0;
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct BurstFigures
{
    double seconds = 0;
    // What the service's thread spent, apart from waiting for a core.
    double cpuSeconds = 0;
    // Traffic-list lines each window received during the burst.
    qint64 linesPerWindow = 0;
};

// From the poll falling due until ZelMeld received the last alarm of the burst.
std::optional<BurstFigures> runBurst(benchmark::State& state, int windowCount)
{
    const auto service = startService(state, linkDefs(kBurstAlarms, 0), activeAlarms(kBurstAlarms));
    if (!service)
        return std::nullopt;
    std::unique_ptr<WindowsOnThread> windows;
    if (windowCount > 0) {
        windows = std::make_unique<WindowsOnThread>(windowCount, service->channelName());
        if (!waitUntil([&] { return windows->attached() == windowCount; }, kWaitMs)) {
            fail(state, u"the windows did not attach"_s);
            return std::nullopt;
        }
    }
    const qint64 linesBefore = windows ? windows->lines() : 0;
    // Counted on ZelMeld's thread as each line arrives there; shared, as a line may still
    // arrive there while this function returns.
    struct BurstEnd
    {
        int alarms = 0;
        double cpuSeconds = 0;
        // Written last: once set, the CPU time is there too.
        std::atomic<qint64> steadyNs{-1};
    };
    const auto end = std::make_shared<BurstEnd>();
    // The engine and its host run on this thread.
    const pthread_t serviceThread = pthread_self();
    QObject::connect(
        &service->zel(), &ZelMeldServer::lineReceived, &service->zel(),
        [end, serviceThread](const QString& line) {
            if (line.startsWith(kBurstLine) && ++end->alarms == kBurstAlarms) {
                end->cpuSeconds = threadCpuSeconds(serviceThread);
                end->steadyNs = steadyNs();
            }
        },
        Qt::DirectConnection);
    const double cpuBefore = threadCpuSeconds(serviceThread);
    const qint64 startNs = steadyNs();
    service->makePollDue();
    if (!waitUntil([&end] { return end->steadyNs.load() >= 0; }, kWaitMs)) {
        fail(state, u"ZelMeld did not receive the whole burst"_s);
        return std::nullopt;
    }
    // The walk ends (its replies, the last save) before the service is taken down.
    const tZelTimeMachine& machine = service->engine().mainMachine().tmmMain();
    if (!waitUntil([&] { return machine.State() == int(MainState::Wait); }, kWaitMs))
        fail(state, u"the engine did not come back to its wait state"_s);
    const qint64 lines = windows ? (windows->lines() - linesBefore) / windowCount : 0;
    return BurstFigures{double(end->steadyNs.load() - startNs) / 1e9, end->cpuSeconds - cpuBefore,
                        lines};
}

// The burst with no window and with two, in turns (which goes first alternates), so that the
// load of a shared machine falls on both alike. The iteration's time is the burst with two
// windows; the counters give both and their ratio.
void BM_BurstWithWindows(benchmark::State& state)
{
    const int windowCount = int(state.range(0));
    double alone = 0;
    double watched = 0;
    double aloneCpu = 0;
    double watchedCpu = 0;
    qint64 lines = 0;
    bool aloneFirst = true;
    for (auto _ : state) {
        std::optional<BurstFigures> first = runBurst(state, aloneFirst ? 0 : windowCount);
        std::optional<BurstFigures> second =
            first ? runBurst(state, aloneFirst ? windowCount : 0) : std::nullopt;
        if (!first || !second)
            break;
        const BurstFigures& none = aloneFirst ? *first : *second;
        const BurstFigures& some = aloneFirst ? *second : *first;
        aloneFirst = !aloneFirst;
        state.SetIterationTime(some.seconds);
        alone += none.seconds;
        watched += some.seconds;
        aloneCpu += none.cpuSeconds;
        watchedCpu += some.cpuSeconds;
        lines = some.linesPerWindow;
    }
    state.counters["none_ms"] =
        benchmark::Counter(alone * 1000, benchmark::Counter::kAvgIterations);
    state.counters["windows_ms"] =
        benchmark::Counter(watched * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = alone > 0 ? watched / alone : 0;
    state.counters["none_cpu_ms"] =
        benchmark::Counter(aloneCpu * 1000, benchmark::Counter::kAvgIterations);
    state.counters["windows_cpu_ms"] =
        benchmark::Counter(watchedCpu * 1000, benchmark::Counter::kAvgIterations);
    state.counters["lines_per_window"] = double(lines);
}

} // namespace

BENCHMARK(BM_AttachWindow)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditFollowed)
    ->ArgName("grids")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BurstWithWindows)
    ->ArgName("windows")
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
