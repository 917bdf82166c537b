// Settings through the service: a window's settings pages show what the service's settings file
// holds, what a window sends is written there and reaches every other window, and settings the
// service would refuse at its next start are not written at all.
#include "EngineHarness.h"
#include "ForwardingFixtures.h"
#include "HostedEngine.h"

#include "attach/AttachedGateway.h"
#include "core/Settings.h"
#include "service/ChannelHost.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace ForwardingFixtures;

namespace {

const QString kProgram = u"1.0.0"_s;
// The account name the host hands to every window along with its settings; the tests compare it
// back.
const QString kServiceAccount = u"zelsvc"_s;

Settings changedSettings()
{
    // The values are chosen to be changed and checked: sendPcu false and filterPunct true act on
    // the engine at once, and zelHost is padded with spaces to show that it is trimmed when
    // written.
    Settings settings;
    settings.language = u"NLD"_s;
    settings.zelHost = u"  zelmeld.kas.local "_s;
    settings.zelPort = 9100;
    settings.poServer = u"10.0.0.7"_s;
    settings.sendPcu = false;
    settings.filterPunct = true;
    settings.watchdogId = 4;
    return settings;
}

// What a service reads back at its next start, and the problems it logs.
Settings readBack(const QString& file, QStringList& problems)
{
    Settings read;
    // Both loaders fill the same Settings, and their problem lists are joined; an empty list means
    // the service would start without complaint.
    problems = loadStartupValues(file, read) + LoadSettings(file, read);
    return read;
}

using BodyChange = std::function<void(QCborMap&)>;

} // namespace

// This lets a BodyChange be a column of test data.
Q_DECLARE_METATYPE(BodyChange)

class TstChannelSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void settingsFromAWindowAreWrittenAndReachTheOthers();
    void badSettingsAreRefused_data();
    void badSettingsAreRefused();
    void settingsThatCannotBeWrittenAreRefused();

private:
    std::unique_ptr<AttachedGateway> attachWindow();

    HostedEngine m_site;
    QString m_settingsFile;
    // CRLF lines, a comment and a Trace key that the service does not write. Tests check that they
    // survive a write, or that the file stays byte for byte after a refusal.
    const QByteArray m_storedIni =
        "[IP]\r\naddress=127.0.0.1\r\n; kept by hand\r\n[PO]\r\nTrace=0\r\n";
};

void TstChannelSettings::init()
{
    // setUp runs before the host listens, so even the first window is greeted with these settings.
    QVERIFY(m_site.start(kProgram, [this](ChannelHost& host) {
        m_settingsFile = m_site.harness->root.filePath(u"ZelLocal.INI"_s);
        QFile ini(m_settingsFile);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        QCOMPARE(ini.write(m_storedIni), m_storedIni.size());
        ini.close();
        // The host starts from default Settings and this account, which is what windows see at
        // first; the file stays as written above until a window sends settings.
        host.hostSettings(m_settingsFile, {Settings{}, kServiceAccount});
    }));
}

void TstChannelSettings::cleanup()
{
    m_site.stop();
}

std::unique_ptr<AttachedGateway> TstChannelSettings::attachWindow()
{
    // The window is returned only after settingsChanged, which carries the service's settings at
    // the welcome; if nothing arrives within 5 seconds the result is null.
    return m_site.windowAfter(kProgram, &AttachedGateway::settingsChanged);
}

void TstChannelSettings::settingsFromAWindowAreWrittenAndReachTheOthers()
{
    const auto editor = attachWindow();
    const auto viewer = attachWindow();
    QVERIFY(editor && viewer);
    // At the welcome each window gets the service's settings and account.
    QVERIFY(viewer->serviceSettings().has_value());
    QCOMPARE(viewer->serviceSettings()->settings, Settings{});
    QCOMPARE(viewer->serviceSettings()->account, kServiceAccount);
    // Before the edit the engine still sends the PCU.
    QCOMPARE(m_site.harness->engine().options().sendPcu, true);

    QSignalSpy answered(editor.get(), &AttachedGateway::settingsAnswered);
    QSignalSpy viewerSettings(viewer.get(), &AttachedGateway::settingsChanged);
    const qint64 id = editor->sendSettings(changedSettings());
    QVERIFY(id != 0);
    QVERIFY(answered.wait(5000));
    QCOMPARE(answered.first().at(0).toLongLong(), id);
    // An empty text means the settings were written.
    QCOMPARE(answered.first().at(1).toString(), QString());

    Settings expected = changedSettings();
    expected.zelHost = u"zelmeld.kas.local"_s; // written trimmed, as a window's exit writes it
    QStringList problems;
    // The file now holds what a fresh service would read without any problem.
    Settings written = readBack(m_settingsFile, problems);
    QCOMPARE(problems, QStringList());
    QCOMPARE(written, expected);
    // Lines the service does not write stay as they were.
    QFile ini(m_settingsFile);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray bytes = ini.readAll();
    QVERIFY(bytes.contains("; kept by hand"));
    QVERIFY(bytes.contains("Trace=0"));

    // The viewer hears of the new settings exactly once, through the host's broadcast.
    QTRY_COMPARE(viewerSettings.size(), 1);
    QCOMPARE(viewer->serviceSettings()->settings, expected);
    QCOMPARE(editor->serviceSettings()->settings, expected);
    // The host's own copy changed too.
    QCOMPARE(m_site.host->settings().settings, expected);
    // The two alarm-text switches act at once, as in a window; the rest at the next start.
    QCOMPARE(m_site.harness->engine().options().sendPcu, false);
    QCOMPARE(m_site.harness->engine().options().filterPunct, true);

    // A window attached later sees what the file holds now.
    const auto late = attachWindow();
    QVERIFY(late);
    QCOMPARE(late->serviceSettings()->settings, expected);
}

