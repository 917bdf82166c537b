/*
 * Turns a start or restart request into a plan and runs it. On Windows the plan shows a net stop
 * and net start command, and when the account may control the service it also holds steps that run
 * net stop and this program's --start-service. On Linux the plan uses systemctl --user. It runs
 * here only for the account's own unit; otherwise it is shown, with sudo and --machine when
 * another account is named. ServiceCommandRunner runs the steps one QProcess at a time, driven by
 * that process's signals, and reports an empty text or the first failure.
 */
#include "ServiceControl.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString kUnit = u"zelpo"_s;
const QString kWindowsService = u"ZelPO"_s;

QString verb(ServiceAction action)
{
    return action == ServiceAction::Start ? u"start"_s : u"restart"_s;
}

ServiceControlPlan windowsPlan(ServiceAction action, const ServiceControlFacts& facts)
{
    ServiceControlPlan plan;
    // The start line is built first and the stop line is put before it, so a restart reads "net
    // stop ZelPO" then "net start ZelPO" on the next line.
    plan.command = u"net start "_s + kWindowsService;
    if (action == ServiceAction::Restart)
        plan.command.prepend(u"net stop "_s + kWindowsService + u'\n');
    // Without control the plan carries only the command to show: runHere stays false and steps
    // stay empty.
    if (!facts.mayControl)
        return plan;
    plan.runHere = true;
    if (action == ServiceAction::Restart)
        plan.steps.append({u"net"_s, u"stop"_s, kWindowsService});
    plan.steps.append({facts.program, u"--start-service"_s});
    return plan;
}

// The unit is a user unit: another account's is reached through its own user manager.
ServiceControlPlan linuxPlan(ServiceAction action, const ServiceControlFacts& facts)
{
    ServiceControlPlan plan;
    const QStringList ownCommand{u"systemctl"_s, u"--user"_s, verb(action), kUnit};
    if (facts.mayControl) {
        plan.runHere = true;
        plan.steps.append(ownCommand);
        plan.command = ownCommand.join(u' ');
    } else if (facts.serviceAccount.isEmpty()) {
        plan.command = ownCommand.join(u' ');
    } else {
        // Example: account "zel" and Restart give "sudo systemctl --user --machine=zel@ restart
        // zelpo".
        plan.command = u"sudo systemctl --user --machine=%1@ %2 %3"_s.arg(facts.serviceAccount,
                                                                          verb(action), kUnit);
    }
    return plan;
}

QString commandLine(const QStringList& step)
{
    QStringList shown = step;
    // Only the program is shown with native separators; its arguments stay as given. The step must
    // hold at least the program, as every plan step built above does.
    shown.first() = QDir::toNativeSeparators(shown.first());
    return shown.join(u' ');
}

} // namespace

ServiceControlPlan serviceControlPlan(ServiceAction action, const ServiceControlFacts& facts)
{
    return facts.windows ? windowsPlan(action, facts) : linuxPlan(action, facts);
}

ServiceCommandRunner::ServiceCommandRunner(QObject* parent) : QObject(parent) {}

bool ServiceCommandRunner::run(const QList<QStringList>& steps)
{
    // Refusing while busy keeps a second run from replacing m_steps and m_process mid-run; an
    // empty list returns false and emits nothing.
    if (isRunning() || steps.isEmpty())
        return false;
    m_steps = steps;
    startNext();
    return true;
}

void ServiceCommandRunner::startNext()
{
    // Reached once the last step has succeeded: finishing with an empty text reports success.
    if (m_steps.isEmpty()) {
        finish({});
        return;
    }
    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    connect(m_process, &QProcess::finished, this, &ServiceCommandRunner::stepEnded);
    // Only FailedToStart is handled here, since QProcess then emits no finished signal; a crash or
    // nonzero exit arrives through stepEnded.
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            stepFailedToStart();
    });
    const QStringList& step = m_steps.first();
    m_process->start(step.first(), step.mid(1));
}

void ServiceCommandRunner::stepEnded(int exitCode, QProcess::ExitStatus status)
{
    // The step leaves the front, so m_steps always holds just the steps still to run; the copy
    // names it in a failure.
    const QStringList step = m_steps.takeFirst();
    const QString output = QString::fromLocal8Bit(m_process->readAll()).trimmed();
    // deleteLater, because this slot runs inside the process's own finished signal.
    m_process->deleteLater();
    m_process = nullptr;
    if (status == QProcess::NormalExit && exitCode == 0) {
        startNext();
        return;
    }
    // Example: "net stop ZelPO ended with exit code 2", followed by ": " and the merged output
    // when there was any.
    QString failure = status == QProcess::NormalExit
                          ? u"%1 ended with exit code %2"_s.arg(commandLine(step)).arg(exitCode)
                          : u"%1 crashed"_s.arg(commandLine(step));
    if (!output.isEmpty())
        failure += u": "_s + output;
    finish(failure);
}

void ServiceCommandRunner::stepFailedToStart()
{
    const QString failure =
        u"%1 could not be run: %2"_s.arg(commandLine(m_steps.first()), m_process->errorString());
    m_process->deleteLater();
    m_process = nullptr;
    finish(failure);
}

void ServiceCommandRunner::finish(const QString& failure)
{
    // Both failure paths clear m_process before calling here, so isRunning is false when finished
    // is emitted and a connected slot may start a new run.
    m_steps.clear();
    Q_EMIT finished(failure);
}

// systemctl --user enable links the unit into the target its [Install] names.
bool userUnitEnabledIn(const QStringList& configDirectories)
{
    // The directories are tried in the order given; the first that holds the link answers true.
    for (const QString& directory : configDirectories) {
        if (QFileInfo::exists(directory +
                              QStringLiteral("/systemd/user/default.target.wants/zelpo.service")))
            return true;
    }
    return false;
}
