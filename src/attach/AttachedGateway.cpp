/*
 * Keeps a window's copies of LinkDefs and ZelDefs in step with the running service over a
 * ChannelClient. Messages arrive through receive() and answers through receiveAnswer(). Both end
 * in takeDocument() when a whole document comes, or followEdit() when one edit is reported, and
 * each of these moves the copy's version. Edits already carried out on a copy are queued per
 * document by sendAppliedEdit() and sent one at a time by sendNextApplied(), each on the version
 * the previous answer brought. attached() is emitted once the state and both documents have
 * arrived after attach(), and forgetEdits() drops every pending request when the channel opens or
 * closes.
 */
#include "AttachedGateway.h"

#include "core/Language.h"

#include "core/Log.h"
#include "store/Documents.h"
#include "store/XmlText.h"

using namespace Qt::StringLiterals;

AttachedGateway::AttachedGateway(const QString& programVersion, QObject* parent)
    : QObject(parent), m_client(programVersion)
{
    // The copies never open nor save a file: only the service writes the documents.
    entry(AttachedDocument::LinkDefs).owner =
        new DocumentOwner("LinkDefs.xml", kLinkDefsRoot, this);
    entry(AttachedDocument::ZelDefs).owner = new DocumentOwner("ZelDefs.xml", kZelDefsRoot, this);
    // m_apply edits the owners made just above, so edits followed from the channel change these
    // copies until setEditApplier replaces it.
    m_apply = documentEditApplier(replica(AttachedDocument::ZelDefs),
                                  replica(AttachedDocument::LinkDefs));
    connect(&m_client, &ChannelClient::messageReceived, this, &AttachedGateway::receive);
    connect(&m_client, &ChannelClient::answerReceived, this, &AttachedGateway::receiveAnswer);
    connect(&m_client, &ChannelClient::refused, this, &AttachedGateway::refused);
    connect(&m_client, &ChannelClient::disconnected, this, &AttachedGateway::lose);
}

AttachedGateway::~AttachedGateway() = default;

void AttachedGateway::attach(const QString& name)
{
    // A new connection starts unattached: the state and both documents must arrive again before
    // attached() is emitted.
    m_attached = false;
    m_stateReceived = false;
    for (Replica& replica : m_documents)
        replica.received = false;
    forgetEdits();
    m_client.connectToServer(name);
}

void AttachedGateway::detach()
{
    m_client.disconnectFromServer();
}

void AttachedGateway::lose(const QString& reason)
{
    // The received flags stay as they are until the next attach() clears them.
    m_attached = false;
    forgetEdits();
    Q_EMIT disconnected(reason);
}

qint64 AttachedGateway::requestRefresh()
{
    return m_client.request(kAttachRefresh);
}

qint64 AttachedGateway::sendTest(const QString& location, const QString& input,
                                 const QString& state)
{
    return m_client.request(kAttachSendTest, sendTestBody(location, input, state));
}

qint64 AttachedGateway::requestImport(const QCborMap& body)
{
    return m_client.request(kAttachImport, body);
}

qint64 AttachedGateway::requestEdit(AttachedDocument document, const QCborValue& edit)
{
    // The message is kept under its id, so that the answer can be matched to it and followed on
    // the copy.
    const DocumentEditMessage message{document, entry(document).version, 0, edit};
    const qint64 id = m_client.request(kAttachEdit, editRequestBody(message));
    // An id of 0 means nothing went out, so no answer is awaited.
    if (id != 0)
        m_pendingEdits.insert(id, {message, false});
    return id;
}

qint64 AttachedGateway::sendSettings(const Settings& settings)
{
    const qint64 id = m_client.request(kAttachSettings, settingsBody(settings));
    if (id != 0)
        m_pendingSettings.append(id);
    return id;
}

void AttachedGateway::sendAppliedEdit(AttachedDocument document, const QCborValue& edit)
{
    entry(document).appliedQueue.append(edit);
    // At most one applied edit per document waits for an answer; the others wait in the queue
    // until answerApplied() sends the next.
    if (entry(document).appliedInFlight == 0)
        sendNextApplied(document);
}

