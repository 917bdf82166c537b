// Whether a window may start or restart the service itself, and what it names otherwise; and
// the runner that carries out the steps without blocking the window.
#include "attach/ServiceControl.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using Steps = QList<QStringList>;

// Qt Test runs each slot that has a _data partner once for every row that partner adds, and
// QTEST_GUILESS_MAIN runs the whole object without a display.
class TstServiceControl : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs the facts a window gathers (platform, whether it may control the service, the
    // service account) with the plan expected from them.
    void plan_data();
    void plan();
    void ownAccountMayControlTheUserUnit();
    void enabledUserUnitMeansTheServiceIsChosen_data();
    void enabledUserUnitMeansTheServiceIsChosen();
    void runnerRunsStepsInOrderAndStopsAtAFailure_data();
    void runnerRunsStepsInOrderAndStopsAtAFailure();
};

void TstServiceControl::plan_data()
{
    QTest::addColumn<ServiceAction>("action");
    QTest::addColumn<bool>("windows");
    QTest::addColumn<bool>("mayControl");
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("runHere");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QString>("command");

    // plan() puts this same path in facts.program, so on Windows each start step runs this program
    // with --start-service, while the printed command still names net start.
    const QString program = u"C:\\Program Files\\ZelPO\\zelpo.exe"_s;
    const auto row = [&](const char* name, ServiceAction action, bool windows, bool may,
                         const QString& account, bool runHere, const Steps& steps,
                         const QString& command) {
        QTest::newRow(name) << action << windows << may << account << runHere << steps << command;
    };
    // When the window may control the unit, the plan both runs the steps here and carries the
    // matching command text.
    row("linux, own unit, restart", ServiceAction::Restart, false, true, u"kas"_s, true,
        {{u"systemctl"_s, u"--user"_s, u"restart"_s, u"zelpo"_s}},
        u"systemctl --user restart zelpo"_s);
    row("linux, own unit, start", ServiceAction::Start, false, true, u"kas"_s, true,
        {{u"systemctl"_s, u"--user"_s, u"start"_s, u"zelpo"_s}}, u"systemctl --user start zelpo"_s);
    // Without control, steps stay empty and the command reaches the account's user manager through
    // sudo and --machine=account@; account zelsvc gives --machine=zelsvc@.
    row("linux, another account's unit, restart", ServiceAction::Restart, false, false, u"zelsvc"_s,
        false, {}, u"sudo systemctl --user --machine=zelsvc@ restart zelpo"_s);
    row("linux, another account's unit, start", ServiceAction::Start, false, false, u"zelsvc"_s,
        false, {}, u"sudo systemctl --user --machine=zelsvc@ start zelpo"_s);
    // An empty account drops both sudo and --machine, leaving the bare user-manager command.
    row("linux, account never heard", ServiceAction::Start, false, false, QString(), false, {},
        u"systemctl --user start zelpo"_s);
    // A Windows restart is two steps, stop and then start, and its command joins the two net lines
    // with a newline.
    row("windows, manager lets, restart", ServiceAction::Restart, true, true, u"SYSTEM"_s, true,
        {{u"net"_s, u"stop"_s, u"ZelPO"_s}, {program, u"--start-service"_s}},
        u"net stop ZelPO\nnet start ZelPO"_s);
    row("windows, manager lets, start", ServiceAction::Start, true, true, u"SYSTEM"_s, true,
        {{program, u"--start-service"_s}}, u"net start ZelPO"_s);
    // A refusal keeps the same command text; only runHere and the steps change.
    row("windows, manager refuses, restart", ServiceAction::Restart, true, false, u"SYSTEM"_s,
        false, {}, u"net stop ZelPO\nnet start ZelPO"_s);
    row("windows, manager refuses, start", ServiceAction::Start, true, false, u"SYSTEM"_s, false,
        {}, u"net start ZelPO"_s);
}

void TstServiceControl::plan()
{
    QFETCH(ServiceAction, action);
    QFETCH(bool, windows);
    QFETCH(bool, mayControl);
    QFETCH(QString, account);
    QFETCH(bool, runHere);
    QFETCH(Steps, steps);
    QFETCH(QString, command);
    ServiceControlFacts facts;
    facts.windows = windows;
    facts.mayControl = mayControl;
    facts.serviceAccount = account;
    facts.program = u"C:\\Program Files\\ZelPO\\zelpo.exe"_s;
    // All three fields are compared, so a plan that runs here must still name its command.
    const ServiceControlPlan plan = serviceControlPlan(action, facts);
    QCOMPARE(plan.runHere, runHere);
    QCOMPARE(plan.steps, steps);
    QCOMPARE(plan.command, command);
}

void TstServiceControl::ownAccountMayControlTheUserUnit()
{
#ifdef Q_OS_WIN
    QSKIP("On Windows the Service Control Manager decides, not the account's name");
#else
    // The process's own account name must be non-empty, or the checks below would compare against
    // nothing.
    QVERIFY(!processAccount().isEmpty());
    QVERIFY(localServiceControlFacts(processAccount()).mayControl);
    // Any other name, here the own name with a suffix added, denies control, and so does an empty
    // name.
    QVERIFY(!localServiceControlFacts(processAccount() + u"-other"_s).mayControl);
    QVERIFY(!localServiceControlFacts(QString()).mayControl);
#endif
}

