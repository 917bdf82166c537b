#include "ChannelHost.h"

#include "WindowEdit.h"
#include "WindowImport.h"

#include "core/Language.h"
#include "core/Log.h"
#include "forwarding/Engine.h"
#include "store/LinkDefs.h"
#include "store/XmlText.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Bounds one log message well below the frame limit, whatever a burst logs.
constexpr qsizetype kLogLinesPerMessage = 500;
// The lines come one queued event each, so an event-loop turn holds only one: they are gathered
// for this long instead, which a person watching the list does not notice.
constexpr int kLogGatherMs = 50;

} // namespace

ChannelHost::ChannelHost(Engine& engine, const QString& programVersion, QObject* parent)
    : QObject(parent), m_engine(engine), m_server(new ChannelServer(programVersion, this)),
      m_apply(documentEditApplier(engine.zelDefs(), engine.linkDefs())), m_icon(engine.shownIcon()),
      m_import(new WindowImport(engine.zelDefs(), this))
{
    track(AttachedDocument::LinkDefs, engine.linkDefs());
    track(AttachedDocument::ZelDefs, engine.zelDefs());
    connect(m_server, &ChannelServer::clientWelcomed, this, &ChannelHost::welcome);
    connect(m_server, &ChannelServer::messageReceived, this, &ChannelHost::receive);
    connect(&engine, &Engine::linkStateShown, this, [this](StatusIcon icon) {
        m_icon = icon;
        broadcastStateIfChanged();
    });
    connect(&engine, &Engine::statusText, this, [this](const QString& text) {
        m_statusText = text;
        broadcastStateIfChanged();
    });
    connect(&engine, &Engine::problemsChanged, this, &ChannelHost::broadcastStateIfChanged);
    m_logFlush = new QTimer(this);
    m_logFlush->setSingleShot(true);
    m_logFlush->setInterval(kLogGatherMs);
    connect(m_logFlush, &QTimer::timeout, this, &ChannelHost::flushLog);
    connect(&Log::instance(), &Log::listLine, this, &ChannelHost::broadcastLog);
    connect(m_import, &WindowImport::finished, this,
            [this](const ZelImportResult& result, bool saved) {
                answerImport(importAnswer(result, version(AttachedDocument::ZelDefs), saved));
            });
    connect(m_import, &WindowImport::failed, this,
            [this](const QString& reason) { answerImport(errorAnswer(reason)); });
}

ChannelHost::~ChannelHost() = default;

ChannelListenResult ChannelHost::listen(const QString& name)
{
    return m_server->listen(name);
}

ChannelHost::Tracked& ChannelHost::tracked(AttachedDocument document)
{
    return m_documents[size_t(document)];
}

const ChannelHost::Tracked& ChannelHost::tracked(AttachedDocument document) const
{
    return m_documents[size_t(document)];
}

void ChannelHost::track(AttachedDocument document, DocumentOwner& owner)
{
    Tracked& entry = tracked(document);
    entry.owner = &owner;
    // A refresh or an import changes the document in many steps: windows get it once, after
    // the last, from the event loop.
    entry.broadcast = new QTimer(this);
    entry.broadcast->setSingleShot(true);
    entry.broadcast->setInterval(0);
    connect(entry.broadcast, &QTimer::timeout, this, [this, document] {
        // A large catalogue is not written out for nobody; a window welcomed later gets it then.
        if (m_server->welcomedCount() > 0)
            m_server->broadcast(documentMessage(snapshot(document)));
    });
    connect(&owner, &DocumentOwner::changed, this, [this, document] { documentChanged(document); });
}

void ChannelHost::documentChanged(AttachedDocument document)
{
    Tracked& entry = tracked(document);
    ++entry.version;
    if (!entry.windowEdit)
        entry.broadcast->start();
    if (document == AttachedDocument::LinkDefs)
        broadcastStateIfChanged();
}

// The windows carry out an edit on copies that must hold what the service holds: a link's
// clean-up reads the catalogue, so a change still waiting to go out goes first.
void ChannelHost::flushDocumentBroadcasts()
{
    for (const AttachedDocument document :
         {AttachedDocument::LinkDefs, AttachedDocument::ZelDefs}) {
        QTimer* pending = tracked(document).broadcast;
        if (!pending->isActive())
            continue;
        pending->stop();
        m_server->broadcast(documentMessage(snapshot(document)));
    }
}

