#include "MainWindow.h"

#include "StatusBar.h"
#include "TrayIcon.h"
#include "pages/LinkConfigPage.h"
#include "pages/ZelSettingsPage.h"
#include "pages/ZelTreePane.h"

#include "attach/AttachedDocumentEditor.h"
#include "attach/AttachedGateway.h"
#include "forwarding/StatusIcon.h"

#include <QToolButton>

namespace {

const char kServiceGoneText[] =
    "The ZelPO service does not run; this window shows what it held last";
// How long a refused edit stays in the status bar.
constexpr int kRefusalShownMs = 15000;

} // namespace

void MainWindow::attachTo(AttachedGateway& gateway, const QString& channelName)
{
    m_service = &gateway;
    m_channelName = channelName;
    m_shownLinkDefs = &gateway.replica(AttachedDocument::LinkDefs);
    m_serviceEditor = new AttachedDocumentEditor(gateway, this);
    m_linkPage->setDocuments(&gateway.replica(AttachedDocument::ZelDefs), m_shownLinkDefs,
                             m_serviceEditor);
    // An import stores and merges the catalogue file itself, which only the service may write.
    if (auto* import = m_linkPage->zelTree().findChild<QToolButton*>(QStringLiteral("tbImport")))
        import->hide();
    m_reattachTimer = new QTimer(this);
    m_reattachTimer->setInterval(kReattachIntervalMs);
    connect(m_reattachTimer, &QTimer::timeout, this, &MainWindow::reattach);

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
    connect(m_linkPage, &LinkConfigPage::refreshRequested, this,
            [this] { (void)m_service->requestRefresh(); });
    connect(m_ipPage, &ZelSettingsPage::testMessageRequested, this,
            [this](const QString& location, const QString& input, const QString& state) {
                (void)m_service->sendTest(location, input, state);
            });

    connectServiceSettings();

    applyLanguage();
    m_sBar->setPanelText(QStringLiteral("Attaching to the ZelPO service..."));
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
    const QString text = QString::fromLatin1(kServiceGoneText);
    m_sBar->setPanelText(text);
    m_trayX1->setStatusText(text);
    m_sBar->showLinkState(StatusIcon::Problem);
    m_trayX1->showLinkState(StatusIcon::Problem);
    if (!m_reattachTimer->isActive())
        m_reattachTimer->start();
}

void MainWindow::reattach()
{
    if (m_service->client().state() == ChannelClient::State::Disconnected)
        m_service->attach(m_channelName);
}
