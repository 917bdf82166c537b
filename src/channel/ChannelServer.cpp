/*
 * Runs the service's end of the channel. acceptPending wraps each connection in a ChannelPeer. A
 * connection past the cap is refused at once. Any other is registered under a new id with a
 * single-shot hello timer. A client's first message goes to receiveHello, which checks the account
 * and then the version, and welcomes or refuses. Later messages are re-emitted, except a second
 * hello, which drops the client. m_clients is the shared state: forget erases a client once, so
 * clientGone follows at most once for it.
 */
#include "channel/ChannelServer.h"

#include "channel/ChannelAccess.h"
#include "channel/ChannelHandshake.h"
#include "channel/ChannelPeer.h"

#include "core/Log.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

void logChannel(const QString& text)
{
    LogMessage(u"Channel: "_s + text);
}

} // namespace

ChannelServer::ChannelServer(const QString& programVersion, QObject* parent)
    : QObject(parent), m_programVersion(programVersion), m_server(new QLocalServer(this))
{
    connect(m_server, &QLocalServer::newConnection, this, &ChannelServer::acceptPending);
}

ChannelServer::~ChannelServer()
{
    // Closing on destruction drops every client, so each gets its clientGone first.
    close();
}

ChannelListenResult ChannelServer::listen(const QString& name)
{
#ifdef Q_OS_WIN
    // The pipe's own security cannot be given through Qt: anyone local may open it, and who
    // may attach is checked at the hello (system, administrators, interactive users).
    m_server->setSocketOptions(QLocalServer::WorldAccessOption);
#else
    // Only the owner and the group may reach the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption | QLocalServer::GroupAccessOption);
#endif
    bool listening = m_server->listen(name);
    // A stale socket from a crashed service makes listen fail with AddressInUseError; it is
    // removed and listen is retried once. Any other error is returned as it is.
    if (!listening && m_server->serverError() == QAbstractSocket::AddressInUseError) {
        QLocalServer::removeServer(name);
        listening = m_server->listen(name);
    }
    if (!listening)
        return {u"cannot listen on %1: %2"_s.arg(name, m_server->errorString())};
#ifndef Q_OS_WIN
    // Qt leaves the execute bits on; the socket needs read and write only.
    const QFileDevice::Permissions mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    // A failure closes the server, so it is never left listening with the wrong mode or group.
    if (!QFile::setPermissions(m_server->fullServerName(), mode)) {
        m_server->close();
        return {u"cannot set the mode of %1"_s.arg(m_server->fullServerName())};
    }
    if (const std::optional<QString> error = channelShareWithGroup(m_server->fullServerName())) {
        m_server->close();
        return {*error};
    }
#endif
    return {};
}

void ChannelServer::close()
{
    m_server->close();
    // The ids are copied first, because drop erases from m_clients while the loop runs.
    const QList<quint64> ids = m_clients.keys();
    for (const quint64 id : ids)
        drop(id, u"the service closes the channel"_s);
}

bool ChannelServer::isListening() const
{
    return m_server->isListening();
}

QString ChannelServer::fullServerName() const
{
    return m_server->fullServerName();
}

int ChannelServer::welcomedCount() const
{
    int count = 0;
    for (const Client& client : m_clients)
        count += client.welcomed ? 1 : 0;
    return count;
}

void ChannelServer::broadcast(const ChannelMessage& message)
{
    const QByteArray frame = message.toFrame();
    // The frame is encoded once for all clients. Clients not yet welcomed get nothing before their
    // welcome.
    for (const Client& client : std::as_const(m_clients)) {
        if (client.welcomed)
            client.peer->sendFrame(frame);
    }
}

bool ChannelServer::send(quint64 clientId, const ChannelMessage& message)
{
    const auto it = m_clients.constFind(clientId);
    if (it == m_clients.cend() || !it->welcomed)
        return false;
    it->peer->send(message);
    return true;
}

QList<quint64> ChannelServer::welcomedClients() const
{
    QList<quint64> ids;
    for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it) {
        if (it->welcomed)
            ids << it.key();
    }
    return ids;
}

bool ChannelServer::answer(quint64 clientId, const ChannelMessage& request, ChannelMessage reply)
{
    // The reply is taken by value so its id can be set: a request with id 7 gets a reply with id
    // 7.
    reply.requestId = request.requestId;
    return send(clientId, reply);
}

void ChannelServer::acceptPending()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        auto* peer = new ChannelPeer(socket, this);
        // The count includes clients that have not said hello, so silent connections hold slots
        // until their timer drops them.
        if (clientCount() >= m_maxClients)
            refuseOverCap(peer);
        else
            accept(peer);
    }
}

