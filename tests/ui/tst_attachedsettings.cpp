// The settings pages of a window beside a running service: they show the service's settings,
// "Save settings" has the service write them, and the window then offers to restart the service
// where this account may, or names the command; a service that went away is offered to be
// started the same way.
#include "EngineHarness.h"
#include "ForwardingFixtures.h"

#include "attach/AttachedGateway.h"
#include "attach/ServiceControl.h"
#include "core/Language.h"
#include "core/Settings.h"
#include "forwarding/Gateway.h"
#include "service/ChannelHost.h"
#include "ui/MainWindow.h"
#include "ui/StatusBar.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Qt::StringLiterals;
using namespace ForwardingFixtures;

namespace {

// Given to each window's AttachedGateway and to the ChannelHost in startService, so both ends of
// the channel are built with the same value.
const QString kProgram = u"1.0.0"_s;
// The account the service is hosted for when it is not this process's own; the expected restart
// and start commands name it after --machine=.
const QString kOtherAccount = u"zelsvc-elsewhere"_s;

// These are the settings the hosted service starts with. The pages should show them as edtAddress
// "zel.kas.local", MaskEdit1 "8200" and SpinEdit1 3. A save that leaves the port untouched must
// still write 8200.
Settings serviceSettings()
{
    Settings settings;
    settings.zelHost = u"zel.kas.local"_s;
    settings.zelPort = 8200;
    settings.watchdogId = 3;
    return settings;
}

// A window as the program makes it beside the service, whose questions and notices about the
// service are noted instead of shown.
struct AttachedWindow
{
    // Declared before window, which takes it in its constructor, so it is built before the window
    // and destroyed after it.
    Gateway unstarted;
    AttachedGateway service{kProgram};
    MainWindow window{unstarted};
    // Texts of the questions the window put; the first lambda below answers every one with false.
    QStringList asked;
    // Texts of the notices the window gave. After one save, exactly one of asked and told gains
    // one entry, which the first test checks through their summed size.
    QStringList told;

    // The dialog hooks are set before attachTo, so anything the attached window asks or tells from
    // then on lands in asked and told.
    explicit AttachedWindow(const QString& channel)
    {
        window.setServiceDialogs(
            [this](const QString& text) {
                asked << text;
                return false; // never restarts this computer's real service
            },
            [this](const QString& text) { told << text; });
        window.attachTo(service, channel);
    }

    // Finds the window's child of type T by object name and dereferences it, so each name passed
    // must exist among the window's children.
    template <typename T> T& control(const QString& name) { return *window.findChild<T*>(name); }
};

} // namespace

// Each test starts its own service through startService, and cleanup tears it down. All tests
// share m_dir, its channel path and the settings file path inside it.
class TstAttachedSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void pagesShowTheServicesSettingsAndSaveWritesThem_data();
    void pagesShowTheServicesSettingsAndSaveWritesThem();
    void refusedSettingsAreShown();
    void goneServiceIsOfferedToStart();
    void closingSavesChangedSettingsFirst();

private:
    void startService(const QString& account);
    std::unique_ptr<AttachedWindow> attachedWindow();
    // The same path serves the host's listen and each window's attachTo.
    QString channel() const { return m_dir.filePath(u"zelpo.channel"_s); }

    // Lives as long as the test object, so its files outlast single tests; init therefore removes
    // the settings file.
    QTemporaryDir m_dir;
    QString m_settingsFile;
    std::unique_ptr<EngineHarness> m_harness;
    // Built over m_harness's engine; cleanup and goneServiceIsOfferedToStart reset it before the
    // harness.
    std::unique_ptr<ChannelHost> m_host;
};

// The expected messages below are English, so the ENG table is loaded. Removing the settings file
// lets refusedSettingsAreShown and closingSavesChangedSettingsFirst assert that nothing was
// written.
void TstAttachedSettings::init()
{
    FillLanguageTable(u"ENG"_s);
    m_settingsFile = m_dir.filePath(u"ZelLocal.INI"_s);
    QFile::remove(m_settingsFile);
}

// The host goes first, then the harness whose engine it was given.
void TstAttachedSettings::cleanup()
{
    m_host.reset();
    m_harness.reset();
    resetLanguageTable();
}

// Builds the engine with the shared fixtures and one alarm, and hosts the settings file with
// serviceSettings under the given account. The host listens on channel() before the harness
// starts.
void TstAttachedSettings::startService(const QString& account)
{
    m_harness = std::make_unique<EngineHarness>();
    m_harness->writeLinkDefs(linkDefs(""));
    m_harness->writeZelDefs(zelDefs(0, 0));
    m_harness->setAlarms(kOneAlarm);
    m_harness->create();
    m_host = std::make_unique<ChannelHost>(m_harness->engine(), kProgram);
    // The account chosen here decides how a save ends. For processAccount() the window asks to
    // restart; for any other account it gives a notice naming the systemctl command.
    m_host->hostSettings(m_settingsFile, {serviceSettings(), account});
    QVERIFY(m_host->listen(channel()).ok());
    QVERIFY(m_harness->start());
}

