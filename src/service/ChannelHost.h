#pragma once

#include "attach/AttachMessages.h"
#include "attach/DocumentEditApplier.h"
#include "attach/SettingsMessage.h"
#include "channel/ChannelServer.h"
#include "core/Log.h"
#include "forwarding/StatusIcon.h"

#include <QObject>

#include <array>

class DocumentOwner;
class Engine;
class QTimer;
class WindowImport;
struct ZelImportResult;

// The service's face to attached windows: every window it welcomes gets the engine's state, its
// settings and both editable documents, then each change as it happens, and every line of the two
// traffic lists. Windows ask for a refresh, a test line, an edit, an import or new settings; an
// edit is carried out on the engine's own documents, saved, and passed on to the other windows;
// an imported catalogue reaches every window as the new document; settings are written to the
// settings file and passed on. Only the process that holds the data directory's lock may make one.
class ChannelHost : public QObject
{
    Q_OBJECT
public:
    // Follows the engine from now on; make it before the engine opens its documents or starts.
    ChannelHost(Engine& engine, const QString& programVersion, QObject* parent = nullptr);
    ~ChannelHost() override;

    ChannelListenResult listen(const QString& name);
    ChannelServer& server() { return *m_server; }

    // The program's edits on the engine's documents unless a test sets another; with none,
    // edits are refused.
    void setEditApplier(DocumentEditApplier apply) { m_apply = std::move(apply); }

    // Windows see and change the settings kept in file from now on: current is what the file
    // holds, account the one the service runs under. Without it a window's settings are refused.
    void hostSettings(const QString& file, const ServiceSettings& current);
    const ServiceSettings& settings() const { return m_settings; }

    // Grows with every change of the document the host sees.
    quint64 version(AttachedDocument document) const { return tracked(document).version; }
    GatewayState state() const;

private:
    struct Tracked
    {
        DocumentOwner* owner = nullptr;
        quint64 version = 1;
        // A window's edit is being carried out: it is passed on as an edit, not as the whole
        // document.
        bool windowEdit = false;
        QTimer* broadcast = nullptr;
    };

    Tracked& tracked(AttachedDocument document);
    const Tracked& tracked(AttachedDocument document) const;
    void track(AttachedDocument document, DocumentOwner& owner);
    void documentChanged(AttachedDocument document);
    void flushDocumentBroadcasts();
    DocumentSnapshot snapshot(AttachedDocument document) const;
    void welcome(quint64 clientId);
    void receive(quint64 clientId, const ChannelMessage& message);
    void receiveEdit(quint64 clientId, const ChannelMessage& message);
    void receiveImport(quint64 clientId, const ChannelMessage& message);
    void answerImport(const ChannelMessage& answer);
    void receiveSettings(quint64 clientId, const ChannelMessage& message);
    void sendToOthers(quint64 clientId, const ChannelMessage& message);
    int unlinkedCount() const;
    // False when the windows have this state already.
    bool broadcastStateIfChanged();
    void broadcastLog(LogTarget target, const QString& line);
    void flushLog();

    Engine& m_engine;
    ChannelServer* m_server;
    std::array<Tracked, 2> m_documents;
    DocumentEditApplier m_apply;
    StatusIcon m_icon;
    QString m_statusText;
    mutable int m_unlinked = 0;
    mutable quint64 m_unlinkedRevision = 0;
    mutable bool m_unlinkedCounted = false;
    GatewayState m_sentState;
    WindowImport* m_import;
    // The window whose import runs, and its request.
    quint64 m_importClient = 0;
    ChannelMessage m_importRequest;
    QString m_settingsFile;
    ServiceSettings m_settings;
    // Traffic lines gathered to be sent together.
    QList<LogLine> m_logBatch;
    QTimer* m_logFlush = nullptr;
};
