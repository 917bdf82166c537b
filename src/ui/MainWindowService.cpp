#include "MainWindow.h"

#include "QuestionBox.h"
#include "StatusBar.h"
#include "TrayIcon.h"
#include "pages/OfficeSettingsPage.h"
#include "pages/ZelSettingsPage.h"

#include "attach/AttachedGateway.h"
#include "attach/ServiceControl.h"
#include "core/Language.h"
#include "core/Log.h"

using namespace Qt::StringLiterals;

// Beside a service the settings pages show and change the service's settings file. Settings act
// at a start, so a save is followed by the offer to restart the service, and a service that went
// away is offered to be started again: by the window where this account may, otherwise by naming
// the command.
void MainWindow::connectServiceSettings()
{
    m_serviceRunner = new ServiceCommandRunner(this);
    if (!m_askAboutService)
        m_askAboutService = [this](const QString& text) {
            return askYesNo(this, QMessageBox::Question, LangText(3, u"Warning"_s), text);
        };
    if (!m_tellAboutService)
        m_tellAboutService = [this](const QString& text) {
            QMessageBox::information(this, windowTitle(), text);
        };
    m_ipPage->setSaveOffered(true);
    m_officePage->setSaveOffered(true);
    connect(m_service, &AttachedGateway::settingsChanged, this, &MainWindow::showServiceSettings);
    connect(m_service, &AttachedGateway::settingsAnswered, this,
            &MainWindow::serviceSettingsAnswered);
    connect(m_ipPage, &ZelSettingsPage::saveSettingsRequested, this,
            &MainWindow::saveServiceSettings);
    connect(m_officePage, &OfficeSettingsPage::saveSettingsRequested, this,
            &MainWindow::saveServiceSettings);
    connect(m_service, &AttachedGateway::attached, this, [this] {
        m_sBar->setStartServiceOffered(false);
        m_trayX1->setStartServiceOffered(false);
    });
    connect(m_service, &AttachedGateway::disconnected, this, [this] {
        if (m_settingsRequest != 0)
            serviceSettingsAnswered(m_settingsRequest, u"the ZelPO service does not run"_s);
        m_sBar->setStartServiceOffered(m_serviceRefusal.isEmpty());
        m_trayX1->setStartServiceOffered(m_serviceRefusal.isEmpty());
    });
    const auto startService = [this] { offerServiceControl(ServiceAction::Start); };
    connect(m_sBar, &StatusBar::startServiceRequested, this, startService);
    connect(m_trayX1, &TrayIcon::startServiceRequested, this, startService);
    connect(m_serviceRunner, &ServiceCommandRunner::finished, this,
            &MainWindow::serviceControlFinished);
}

void MainWindow::showServiceSettings(const ServiceSettings& service)
{
    m_ipPage->showSettings(service.settings);
    m_officePage->showSettings(service.settings);
}

// Both pages go together, as they are saved together at a window's own exit.
void MainWindow::saveServiceSettings()
{
    const auto& known = m_service->serviceSettings();
    Settings settings = known ? known->settings : Settings{};
    m_ipPage->readSettings(settings);
    m_officePage->readSettings(settings);
    m_settingsRequest = m_service->sendSettings(settings);
    if (m_settingsRequest == 0)
        m_tellAboutService(LangText(124, u"The settings were not saved:"_s) +
                           u" the ZelPO service does not run"_s);
}

// Closing saves what the pages changed, as a window's own exit does; the window stays open
// when the service refuses them, so that they are not lost unseen.
bool MainWindow::saveServiceSettingsBeforeClosing()
{
    if (m_closeWhenSettled)
        return true; // asked again while the first close waits for the service
    const auto& known = m_service->serviceSettings();
    if (!known || !m_service->isAttached())
        return false;
    Settings shown = known->settings;
    m_ipPage->readSettings(shown);
    m_officePage->readSettings(shown);
    if (shown == known->settings)
        return false;
    m_closeWhenSettled = true;
    saveServiceSettings();
    return m_settingsRequest != 0;
}

void MainWindow::serviceSettingsAnswered(qint64 requestId, const QString& refusal)
{
    if (requestId != m_settingsRequest)
        return;
    m_settingsRequest = 0;
    if (!refusal.isEmpty()) {
        m_closeWhenSettled = false;
        m_tellAboutService(LangText(124, u"The settings were not saved:"_s) + u' ' + refusal);
        return;
    }
    offerServiceControl(ServiceAction::Restart);
    // A restart under way would be cut off with the window: it ends when that is done.
    if (m_closeWhenSettled && !m_serviceRunner->isRunning())
        Q_EMIT terminateRequested();
}

void MainWindow::offerServiceControl(ServiceAction action)
{
    if (m_serviceRunner->isRunning())
        return;
    const auto& known = m_service->serviceSettings();
    const ServiceControlPlan plan =
        serviceControlPlan(action, localServiceControlFacts(known ? known->account : QString()));
    const bool restart = action == ServiceAction::Restart;
    if (!plan.runHere) {
        const QString why =
            restart ? LangText(119, u"The settings are saved; they take effect when the ZelPO "
                                    u"service starts again. This account may not restart it; "
                                    u"have it restarted with:"_s)
                    : LangText(121, u"This account may not start the ZelPO service; have it "
                                    u"started with:"_s);
        m_tellAboutService(why + u"\n\n"_s + plan.command);
        return;
    }
    if (restart && !m_askAboutService(LangText(118, u"The settings are saved; they take effect "
                                                    u"when the ZelPO service starts again. "
                                                    u"Restart the ZelPO service now?"_s)))
        return;
    m_runningServiceFailure = restart
                                  ? LangText(122, u"The ZelPO service could not be restarted:"_s)
                                  : LangText(123, u"The ZelPO service could not be started:"_s);
    m_runningServiceCommand = plan.command;
    LogMessage(u"Window: %1 the ZelPO service: %2"_s.arg(restart ? u"restarting"_s : u"starting"_s,
                                                         plan.command));
    if (!m_serviceRunner->run(plan.steps))
        LogMessage(u"Window: the ZelPO service is being started or restarted already"_s);
}

// Success shows by itself: the window attaches again once the service runs.
void MainWindow::serviceControlFinished(const QString& failure)
{
    if (!failure.isEmpty()) {
        LogMessage(u"Window: "_s + m_runningServiceFailure + u' ' + failure);
        m_tellAboutService(m_runningServiceFailure + u' ' + failure + u"\n\n"_s +
                           m_runningServiceCommand);
    }
    if (m_closeWhenSettled)
        Q_EMIT terminateRequested();
}