void TstChannelSettings::badSettingsAreRefused_data()
{
    QTest::addColumn<BodyChange>("change");
    QTest::addColumn<QString>("reasonPart");
    // Each change overwrites one field of an otherwise valid body.
    const auto set = [](const char* field, const QCborValue& value) {
        return BodyChange(
            [field, value](QCborMap& body) { body.insert(QLatin1String(field), value); });
    };
    // Each row gives the change and a text that the refusal reason must contain.
    QTest::newRow("port 0 (an empty port field)") << set("zelPort", 0) << u"zelPort"_s;
    QTest::newRow("port above 65535") << set("zelPort", 65536) << u"zelPort"_s;
    QTest::newRow("watchdog id 10") << set("watchdogId", 10) << u"watchdogId"_s;
    QTest::newRow("watchdog id -1") << set("watchdogId", -1) << u"watchdogId"_s;
    QTest::newRow("another language") << set("language", u"DEU"_s) << u"DEU"_s;
    QTest::newRow("lowercase language") << set("language", u"nld"_s) << u"nld"_s;
    // Line breaks in the host would write extra lines, here a [PO] section, into the file.
    QTest::newRow("host over two lines")
        << set("zelHost", u"zel\n[PO]\nWDid=7"_s) << u"line break"_s;
    // A value of the wrong CBOR type is refused even when it looks plausible.
    QTest::newRow("switch as a number") << set("sendPcu", 1) << u"sendPcu"_s;
    QTest::newRow("port as text") << set("zelPort", u"8132"_s) << u"zelPort"_s;
    // A body without the key at all is refused as well.
    QTest::newRow("office server missing")
        << BodyChange([](QCborMap& body) { body.remove(u"poServer"_s); }) << u"poServer"_s;
}

void TstChannelSettings::badSettingsAreRefused()
{
    QFETCH(BodyChange, change);
    QFETCH(QString, reasonPart);
    const auto editor = attachWindow();
    const auto viewer = attachWindow();
    QVERIFY(editor && viewer);
    QSignalSpy failed(editor.get(), &AttachedGateway::requestFailed);
    QSignalSpy viewerSettings(viewer.get(), &AttachedGateway::settingsChanged);

    // The body starts from valid settings so that only the one change can be at fault. It is sent
    // as a raw request, so the service receives exactly the body built here.
    QCborMap body = settingsBody(changedSettings());
    change(body);
    const qint64 id = editor->client().request(kAttachSettings, body);
    QVERIFY(id != 0);
    // A refusal comes as requestFailed carrying the id and the reason, not as settingsAnswered.
    QVERIFY(failed.wait(5000));
    QCOMPARE(failed.first().at(0).toLongLong(), id);
    const QString reason = failed.first().at(1).toString();
    QVERIFY2(reason.contains(reasonPart), qPrintable(reason));

    QFile ini(m_settingsFile);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // The file is untouched byte for byte, and neither the host nor the engine took anything from
    // the refused settings.
    QCOMPARE(ini.readAll(), m_storedIni);
    QCOMPARE(m_site.host->settings().settings, Settings{});
    QCOMPARE(m_site.harness->engine().options().sendPcu, true);
    // A later request's answer comes after any broadcast the refused one could have caused.
    QSignalSpy answered(viewer.get(), &AttachedGateway::testSent);
    // Any request serves here; its answer is what orders the check below.
    QVERIFY(viewer->sendTest(u"000001"_s, u"01"_s, u"A"_s) != 0);
    QVERIFY(answered.wait(5000));
    QCOMPARE(viewerSettings.size(), 0);
}

void TstChannelSettings::settingsThatCannotBeWrittenAreRefused()
{
    // The "missing" directory is never created, so the file cannot be written there.
    const QString unwritable = m_site.harness->root.filePath(u"missing/ZelLocal.INI"_s);
    // The running host is pointed at that path before any window attaches.
    m_site.host->hostSettings(unwritable, {Settings{}, kServiceAccount});
    const auto editor = attachWindow();
    QVERIFY(editor);
    QSignalSpy answered(editor.get(), &AttachedGateway::settingsAnswered);
    QVERIFY(editor->sendSettings(changedSettings()) != 0);
    QVERIFY(answered.wait(5000));
    const QString refusal = answered.first().at(1).toString();
    // The refusal starts with this text and goes on with the reason the write failed.
    QVERIFY2(refusal.startsWith(u"The settings could not be saved: "_s), qPrintable(refusal));
    // Nothing changed in the window or the host, and no file was left behind.
    QCOMPARE(editor->serviceSettings()->settings, Settings{});
    QCOMPARE(m_site.host->settings().settings, Settings{});
    QVERIFY(!QFile::exists(unwritable));
}

// The tests need only an event loop, not a GUI.
QTEST_GUILESS_MAIN(TstChannelSettings)
#include "tst_channelsettings.moc"
