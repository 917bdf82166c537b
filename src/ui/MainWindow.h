#pragma once

#include "core/Clock.h"
#include "core/Log.h"
#include "core/ZelTimeMachine.h"
#include "forwarding/Gateway.h"

#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <functional>

class AttachedDocumentEditor;
class AttachedGateway;
class DocumentOwner;
struct GatewayState;
class LinkConfigPage;
class OfficeSettingsPage;
class QTabWidget;
class ServiceCommandRunner;
enum class ServiceAction;
struct ServiceSettings;
class StatusBar;
class TrayIcon;
class ZelSettingsPage;
class ZelTreePane;

// The operator's window over a gateway that the program assembles and owns (settings, engine,
// start-up and orderly shutdown). The window runs the gateway's start-up with its own steps
// between, is handed the engine once it is made, and adds the pages, the status bar, the tray
// and the exit question. Beside a running service the window shows the service instead
// (attachTo()): the gateway is then never started, and closing ends the view only.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // gateway outlives the window.
    explicit MainWindow(Gateway& gateway, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Runs the start-up sequence; the state machines start whatever happens.
    void FormCreate();

    // Asks the operator; on Yes runs the orderly shutdown.
    void FormClose();
    // The orderly shutdown without the question (service stop, Ctrl+C).
    void startShutdown();

    // Replaces the exit question (tests).
    void setExitConfirmation(std::function<bool()> confirm) { m_confirmExit = std::move(confirm); }
    // The text of the exit question FormClose() asks: it names the documents whose changes
    // could not be saved and will be lost.
    QString exitQuestion() const;

    const Settings& settings() const { return m_gateway.settings(); }
    const QString& SettingsFile() const { return m_gateway.settingsFile(); }
    QString Language() const { return settings().language; }
    int WatchdogId() const { return m_gateway.watchdogId(); }
    bool ClosingRequested() const;
    bool MainMachineStopped() const;

    // Handed over by FormCreate() once the gateway has made it; shown until the program ends.
    void setEngine(Engine& engine);
    Engine& engine() { return *m_engine; }
    // Shows the service listening under channelName, instead of an engine of its own: the pages
    // read the gateway's copies and edit through the service. When the service goes, the window
    // says so and attaches again by itself. gateway outlives the window.
    void attachTo(AttachedGateway& gateway, const QString& channelName);
    bool showsService() const { return m_service != nullptr; }
    // How often a window that lost its service tries to attach again.
    static constexpr int kReattachIntervalMs = 2000;
    // The two state machines, for diagnostics and tests.
    const tZelTimeMachine& tmmMain() const;
    const tZelTimeMachine& tmmSockets() const;
    StatusBar& statusBar() { return *m_sBar; }
    // Replace the questions and notices about the service (tests): ask answers Yes with true.
    void setServiceDialogs(std::function<bool(const QString&)> ask,
                           std::function<void(const QString&)> tell)
    {
        m_askAboutService = std::move(ask);
        m_tellAboutService = std::move(tell);
    }

    // Hides the window and its task-bar entry (minimises where there is no tray).
    void hideToTray();
    // A second start asked for this window: restores and raises it as the tray's
    // "Open" does, and notes it in the log.
    void bringToFront();

Q_SIGNALS:
    // The close timer decided that the program ends now.
    void terminateRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildPages();
    void fillDefinitionsGrid();
    void showUnlinkedCount();
    void centreOnScreen();
    void applyLanguage();
    void showLoadedSettings();
    void applyWindowTitle();
    void applyCaptions();
    // The same choice the language table makes; for the few captions it has no entry for.
    bool runsInDutch() const { return settings().language == u"NLD"; }
    void addListLine(LogTarget target, const QString& line);
    void showServiceState(const GatewayState& state);
    void showServiceDocuments();
    void showServiceGone();
    void showServiceRefusal(const QString& reason);
    void reattach();
    // MainWindowAttached.cpp: an import the service carries out.
    void connectServiceImport();
    QString sendImport(const QString& path, const QByteArray& bytes);
    void endServiceImport(qint64 requestId, const std::function<void(ZelTreePane&)>& tell);
    void connectServiceSettings();
    void showServiceSettings(const ServiceSettings& service);
    void saveServiceSettings();
    // True when the pages hold settings the service does not have yet: they are sent, and the
    // window ends itself once the service wrote them and a restart offered was done.
    [[nodiscard]] bool saveServiceSettingsBeforeClosing();
    void serviceSettingsAnswered(qint64 requestId, const QString& refusal);
    void offerServiceControl(ServiceAction action);
    void serviceControlFinished(const QString& failure);
    [[nodiscard]] Settings settingsToSave() const;

    Gateway& m_gateway;
    Engine* m_engine = nullptr;
    // The links the grid and the "Not linked" count read: the engine's or the service's copy.
    DocumentOwner* m_shownLinkDefs = nullptr;
    AttachedGateway* m_service = nullptr;
    AttachedDocumentEditor* m_serviceEditor = nullptr;
    QString m_channelName;
    // Why the service sent this window away; asking again would only hear it again.
    QString m_serviceRefusal;
    QTimer* m_reattachTimer = nullptr;
    // The import the service is carrying out for this window; 0 when none.
    qint64 m_importRequest = 0;
    // The settings request whose answer the window waits for, and the run that starts or
    // restarts the service with the command to name when it fails.
    qint64 m_settingsRequest = 0;
    bool m_closeWhenSettled = false;
    ServiceCommandRunner* m_serviceRunner = nullptr;
    QString m_runningServiceFailure;
    QString m_runningServiceCommand;
    std::function<bool(const QString&)> m_askAboutService;
    std::function<void(const QString&)> m_tellAboutService;
    std::function<bool()> m_confirmExit;
    // The documents whose edits could not be saved when the exit question was asked.
    QStringList m_unsavedAtExit;

    QTabWidget* m_pctlDde = nullptr;
    LinkConfigPage* m_linkPage = nullptr;
    ZelSettingsPage* m_ipPage = nullptr;
    OfficeSettingsPage* m_officePage = nullptr;
    StatusBar* m_sBar = nullptr;
    TrayIcon* m_trayX1 = nullptr;
};
