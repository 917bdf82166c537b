/*
 * Shows a running service in the window instead of an engine of its own. attachTo points the pages
 * at the AttachedGateway's replicas and routes link edits through an AttachedDocumentEditor. It
 * turns the gateway's signals into status bar, tray and page updates. When the service goes, a
 * timer retries attaching every kReattachIntervalMs until attaching succeeds, unless the service
 * refused the window. Imports are sent as bytes; m_importRequest holds the one request awaiting an
 * answer, and its answer, a failure or a disconnection ends it once.
 */
#include "MainWindow.h"

#include "StatusBar.h"
#include "TrayIcon.h"
#include "pages/LinkConfigPage.h"
#include "pages/ZelSettingsPage.h"
#include "pages/ZelTreePane.h"

#include "attach/AttachedDocumentEditor.h"
#include "attach/AttachedGateway.h"
#include "attach/ImportMessages.h"
#include "channel/ChannelLimits.h"
#include "core/Language.h"
#include "forwarding/StatusIcon.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// How long a refused edit stays in the status bar.
constexpr int kRefusalShownMs = 15000;

} // namespace

void MainWindow::attachTo(AttachedGateway& gateway, const QString& channelName)
{
    m_service = &gateway;
    m_channelName = channelName;
    // Set before the page is given its documents, so the grid and count read the service's link
    // copy.
    m_shownLinkDefs = &gateway.replica(AttachedDocument::LinkDefs);
    m_serviceEditor = new AttachedDocumentEditor(gateway, this);
    m_linkPage->setDocuments(&gateway.replica(AttachedDocument::ZelDefs), m_shownLinkDefs,
                             m_serviceEditor);
    // Needs m_service and the link page to be set already, because it connects to both.
    connectServiceImport();
    m_reattachTimer = new QTimer(this);
    // Made here but not started; showServiceGone starts it and a successful attach stops it.
    m_reattachTimer->setInterval(kReattachIntervalMs);
    connect(m_reattachTimer, &QTimer::timeout, this, &MainWindow::reattach);

    // A successful attach stops the retries and forgets an earlier refusal. It then refills the
    // status and every page from the replicas.
    connect(&gateway, &AttachedGateway::attached, this, [this] {
        m_reattachTimer->stop();
        m_serviceRefusal.clear();
        showServiceState(m_service->state());
        showServiceDocuments();
    });
    connect(&gateway, &AttachedGateway::stateChanged, this, &MainWindow::showServiceState);
    // The copies change as the service says: refill what shows them. The window's own edits
    // are shown by the page already and come back as no signal.
    const auto documentChanged = [this] {
        // While detached, replica changes are not shown again; the next attach refills everything.
        if (m_service->isAttached())
            showServiceDocuments();
    };
    connect(&gateway, &AttachedGateway::documentReplaced, this, documentChanged);
    connect(&gateway, &AttachedGateway::documentEdited, this, documentChanged);
    connect(&gateway, &AttachedGateway::logLine, this,
            [this](int list, const QString& line) { addListLine(LogTarget(list), line); });
    connect(&gateway, &AttachedGateway::disconnected, this, &MainWindow::showServiceGone);
    connect(&gateway, &AttachedGateway::refused, this, &MainWindow::showServiceRefusal);
    connect(m_serviceEditor, &AttachedDocumentEditor::refused, this,
            [this](const QString& text) { m_sBar->showMessage(text, kRefusalShownMs); });
    // The request's result is dropped; a refresh shows up as changed documents.
    connect(m_linkPage, &LinkConfigPage::refreshRequested, this,
            [this] { (void)m_service->requestRefresh(); });
    connect(m_ipPage, &ZelSettingsPage::testMessageRequested, this,
            [this](const QString& location, const QString& input, const QString& state) {
                (void)m_service->sendTest(location, input, state);
            });

    connectServiceSettings();

    applyLanguage();
    m_sBar->setPanelText(LangText(131, u"Attaching to the ZelPO service..."_s));
    // Called last, so the attached and refused signals cannot fire before they are connected.
    gateway.attach(channelName);
}