DocumentSnapshot ChannelHost::snapshot(AttachedDocument document) const
{
    const Tracked& entry = tracked(document);
    DocumentSnapshot result{document, entry.version, {}};
    if (const XmlDocument* xml = entry.owner->document()) {
        const Latin1Xml bytes = xml->toLatin1();
        result.fileBytes = QByteArray::fromStdString(bytes.bytes);
    }
    return result;
}

GatewayState ChannelHost::state() const
{
    GatewayState state;
    state.linkState = int(m_engine.linkState());
    state.icon = int(m_icon);
    state.statusText = m_statusText;
    state.problems = m_engine.problems();
    state.unlinked = unlinkedCount();
    return state;
}

// Counted again only when the links changed: the state is asked at every status text.
int ChannelHost::unlinkedCount() const
{
    const DocumentOwner& owner = *tracked(AttachedDocument::LinkDefs).owner;
    if (m_unlinkedRevision != owner.revision() || !m_unlinkedCounted) {
        const XmlDocument* linkDefs = owner.document();
        m_unlinked = linkDefs ? UnlinkedCount(*linkDefs) : 0;
        m_unlinkedRevision = owner.revision();
        m_unlinkedCounted = true;
    }
    return m_unlinked;
}

void ChannelHost::hostSettings(const QString& file, const ServiceSettings& current)
{
    m_settingsFile = file;
    m_settings = current;
}

void ChannelHost::welcome(quint64 clientId)
{
    // A state that changed unseen goes to every window; the new one is among them.
    if (!broadcastStateIfChanged())
        (void)m_server->send(clientId, stateMessage(m_sentState));
    for (const AttachedDocument document : {AttachedDocument::LinkDefs, AttachedDocument::ZelDefs})
        (void)m_server->send(clientId, documentMessage(snapshot(document)));
    if (!m_settingsFile.isEmpty())
        (void)m_server->send(clientId, settingsMessage(m_settings));
}

bool ChannelHost::broadcastStateIfChanged()
{
    GatewayState now = state();
    if (now == m_sentState)
        return false;
    m_sentState = std::move(now);
    m_server->broadcast(stateMessage(m_sentState));
    return true;
}

// A burst logs a few lines per alarm: one message per line would cost the service a frame per
// line per window, and the windows a wake-up each.
void ChannelHost::broadcastLog(LogTarget target, const QString& line)
{
    if (m_server->welcomedCount() == 0)
        return;
    m_logBatch.append({int(target), line});
    if (m_logBatch.size() >= kLogLinesPerMessage)
        flushLog();
    else if (!m_logFlush->isActive())
        m_logFlush->start();
}

void ChannelHost::flushLog()
{
    m_logFlush->stop();
    if (!m_logBatch.isEmpty())
        m_server->broadcast(logMessage(std::exchange(m_logBatch, {})));
}

void ChannelHost::receive(quint64 clientId, const ChannelMessage& message)
{
    if (message.requestId == 0)
        return; // the windows send nothing but requests
    if (message.type == kAttachRefresh) {
        m_engine.requestRefresh();
        (void)m_server->answer(clientId, message, ChannelMessage::make(kAttachRefresh));
    } else if (message.type == kAttachSendTest) {
        const SendTestRequest test = sendTestOf(message);
        QCborMap body;
        body.insert(kAttachFieldId,
                    qint64(m_engine.sendTest(test.location, test.input, test.state)));
        (void)m_server->answer(clientId, message, ChannelMessage::make(kAttachSendTest, body));
    } else if (message.type == kAttachDocument) {
        const auto document =
            attachedDocumentFrom(message.body.value(kAttachFieldDocument).toString());
        (void)m_server->answer(clientId, message,
                               document ? documentMessage(snapshot(*document))
                                        : errorAnswer(u"No such document"_s));
    } else if (message.type == kAttachEdit) {
        receiveEdit(clientId, message);
    } else if (message.type == kAttachImport) {
        receiveImport(clientId, message);
    } else if (message.type == kAttachSettings) {
        receiveSettings(clientId, message);
    } else {
        (void)m_server->answer(
            clientId, message,
            errorAnswer(LangText(147, u"This service does not know the request \"%1\""_s)
                            .arg(message.type)));
    }
}