// Yields null when settingsChanged does not come within five seconds, and callers QVERIFY the
// pointer. The spy is made after the constructor's attachTo, so this relies on the signal being
// emitted later from the event loop.
std::unique_ptr<AttachedWindow> TstAttachedSettings::attachedWindow()
{
    auto window = std::make_unique<AttachedWindow>(channel());
    QSignalSpy settings(&window->service, &AttachedGateway::settingsChanged);
    if (!settings.wait(5000))
        return nullptr;
    return window;
}

void TstAttachedSettings::pagesShowTheServicesSettingsAndSaveWritesThem_data()
{
    QTest::addColumn<bool>("ownAccount");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("told");
    // Exactly one of asked and told is expected per row. The null QString for the other one
    // matches what value(0) returns on an empty list.
    QTest::newRow("service of this account: asked to restart it")
        << true
        << u"The settings are saved; they take effect when the ZelPO service starts again. "
           u"Restart the ZelPO service now?"_s
        << QString();
    QTest::newRow("service of another account: told the command")
        << false << QString()
        << u"The settings are saved; they take effect when the ZelPO service starts again. This "
           u"account may not restart it; have it restarted with:\n\nsudo systemctl --user "
           u"--machine=zelsvc-elsewhere@ restart zelpo"_s;
}

void TstAttachedSettings::pagesShowTheServicesSettingsAndSaveWritesThem()
{
#ifdef Q_OS_WIN
    QSKIP("On Windows the Service Control Manager decides who may restart the service");
#endif
    QFETCH(bool, ownAccount);
    QFETCH(QString, asked);
    QFETCH(QString, told);
    startService(ownAccount ? processAccount() : kOtherAccount);
    // Two windows on the same service: editor changes and saves, viewer only has to follow.
    const auto editor = attachedWindow();
    const auto viewer = attachedWindow();
    QVERIFY(editor && viewer);
    QCOMPARE(editor->control<QLineEdit>(u"edtAddress"_s).text(), u"zel.kas.local"_s);
    QCOMPARE(editor->control<QLineEdit>(u"MaskEdit1"_s).text(), u"8200"_s);
    QCOMPARE(editor->control<QSpinBox>(u"SpinEdit1"_s).value(), 3);
    QVERIFY(!editor->control<QPushButton>(u"btnSaveSettings"_s).isHidden());
    QVERIFY(!editor->control<QPushButton>(u"btnSaveOfficeSettings"_s).isHidden());

    editor->control<QLineEdit>(u"edtAddress"_s).setText(u"zel2.kas.local"_s);
    editor->control<QSpinBox>(u"SpinEdit1"_s).setValue(6);
    editor->control<QCheckBox>(u"cbPCU"_s).setChecked(false);
    // Saves through btnSaveOfficeSettings; refusedSettingsAreShown uses btnSaveSettings instead.
    editor->control<QPushButton>(u"btnSaveOfficeSettings"_s).click();

    // The service answers the save asynchronously, so this waits until one text has arrived in
    // either list.
    QTRY_COMPARE(editor->asked.size() + editor->told.size(), 1);
    QCOMPARE(editor->asked.value(0), asked);
    QCOMPARE(editor->told.value(0), told);
    Settings written;
    // An empty problem list means the file the service wrote loaded without complaint.
    QCOMPARE(LoadSettings(m_settingsFile, written), QStringList());
    QCOMPARE(written.zelHost, u"zel2.kas.local"_s);
    // The port was not edited, so it keeps 8200 from serviceSettings.
    QCOMPARE(written.zelPort, 8200);
    QCOMPARE(written.watchdogId, 6);
    // Unticking cbPCU is written as sendPcu false.
    QCOMPARE(written.sendPcu, false);
    // The other window shows what the service holds now, and asks nothing.
    QTRY_COMPARE(viewer->control<QLineEdit>(u"edtAddress"_s).text(), u"zel2.kas.local"_s);
    // Once the address has arrived, the rest of the same change is read without waiting.
    QCOMPARE(viewer->control<QSpinBox>(u"SpinEdit1"_s).value(), 6);
    QCOMPARE(viewer->control<QCheckBox>(u"cbPCU"_s).isChecked(), false);
    // Only the window that saved gets a question or a notice.
    QCOMPARE(viewer->asked.size() + viewer->told.size(), 0);
}