void TstServiceControl::enabledUserUnitMeansTheServiceIsChosen_data()
{
    QTest::addColumn<QString>("linkIn");
    QTest::addColumn<QString>("linkName");
    QTest::addColumn<bool>("chosen");
    // The default target's wants folder, under either configuration root, is where an enabled user
    // unit leaves its link.
    const QString wants = u"systemd/user/default.target.wants"_s;
    QTest::newRow("nothing enabled") << QString() << QString() << false;
    QTest::newRow("enabled for this account") << u"user"_s << wants << true;
    QTest::newRow("enabled for every account") << u"system"_s << wants << true;
    // Enabled for the system manager, not as the user unit the window's account runs.
    QTest::newRow("a system unit")
        << u"system"_s << u"systemd/system/multi-user.target.wants"_s << false;
}

// The folders stand for the user's and the system's configuration folders.
void TstServiceControl::enabledUserUnitMeansTheServiceIsChosen()
{
    QFETCH(QString, linkIn);
    QFETCH(QString, linkName);
    QFETCH(bool, chosen);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // Neither folder is created unless a row places a link, so the nothing-enabled row passes two
    // folders that do not exist.
    const QString user = root.filePath(u"user"_s);
    const QString system = root.filePath(u"system"_s);
    if (!linkIn.isEmpty()) {
        const QString folder = root.filePath(linkIn + u'/' + linkName);
        QVERIFY(QDir().mkpath(folder));
        // An empty file is enough: opening it for writing creates it, and only its presence under
        // the wants folder is judged.
        QFile unit(folder + u"/zelpo.service"_s);
        QVERIFY(unit.open(QIODevice::WriteOnly));
    }
    // The user folder comes before the system folder, and a link found under either root counts as
    // chosen.
    QCOMPARE(userUnitEnabledIn({user, system}), chosen);
}

void TstServiceControl::runnerRunsStepsInOrderAndStopsAtAFailure_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QString>("failurePart"); // empty: all succeed
    QTest::addColumn<QByteArray>("marks");    // what the steps that ran wrote
    // Each step is sh -c with a script; the scripts append to the file named by MARKS, so the
    // marks show which steps ran and in what order.
    const auto step = [](const char* script) {
        return QStringList{u"sh"_s, u"-c"_s, QString::fromLatin1(script)};
    };
    QTest::newRow("both succeed") << Steps{step("printf a >> \"$MARKS\""),
                                           step("printf b >> \"$MARKS\"")}
                                  << QString() << QByteArray("ab");
    // The failure text should carry both the exit code 5 and the line the script printed.
    QTest::newRow("first fails, second never runs")
        << Steps{step("printf a >> \"$MARKS\"; echo 'Unit zelpo.service not found.'; exit 5"),
                 step("printf b >> \"$MARKS\"")}
        << u"ended with exit code 5: Unit zelpo.service not found."_s << QByteArray("a");
    // A program that cannot be started fails before any mark is written, so the marks file is
    // never created.
    QTest::newRow("program missing")
        << Steps{{u"/nonexistent/zelpo-no-such-program"_s}}
        << u"/nonexistent/zelpo-no-such-program could not be run"_s << QByteArray();
}

void TstServiceControl::runnerRunsStepsInOrderAndStopsAtAFailure()
{
#ifdef Q_OS_WIN
    QSKIP("The steps are shell scripts; Windows has no sh");
#else
    QFETCH(Steps, steps);
    QFETCH(QString, failurePart);
    QFETCH(QByteArray, marks);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString marksFile = dir.filePath(u"marks"_s);
    // Set in this process's environment before run, so the sh children inherit MARKS.
    qputenv("MARKS", marksFile.toLocal8Bit());
    ServiceCommandRunner runner;
    QSignalSpy finished(&runner, &ServiceCommandRunner::finished);
    // run accepts the steps and the runner stays busy until it emits finished.
    QVERIFY(runner.run(steps));
    QVERIFY(runner.isRunning());
    QVERIFY(!runner.run(steps)); // one run at a time
    // finished arrives asynchronously; the spy runs the event loop for up to ten seconds.
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.size(), 1);
    // The first argument of finished is the failure text, empty when every step succeeded.
    const QString failure = finished.first().at(0).toString();
    if (failurePart.isEmpty())
        QCOMPARE(failure, QString());
    else
        QVERIFY2(failure.contains(failurePart), qPrintable(failure));
    QVERIFY(!runner.isRunning());
    QFile written(marksFile);
    // A marks file that was never created reads as empty, which is what the missing-program row
    // expects.
    QCOMPARE(written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray(), marks);
#endif
}

QTEST_GUILESS_MAIN(TstServiceControl)
#include "tst_servicecontrol.moc"
