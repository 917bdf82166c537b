#pragma once

#include "EngineHarness.h"
#include "ForwardingFixtures.h"

#include "attach/AttachedGateway.h"
#include "service/ChannelHost.h"

#include <QSignalSpy>

#include <functional>
#include <memory>

// An engine on a fresh data directory with the channel host in front of it, as the service has
// them: no links with a ZEL alarm, an empty catalogue, one active office alarm. Windows attach
// over a real local socket in the data directory.
struct HostedEngine
{
    std::unique_ptr<EngineHarness> harness;
    std::unique_ptr<ChannelHost> host;
    QString channelName;

    // setUp runs on the host before it listens (settings to keep, say).
    [[nodiscard]] bool start(const QString& program,
                             const std::function<void(ChannelHost&)>& setUp = {})
    {
        harness = std::make_unique<EngineHarness>();
        harness->writeLinkDefs(ForwardingFixtures::linkDefs(""));
        harness->writeZelDefs(ForwardingFixtures::zelDefs(0, 0));
        harness->setAlarms(ForwardingFixtures::kOneAlarm);
        harness->create();
        host = std::make_unique<ChannelHost>(harness->engine(), program);
        if (setUp)
            setUp(*host);
        channelName = harness->root.filePath(QStringLiteral("zelpo.channel"));
        return host->listen(channelName).ok() && harness->start();
    }

    void stop()
    {
        host.reset();
        harness.reset();
    }

    // A window that has asked to attach; the caller waits for what it needs.
    std::unique_ptr<AttachedGateway> window(const QString& program) const
    {
        auto window = std::make_unique<AttachedGateway>(program);
        window->attach(channelName);
        return window;
    }

    // A window once it has sent signal (attached, settingsChanged...); nothing when it did not.
    template <typename Signal>
    std::unique_ptr<AttachedGateway> windowAfter(const QString& program, Signal signal) const
    {
        auto window = std::make_unique<AttachedGateway>(program);
        QSignalSpy arrived(window.get(), signal);
        window->attach(channelName);
        if (!arrived.wait(5000))
            return nullptr;
        return window;
    }
};