void AttachedGateway::sendNextApplied(AttachedDocument document)
{
    Replica& replica = entry(document);
    if (replica.appliedQueue.isEmpty())
        return;
    // replica.version is read at sending time, after answerApplied() has moved it. For example,
    // with the copy at 5 and two edits queued, the first goes on 5, its answer brings 6, and the
    // second goes on 6.
    const DocumentEditMessage message{document, replica.version, 0,
                                      replica.appliedQueue.takeFirst()};
    const qint64 id = m_client.request(kAttachEdit, editRequestBody(message));
    replica.appliedInFlight = id;
    if (id != 0) {
        m_pendingEdits.insert(id, {message, true});
        return;
    }
    // Nothing went out, so the edits queued behind this one are dropped as well.
    replica.appliedQueue.clear();
    Q_EMIT appliedEditRefused(
        document, LangText(133, u"The ZelPO service does not run; your change was not applied."_s));
}

// Edits in flight when the channel closes or opens again are lost: the documents are taken
// whole at the next welcome.
void AttachedGateway::forgetEdits()
{
    m_pendingEdits.clear();
    m_pendingSettings.clear();
    for (Replica& replica : m_documents) {
        replica.appliedInFlight = 0;
        replica.appliedQueue.clear();
    }
}

void AttachedGateway::answerApplied(const PendingEdit& edit, const ChannelMessage& answer)
{
    Replica& replica = entry(edit.message.document);
    replica.appliedInFlight = 0;
    // The edits queued behind a refused one were based on it, so they are dropped. The copy
    // already holds the refused change, so the whole document is fetched again.
    if (answer.type == kAttachError) {
        replica.appliedQueue.clear();
        fetch(edit.message.document);
        Q_EMIT appliedEditRefused(edit.message.document, errorReasonOf(answer));
        return;
    }
    // The edit is already on the copy, so only the new version is taken before the next queued
    // edit goes out.
    replica.version = quint64(answer.body.value(kAttachFieldVersion).toInteger());
    sendNextApplied(edit.message.document);
}

void AttachedGateway::receive(const ChannelMessage& message)
{
    if (message.type == kAttachState) {
        // Each state message replaces the state, and the first one may complete the attachment.
        m_state = stateOf(message);
        m_stateReceived = true;
        Q_EMIT stateChanged(m_state);
        checkAttached();
    } else if (message.type == kAttachDocument) {
        if (const auto snapshot = documentOf(message))
            takeDocument(*snapshot);
    } else if (message.type == kAttachEdited) {
        if (const auto edit = documentEditOf(message))
            followEdit(*edit);
    } else if (message.type == kAttachLog) {
        for (const LogLine& line : logLinesOf(message))
            Q_EMIT logLine(line.list, line.line);
    } else if (message.type == kAttachSettings) {
        takeSettings(message);
    }
    // A type of a later version means nothing here; it is left alone.
}

void AttachedGateway::takeSettings(const ChannelMessage& message)
{
    std::optional<ServiceSettings> settings = serviceSettingsOf(message);
    if (!settings) {
        // A settings message that cannot be read is only logged; m_settings keeps its former
        // value.
        LogMessage(u"Attached: the service's settings could not be read: "_s +
                   settingsOf(message).refusal);
        return;
    }
    m_settings = std::move(settings);
    Q_EMIT settingsChanged(*m_settings);
}

// True when the answer was one to a settings request.
bool AttachedGateway::answerSettings(qint64 requestId, const ChannelMessage& answer)
{
    // Only ids that sendSettings recorded count; each one is removed as it is answered.
    if (!m_pendingSettings.removeOne(requestId))
        return false;
    if (answer.type == kAttachError) {
        Q_EMIT settingsAnswered(requestId, errorReasonOf(answer));
        return true;
    }
    takeSettings(answer);
    Q_EMIT settingsAnswered(requestId, QString());
    return true;
}