void ChannelServer::refuseOverCap(ChannelPeer* peer)
{
    const QString reason =
        u"%1 windows are attached already, the most this service serves"_s.arg(m_maxClients);
    logChannel(u"client refused: "_s + reason);
    // A refused peer never enters m_clients and deletes itself once its socket disconnects.
    connect(peer, &ChannelPeer::disconnected, peer, &QObject::deleteLater);
    peer->send(channelRefusal(reason));
    peer->closeAfterWrites();
}

void ChannelServer::accept(ChannelPeer* peer)
{
    // Ids start at 1 and only grow, so a late signal for a gone client finds no entry and is
    // ignored.
    const quint64 id = m_nextClientId++;
    Client client;
    client.peer = peer;
    // The timer is parented to the peer, so it goes when the peer is deleted.
    client.helloTimer = new QTimer(peer);
    client.helloTimer->setSingleShot(true);
    connect(client.helloTimer, &QTimer::timeout, this,
            [this, id] { drop(id, u"no hello within %1 ms"_s.arg(m_helloTimeoutMs)); });
    client.helloTimer->start(m_helloTimeoutMs);
    connect(peer, &ChannelPeer::messageReceived, this,
            [this, id](const ChannelMessage& message) { receive(id, message); });
    connect(peer, &ChannelPeer::protocolError, this, [this, id](ChannelDecodeError error) {
        // A protocol error forgets the client without abort, unlike drop.
        forget(id, u"dropped: "_s + channelDecodeErrorText(error));
    });
    connect(peer, &ChannelPeer::disconnected, this, [this, id] { forget(id, u"disconnected"_s); });
    m_clients.insert(id, client);
}

void ChannelServer::receive(quint64 clientId, const ChannelMessage& message)
{
    const auto it = m_clients.find(clientId);
    if (it == m_clients.end())
        return;
    if (!it->welcomed) {
        receiveHello(clientId, *it, message);
        return;
    }
    if (message.type == kChannelHello) {
        drop(clientId, u"a second hello"_s);
        return;
    }
    Q_EMIT messageReceived(clientId, message);
}

void ChannelServer::receiveHello(quint64 clientId, Client& client, const ChannelMessage& hello)
{
    // The timer stops first, so it cannot fire while the hello is being judged.
    client.helloTimer->stop();
    // The account is checked before the version, so a refused account is told about access, not
    // about version.
    std::optional<QString> refusal = channelAccessRefusal(*client.peer->socket());
    if (!refusal)
        refusal = channelHelloRefusal(hello, m_programVersion);
    if (refusal) {
        logChannel(u"client %1 refused: %2"_s.arg(clientId).arg(*refusal));
        ChannelPeer* peer = client.peer;
        // Gone from the list now; the refusal still leaves before the socket closes.
        m_clients.remove(clientId);
        disconnect(peer, nullptr, this, nullptr);
        connect(peer, &ChannelPeer::disconnected, peer, &QObject::deleteLater);
        peer->send(channelRefusal(*refusal));
        peer->closeAfterWrites();
        // clientGone is emitted even though this client was never welcomed.
        Q_EMIT clientGone(clientId, *refusal);
        return;
    }
    client.welcomed = true;
    client.peer->send(channelWelcome(m_programVersion));
    // Who watched and edited when is worth a line: the file is where a site looks back.
    logChannel(u"client %1 attached"_s.arg(clientId));
    Q_EMIT clientWelcomed(clientId);
}

void ChannelServer::drop(quint64 clientId, const QString& reason)
{
    const auto it = m_clients.constFind(clientId);
    if (it == m_clients.cend())
        return;
    // The peer is kept before forget erases the entry. forget only schedules deletion, so the
    // pointer is still valid for abort.
    ChannelPeer* peer = it->peer;
    forget(clientId, u"dropped: "_s + reason);
    peer->abort();
}

void ChannelServer::forget(quint64 clientId, const QString& reason)
{
    const auto it = m_clients.constFind(clientId);
    if (it == m_clients.cend())
        return;
    ChannelPeer* peer = it->peer;
    // The entry is erased before clientGone is emitted, so slots connected to it already see the
    // client gone.
    m_clients.erase(it);
    disconnect(peer, nullptr, this, nullptr);
    peer->deleteLater();
    logChannel(u"client %1 %2"_s.arg(clientId).arg(reason));
    Q_EMIT clientGone(clientId, reason);
}
