#pragma once

#include "core/Clock.h"
#include "core/Settings.h"

#include "PoServerSim.h"
#include "ZelMeldServer.h"

#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

class ChannelHost;
class Engine;

// The system clock, moved on at once when told: a poll becomes due without waiting for it,
// while saves and waits still run on real time.
class LeapingClock : public ClockSource
{
public:
    QDateTime currentUtc() const override;
    void leapSeconds(int seconds);

private:
    std::atomic<qint64> m_leapMs{0};
};

// What a start-up step did; an empty reason is success.
struct [[nodiscard]] ServiceStartResult
{
    QString reason;
    bool ok() const { return reason.isEmpty(); }
};

// The service side of an attached window, in this process on loopback: the engine on a
// temporary data directory between the office server and ZelMeld simulators, and the channel
// host that windows attach to. The documents and the office answer are written before start().
// ZelMeld runs on a thread of its own, as the real one runs on another computer: its work
// does not count as the service's.
class LoopbackService
{
public:
    LoopbackService();
    ~LoopbackService();
    LoopbackService(const LoopbackService&) = delete;
    LoopbackService& operator=(const LoopbackService&) = delete;

    [[nodiscard]] bool writeLinkDefs(const QByteArray& xml);
    [[nodiscard]] bool writeZelDefs(const QByteArray& xml);
    [[nodiscard]] bool setAlarms(const QByteArray& xml);

    // Opens the documents, listens on the channel and runs the engine until it waits.
    ServiceStartResult start();
    Engine& engine() { return *m_engine; }
    ChannelHost& host() { return *m_host; }
    QString channelName() const;
    QString linkDefsPath() const;
    // The poll that the engine waits for is due now.
    void makePollDue() { m_clock.leapSeconds(10); }

    // Lives on its own thread: connect to it with that in mind.
    ZelMeldServer& zel() { return *m_zel; }

private:
    QTemporaryDir m_root;
    LeapingClock m_clock;
    std::unique_ptr<ScopedClock> m_installedClock;
    Settings m_settings;
    PoServerSim m_po;
    QThread m_zelThread;
    QObject* m_zelContext = nullptr;
    ZelMeldServer* m_zel = nullptr;
    std::unique_ptr<Engine> m_engine;
    std::unique_ptr<ChannelHost> m_host;
};

// Runs the event loop until done() holds; false when timeoutMs passed first.
[[nodiscard]] bool waitUntil(const std::function<bool()>& done, int timeoutMs);