void ChannelHost::receiveEdit(quint64 clientId, const ChannelMessage& message)
{
    const std::optional<DocumentEditMessage> edit = documentEditOf(message);
    if (!edit) {
        (void)m_server->answer(clientId, message, errorAnswer(u"The edit names no document"_s));
        return;
    }
    flushDocumentBroadcasts();
    Tracked& entry = tracked(edit->document);
    entry.windowEdit = true;
    const WindowEditResult result = applyWindowEdit(
        *entry.owner, *edit, [&entry] { return entry.version; }, m_apply);
    entry.windowEdit = false;
    (void)m_server->answer(clientId, message, result.answer);
    if (!result.passOn)
        return;
    sendToOthers(clientId, editedMessage(*result.passOn));
}

void ChannelHost::sendToOthers(quint64 clientId, const ChannelMessage& message)
{
    for (const quint64 other : m_server->welcomedClients()) {
        if (other != clientId)
            (void)m_server->send(other, message);
    }
}

void ChannelHost::receiveImport(quint64 clientId, const ChannelMessage& message)
{
    const std::optional<ImportRequest> request = importRequestOf(message);
    if (!request) {
        (void)m_server->answer(
            clientId, message,
            errorAnswer(LangText(
                135, u"The file arrived damaged at the ZelPO service; nothing was imported."_s)));
        return;
    }
    // Refused on its size alone: answered as the import itself would answer.
    if (!request->unpacked) {
        (void)m_server->answer(clientId, message,
                               importAnswer(request->unpacked, version(AttachedDocument::ZelDefs),
                                            !tracked(AttachedDocument::ZelDefs).owner->isDirty()));
        return;
    }
    QString refusal;
    if (!m_import->start(*request, refusal)) {
        (void)m_server->answer(clientId, message, errorAnswer(refusal));
        return;
    }
    m_importClient = clientId;
    m_importRequest = message;
    // The file's bytes are the worker's now; the request keeps only what the answer needs.
    m_importRequest.body = {};
}

// The window that asked may have gone meanwhile; the catalogue reaches the others anyway.
void ChannelHost::answerImport(const ChannelMessage& answer)
{
    // The merged catalogue goes out first: the window that asked shows it with the answer.
    flushDocumentBroadcasts();
    (void)m_server->answer(std::exchange(m_importClient, 0), m_importRequest, answer);
    m_importRequest = {};
}

// Written as a window's exit writes them; they take effect at the service's next start, except
// the two alarm-text switches, which act at once as they do in a window.
void ChannelHost::receiveSettings(quint64 clientId, const ChannelMessage& message)
{
    if (m_settingsFile.isEmpty()) {
        (void)m_server->answer(clientId, message,
                               errorAnswer(u"This service keeps no settings to change"_s));
        return;
    }
    const SettingsDecoded decoded = settingsOf(message);
    if (!decoded.settings) {
        (void)m_server->answer(clientId, message, errorAnswer(decoded.refusal));
        return;
    }
    Settings settings = *decoded.settings;
    settings.zelHost = settings.zelHost.trimmed();
    settings.poServer = settings.poServer.trimmed();
    const WriteResult saved = SaveSettings(m_settingsFile, settings);
    if (!saved) {
        LogMessage(u"Settings of a window not saved: "_s + saved.reason());
        (void)m_server->answer(
            clientId, message,
            errorAnswer(u"The settings could not be saved: "_s + saved.reason()));
        return;
    }
    settings.traceEnabled = m_settings.settings.traceEnabled;
    m_settings.settings = settings;
    m_engine.setOptions({settings.sendPcu, settings.filterPunct});
    LogMessage(u"Settings saved for the next start of the service, as a window sent them"_s);
    (void)m_server->answer(clientId, message, settingsMessage(m_settings, message.requestId));
    sendToOthers(clientId, settingsMessage(m_settings));
}