void TstAttachedSettings::refusedSettingsAreShown()
{
    startService(kOtherAccount);
    const auto window = attachedWindow();
    QVERIFY(window);
    window->control<QLineEdit>(u"MaskEdit1"_s).clear(); // the port reads as 0
    window->control<QPushButton>(u"btnSaveSettings"_s).click();
    // The refusal comes back asynchronously as one notice that starts with the fixed prefix and
    // names the refused field.
    QTRY_COMPARE(window->told.size(), 1);
    QVERIFY2(window->told.first().startsWith(u"The settings were not saved: "_s),
             qPrintable(window->told.first()));
    QVERIFY2(window->told.first().contains(u"zelPort"_s), qPrintable(window->told.first()));
    QVERIFY(window->asked.isEmpty());
    // The refused save wrote no file, and init had removed any earlier one.
    QVERIFY(!QFile::exists(m_settingsFile));
}

void TstAttachedSettings::goneServiceIsOfferedToStart()
{
#ifdef Q_OS_WIN
    QSKIP("On Windows the Service Control Manager decides who may start the service");
#endif
    startService(kOtherAccount);
    const auto window = attachedWindow();
    QVERIFY(window);
    // This button stays hidden while the service is attached.
    auto* start = window->window.statusBar().findChild<QToolButton*>(u"btnStartService"_s);
    QVERIFY(start);
    QVERIFY(start->isHidden());

    // Destroying the host and the harness stops the service, and the window then shows the button.
    m_host.reset();
    m_harness.reset();
    QTRY_VERIFY(!start->isHidden());
    QCOMPARE(start->accessibleName(), u"Start the ZelPO service"_s);
    // The window mostly runs hidden: the tray's menu offers it too.
    auto* trayStart = window->window.findChild<QAction*>(u"actTrayStartService"_s);
    QVERIFY(trayStart);
    QVERIFY(trayStart->isVisible());
    QCOMPARE(trayStart->text(), u"Start the ZelPO service"_s);
    trayStart->trigger();
    // Checked at once, so the tray action's notice is recorded synchronously; under kOtherAccount
    // it is the command notice.
    QCOMPARE(window->told.size(), 1);
    // Cleared so that the button's notice is compared on its own.
    window->told.clear();
    start->click();
    QCOMPARE(window->told,
             QStringList{u"This account may not start the ZelPO service; have it started "
                         u"with:\n\nsudo systemctl --user --machine=zelsvc-elsewhere@ start "
                         u"zelpo"_s});

    // Listens on the same channel path again. The window attaches by itself within three reattach
    // intervals plus five seconds.
    startService(kOtherAccount);
    QSignalSpy attached(&window->service, &AttachedGateway::attached);
    QVERIFY(attached.wait(3 * MainWindow::kReattachIntervalMs + 5000));
    QVERIFY(start->isHidden());
    // The tray menu also drops the entry once the window is attached again.
    QVERIFY(!trayStart->isVisible());
}

// As a window's own exit saves its settings, closing an attached window has the service save
// what its pages changed; it ends once the service answered, and stays open on a refusal.
void TstAttachedSettings::closingSavesChangedSettingsFirst()
{
#ifdef Q_OS_WIN
    QSKIP("On Windows the Service Control Manager decides who may restart the service");
#endif
    startService(kOtherAccount);
    const auto window = attachedWindow();
    QVERIFY(window);
    // Always confirms, so only the settings decide whether the window ends.
    window->window.setExitConfirmation([] { return true; });
    QSignalSpy terminate(&window->window, &MainWindow::terminateRequested);

    // Nothing changed: the view ends at once and nothing is written.
    window->window.FormClose();
    // With nothing changed, FormClose ends the view synchronously.
    QCOMPARE(terminate.size(), 1);
    QVERIFY(!QFile::exists(m_settingsFile));

    // A refused change keeps the window open, with the reason.
    window->control<QLineEdit>(u"MaskEdit1"_s).clear();
    window->window.FormClose();
    // The refusal arrives asynchronously, and terminateRequested is not emitted a second time.
    QTRY_COMPARE(window->told.size(), 1);
    QVERIFY2(window->told.first().startsWith(u"The settings were not saved: "_s),
             qPrintable(window->told.first()));
    QCOMPARE(terminate.size(), 1);

    // A valid port makes the next close a real save.
    window->control<QLineEdit>(u"MaskEdit1"_s).setText(u"9300"_s);
    window->window.FormClose();
    QCOMPARE(terminate.size(), 1); // not before the service wrote them
    QTRY_COMPARE(terminate.size(), 2);
    // The second notice is the restart command, because the service runs under kOtherAccount.
    QCOMPARE(window->told.size(), 2);
    QVERIFY2(window->told.last().endsWith(u"restart zelpo"_s), qPrintable(window->told.last()));
    Settings written;
    QCOMPARE(LoadSettings(m_settingsFile, written), QStringList());
    QCOMPARE(written.zelPort, 9300);
    // Only the port was edited, so the host keeps its starting value.
    QCOMPARE(written.zelHost, u"zel.kas.local"_s);
}

QTEST_MAIN(TstAttachedSettings)
#include "tst_attachedsettings.moc"
