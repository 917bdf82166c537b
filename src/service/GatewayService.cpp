#include "GatewayService.h"

#include "ServiceNotify.h"

#include "Version.h"
#include "attach/ChannelName.h"
#include "attach/ServiceControl.h"
#include "core/Log.h"

using namespace Qt::StringLiterals;

GatewayService::GatewayService(int poPort, QObject* parent)
    : QObject(parent), m_gateway(poPort), m_channelName(serviceChannelName())
{
    connect(&m_gateway, &Gateway::finished, this, &GatewayService::finished);
}

GatewayService::~GatewayService() = default;

void GatewayService::start()
{
    Gateway::StartSteps steps;
    steps.engineMade = [this](Engine& engine) {
        watchEngine(engine);
        hostWindows(engine);
    };
    m_gateway.start(QStringLiteral("Service started without a window"), steps);
}

// Both watchdogs follow the main machine's steps from its first one on.
void GatewayService::watchEngine(Engine& engine)
{
    m_watchdog = std::make_unique<ServiceWatchdog>(engine.mainMachine(), serviceWatchdogInterval());
    if (m_onStall)
        makeStallWatchdog();
}

// Windows attach from the start; the host follows the engine before it opens the documents.
// Without the channel the service forwards as before, only unseen.
void GatewayService::hostWindows(Engine& engine)
{
    m_channelHost = std::make_unique<ChannelHost>(engine, QStringLiteral(ZELPO_VERSION_STRING));
    // The settings were read before the engine was made.
    m_channelHost->hostSettings(m_gateway.settingsFile(), {m_gateway.settings(), processAccount()});
    if (const ChannelListenResult listening = m_channelHost->listen(m_channelName); !listening.ok())
        LogMessage(u"Channel: not listening on %1, so no window can attach: %2"_s.arg(
            m_channelName, listening.error));
}

void GatewayService::watchForStalls(std::chrono::milliseconds bound,
                                    StallWatchdog::StallHandler onStall)
{
    m_stallBound = bound;
    m_onStall = std::move(onStall);
    if (m_gateway.hasEngine())
        makeStallWatchdog();
}

void GatewayService::makeStallWatchdog()
{
    m_stallWatchdog =
        std::make_unique<StallWatchdog>(m_gateway.engine().mainMachine(), m_stallBound, m_onStall);
}

void GatewayService::stop()
{
    if (m_gateway.shutdownStarted())
        return;
    if (m_stallWatchdog)
        m_stallWatchdog->disarm();
    const WriteResult told = notifyServiceManager(QByteArrayLiteral("STOPPING=1"));
    if (!told)
        LogMessage(told.reason(), LogFileOnly);
    m_gateway.startShutdown();
}