void MainWindow::showServiceState(const GatewayState& state)
{
    m_sBar->setPanelText(state.statusText);
    m_trayX1->setStatusText(state.statusText);
    m_sBar->showLinkState(StatusIcon(state.icon));
    m_trayX1->showLinkState(StatusIcon(state.icon));
}

void MainWindow::showServiceDocuments()
{
    m_linkPage->zelTree().FillZelTree();
    fillDefinitionsGrid();
}

void MainWindow::showServiceRefusal(const QString& reason)
{
    // A stored refusal stops the retries and makes showServiceGone return early; only a successful
    // attach clears it.
    m_serviceRefusal = reason;
    m_reattachTimer->stop();
    m_sBar->setPanelText(reason);
    m_trayX1->setStatusText(reason);
    m_sBar->showLinkState(StatusIcon::Problem);
    m_trayX1->showLinkState(StatusIcon::Problem);
}

void MainWindow::showServiceGone()
{
    if (!m_serviceRefusal.isEmpty())
        return;
    const QString text =
        LangText(130, u"The ZelPO service does not run; this window shows what it held last"_s);
    m_sBar->setPanelText(text);
    m_trayX1->setStatusText(text);
    m_sBar->showLinkState(StatusIcon::Problem);
    m_trayX1->showLinkState(StatusIcon::Problem);
    // Starting only when idle keeps repeated disconnections from pushing the next retry back.
    if (!m_reattachTimer->isActive())
        m_reattachTimer->start();
}

void MainWindow::reattach()
{
    // Only a fully disconnected client attaches again, so a connection attempt already under way
    // is left alone.
    if (m_service->client().state() == ChannelClient::State::Disconnected)
        m_service->attach(m_channelName);
}

// The pane reads the file as its own import does; the service merges it into its catalogue,
// which comes back as the new document before the answer.
void MainWindow::connectServiceImport()
{
    // The pane treats an empty string from sendImport as sent; any other text is the reason it was
    // not.
    m_linkPage->zelTree().setRemoteImport(
        [this](const QString& path, const QByteArray& bytes) { return sendImport(path, bytes); });
    connect(m_service, &AttachedGateway::importAnswered, this,
            [this](qint64 requestId, const ZelImportResult& result) {
                endServiceImport(
                    requestId, [&result](ZelTreePane& tree) { tree.remoteImportAnswered(result); });
            });
    // Failures of other requests reach this too; endServiceImport ignores them because their id
    // differs from m_importRequest.
    connect(m_service, &AttachedGateway::requestFailed, this,
            [this](qint64 requestId, const QString& reason) {
                endServiceImport(requestId,
                                 [&reason](ZelTreePane& tree) { tree.remoteImportFailed(reason); });
            });
    // With no import under way m_importRequest is 0, and nothing is told.
    connect(m_service, &AttachedGateway::disconnected, this, [this] {
        endServiceImport(m_importRequest, [](ZelTreePane& tree) {
            tree.remoteImportFailed(LangText(
                138, u"The ZelPO service stopped before it answered; the import may not have "
                     u"been carried out."_s));
        });
    });
}

QString MainWindow::sendImport(const QString& path, const QByteArray& bytes)
{
    const QString serviceGone =
        LangText(137, u"The ZelPO service does not run; nothing was imported."_s);
    if (!m_service->isAttached())
        return serviceGone;
    // packImportBytes gives nothing when the bytes do not fit a channel frame. The megabyte limit
    // shown uses integer division, so it is rounded down.
    const std::optional<QCborMap> body = packImportBytes(QFileInfo(path).fileName(), bytes);
    if (!body)
        return LangText(136, u"File too large to send to the ZelPO service:"_s) + u' ' + path +
               u" (> %1 MB)"_s.arg(kChannelMaxFrameSize / (1024 * 1024));
    // 0 means the request was not sent, which is reported the same way as a service that is gone.
    m_importRequest = m_service->requestImport(*body);
    return m_importRequest == 0 ? serviceGone : QString();
}

void MainWindow::endServiceImport(qint64 requestId, const std::function<void(ZelTreePane&)>& tell)
{
    // Clearing m_importRequest makes the first answer end the import. A later answer, failure or
    // disconnection for the same id is then ignored.
    if (requestId == 0 || requestId != m_importRequest)
        return;
    m_importRequest = 0;
    tell(m_linkPage->zelTree());
}
