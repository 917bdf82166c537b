#pragma once

#include "AttachMessages.h"
#include "DocumentEditApplier.h"
#include "ImportMessages.h"
#include "SettingsMessage.h"

#include "channel/ChannelClient.h"
#include "store/DocumentOwner.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <array>
#include <optional>

// A window's view of the running service: the channel to it, copies of LinkDefs and ZelDefs
// that follow the service's documents, and the service's state. It never opens the files;
// edits go to the service, and the copies change only as the service says.
class AttachedGateway : public QObject
{
    Q_OBJECT
public:
    explicit AttachedGateway(const QString& programVersion, QObject* parent = nullptr);
    ~AttachedGateway() override;

    // Connects to the service listening under name (serviceChannelName() in the program).
    void attach(const QString& name);
    void detach();
    // Welcomed, with the state and both documents received.
    bool isAttached() const { return m_attached; }
    ChannelClient& client() { return m_client; }

    // How edits, the window's own and those of other windows, are carried out on the copies:
    // the program's edits unless a test sets another. Without one, every edit makes the copy
    // fetch the document.
    void setEditApplier(DocumentEditApplier apply) { m_apply = std::move(apply); }

    const GatewayState& state() const { return m_state; }
    // What the service's settings file holds, once the service said so.
    const std::optional<ServiceSettings>& serviceSettings() const { return m_settings; }
    // The copies, for the pages to read; they hold the service's content once attached.
    DocumentOwner& replica(AttachedDocument document)
    {
        return *m_documents[size_t(document)].owner;
    }
    quint64 version(AttachedDocument document) const
    {
        return m_documents[size_t(document)].version;
    }

    // Requests; each returns its id (0 when not attached), which the answer's signal names.
    qint64 requestRefresh();
    qint64 sendTest(const QString& location, const QString& input, const QString& state);
    // An exchange file packed by packImportFile, for the service to merge into its catalogue.
    qint64 requestImport(const QCborMap& body);
    // An edit of the copy's current version; the copy follows once the service carried it out.
    qint64 requestEdit(AttachedDocument document, const QCborValue& edit);
    // An edit already carried out on the copy (the page needs its result at once). The edits of
    // one document go to the service one after another, each on the version the previous one
    // made, so that a dialog's two edits in a row are not refused as out of date.
    void sendAppliedEdit(AttachedDocument document, const QCborValue& edit);
    // Settings for the service to write to its settings file; they act at its next start.
    qint64 sendSettings(const Settings& settings);

Q_SIGNALS:
    // The state and both documents are here.
    void attached();
    void stateChanged(const GatewayState& state);
    // A copy took the service's whole document.
    void documentReplaced(AttachedDocument document);
    // A copy followed one edit (this window's or another's).
    void documentEdited(AttachedDocument document);
    void logLine(int list, const QString& line);
    // The answer to requestEdit: an empty refusal when the service carried it out.
    void editAnswered(qint64 requestId, const QString& refusal);
    // The service did not carry out an edit sent by sendAppliedEdit (nor those queued after it):
    // the copy takes the service's document again.
    void appliedEditRefused(AttachedDocument document, const QString& reason);
    // The answer to sendTest: the link's id of the queued line.
    void testSent(qint64 requestId, quint64 messageId);
    // The answer to requestImport when the service read the file (imported or refused).
    void importAnswered(qint64 requestId, const ZelImportResult& result);
    // The answer to any other request the service could not carry out.
    void requestFailed(qint64 requestId, const QString& reason);
    // The service's settings, at the welcome and whenever a window changed them.
    void settingsChanged(const ServiceSettings& settings);
    // The answer to sendSettings: an empty refusal when the service wrote them.
    void settingsAnswered(qint64 requestId, const QString& refusal);
    // The service sent this window away; the reason is for the operator.
    void refused(const QString& reason);
    void disconnected(const QString& reason);

private:
    struct PendingEdit
    {
        DocumentEditMessage message;
        // Carried out on the copy when it was sent: the answer only brings the new version.
        bool applied = false;
    };

    struct Replica
    {
        DocumentOwner* owner = nullptr;
        quint64 version = 0;
        bool received = false;
        // The applied edit the service has yet to answer, and those waiting behind it.
        qint64 appliedInFlight = 0;
        QList<QCborValue> appliedQueue;
    };

    Replica& entry(AttachedDocument document) { return m_documents[size_t(document)]; }
    void receive(const ChannelMessage& message);
    void receiveAnswer(qint64 requestId, const ChannelMessage& answer);
    bool answerSettings(qint64 requestId, const ChannelMessage& answer);
    void takeSettings(const ChannelMessage& message);
    void takeDocument(const DocumentSnapshot& snapshot);
    void followEdit(const DocumentEditMessage& edit);
    void fetch(AttachedDocument document);
    void sendNextApplied(AttachedDocument document);
    void answerApplied(const PendingEdit& edit, const ChannelMessage& answer);
    void forgetEdits();
    void checkAttached();
    void lose(const QString& reason);

    ChannelClient m_client;
    std::array<Replica, 2> m_documents;
    DocumentEditApplier m_apply;
    GatewayState m_state;
    bool m_stateReceived = false;
    bool m_attached = false;
    // Edits asked for and not yet answered.
    QHash<qint64, PendingEdit> m_pendingEdits;
    std::optional<ServiceSettings> m_settings;
    // Settings requests not yet answered.
    QList<qint64> m_pendingSettings;
};