void AttachedGateway::receiveAnswer(qint64 requestId, const ChannelMessage& answer)
{
    // Settings answers are matched first, then edits; any other answer is told apart by its type.
    if (answerSettings(requestId, answer))
        return;
    const auto pending = m_pendingEdits.find(requestId);
    if (pending != m_pendingEdits.end()) {
        // The entry is copied before erase, which ends the life of the stored value.
        const PendingEdit sent = *pending;
        m_pendingEdits.erase(pending);
        if (sent.applied) {
            answerApplied(sent, answer);
            return;
        }
        DocumentEditMessage edit = sent.message;
        if (answer.type == kAttachError) {
            Q_EMIT editAnswered(requestId, errorReasonOf(answer));
            return;
        }
        // When the version the service reports equals the one the edit was based on, no new
        // version was made and the copy is left as it is.
        edit.version = quint64(answer.body.value(kAttachFieldVersion).toInteger());
        if (edit.version != edit.baseVersion)
            followEdit(edit);
        Q_EMIT editAnswered(requestId, QString());
    } else if (answer.type == kAttachError) {
        Q_EMIT requestFailed(requestId, errorReasonOf(answer));
    } else if (answer.type == kAttachImport) {
        Q_EMIT importAnswered(requestId, importResultOf(answer));
    } else if (answer.type == kAttachSendTest) {
        Q_EMIT testSent(requestId, quint64(answer.body.value(kAttachFieldId).toInteger()));
    } else if (answer.type == kAttachDocument) {
        if (const auto snapshot = documentOf(answer))
            takeDocument(*snapshot);
    }
}

// The copy is replaced whole: the bytes are the service's file, read as the file would be.
void AttachedGateway::takeDocument(const DocumentSnapshot& snapshot)
{
    DecodedXml decoded = decodeXmlBytes(
        std::string_view(snapshot.fileBytes.constData(), size_t(snapshot.fileBytes.size())));
    auto document = std::make_unique<XmlDocument>();
    // On an unreadable document the copy, its version and its received flag stay as they were, so
    // a first document that fails keeps attached() from being emitted.
    if (!decoded.ok() || !document->parse(std::move(decoded.text))) {
        LogMessage(u"Attached: the service's %1 could not be read; the window keeps its copy"_s.arg(
            attachedDocumentName(snapshot.document)));
        return;
    }
    Replica& replica = entry(snapshot.document);
    // What the service's file holds: the pages check links against it as against a file read.
    replica.owner->adopt(std::move(document), true);
    replica.version = snapshot.version;
    replica.received = true;
    Q_EMIT documentReplaced(snapshot.document);
    // A replaced document may be the last piece awaited after attach().
    checkAttached();
}

// An edit is carried out on the copy only when the copy is what the service edited; otherwise,
// or when the copy cannot carry it out, the whole document is fetched again.
void AttachedGateway::followEdit(const DocumentEditMessage& edit)
{
    Replica& replica = entry(edit.document);
    // For example, with the copy at 7, an edit based on 7 that made 8 is carried out and the copy
    // moves to 8. An edit based on 6, a missing m_apply or a refusal makes the copy fetch the
    // whole document.
    if (replica.version != edit.baseVersion || !m_apply ||
        !m_apply(edit.document, edit.edit).ok()) {
        fetch(edit.document);
        return;
    }
    replica.version = edit.version;
    Q_EMIT documentEdited(edit.document);
}

void AttachedGateway::fetch(AttachedDocument document)
{
    QCborMap body;
    body.insert(kAttachFieldDocument, attachedDocumentName(document));
    (void)m_client.request(kAttachDocument, body);
}

void AttachedGateway::checkAttached()
{
    // attached() is emitted at most once between one attach() or lost channel and the next.
    if (m_attached || !m_stateReceived)
        return;
    for (const Replica& replica : m_documents) {
        if (!replica.received)
            return;
    }
    m_attached = true;
    Q_EMIT attached();
}
