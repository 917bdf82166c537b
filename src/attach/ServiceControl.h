#pragma once

#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>

// Starting or restarting the service from a window: whether this account may do it itself, and
// otherwise the command to name. Settings take effect only when the service starts, and a
// window that saw the service go offers to start it again.

enum class ServiceAction
{
    Start,
    Restart
};

struct ServiceControlFacts
{
    bool windows = false;
    // Windows: the Service Control Manager lets this account start and stop the service.
    // Linux: the service runs under this account, as its own systemd user unit.
    bool mayControl = false;
    // The account the service runs under, when known (Linux names it in the command).
    QString serviceAccount;
    // This program, whose --start-service waits through a slow start of the Windows service.
    QString program;
};

struct ServiceControlPlan
{
    // The window may do it itself: run steps, each a program and its arguments, in order.
    bool runHere = false;
    QList<QStringList> steps;
    // What to run by hand, one command a line.
    QString command;
};

[[nodiscard]] ServiceControlPlan serviceControlPlan(ServiceAction action,
                                                    const ServiceControlFacts& facts);

// The account this process runs under.
QString processAccount();
// This computer's facts for a service that runs (or ran) under serviceAccount.
ServiceControlFacts localServiceControlFacts(const QString& serviceAccount);

// The operator chose the service: Windows, the service ZelPO is installed; Linux, the user unit
// is enabled for this account or for every account. A window then never forwards itself, even
// while the service is stopped, since the service could not start beside it.
bool serviceIsInstalled();
// Linux: whether the unit is enabled in one of these systemd configuration folders (the user's
// own first, then the system's folder for every user).
bool userUnitEnabledIn(const QStringList& configDirectories);

// Runs a plan's steps one after another without blocking the window; stops at the first that
// fails.
class ServiceCommandRunner : public QObject
{
    Q_OBJECT
public:
    explicit ServiceCommandRunner(QObject* parent = nullptr);

    bool isRunning() const { return m_process != nullptr; }
    // Refused (false) while another run is on.
    [[nodiscard]] bool run(const QList<QStringList>& steps);

Q_SIGNALS:
    // Empty when every step succeeded, else which failed and why.
    void finished(const QString& failure);

private:
    void startNext();
    void stepEnded(int exitCode, QProcess::ExitStatus status);
    void stepFailedToStart();
    void finish(const QString& failure);

    QList<QStringList> m_steps;
    QProcess* m_process = nullptr;
};
