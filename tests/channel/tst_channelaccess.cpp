#include "channel/ChannelHandshake.h"
#include "channel/ChannelLimits.h"
#include "channel/ChannelServer.h"

#include "core/Log.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <grp.h> // setgroups
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

const QString kProgram = u"1.2.3"_s;

#ifndef Q_OS_WIN
// The account that runs the client: nobody, who is in no group of the service.
constexpr uid_t kOtherUid = 65534;
constexpr gid_t kOtherGid = 65534;

// How the other account's client ended.
enum ClientExit
{
    ConnectDenied = 10, // the socket's mode kept it out
    Answered = 20,      // connected, said hello and read what came back into the pipe
    Failed = 30
};

// Runs in the forked child: only async-signal-safe calls until _exit.
[[noreturn]] void runOtherAccountClient(const QByteArray& path, const QByteArray& hello,
                                        int answerPipe)
{
    if (setgroups(0, nullptr) != 0 || setgid(kOtherGid) != 0 || setuid(kOtherUid) != 0)
        _exit(Failed);
    alarm(10); // a server that never answers ends the child rather than the test
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(),
                std::min<std::size_t>(std::size_t(path.size()), sizeof address.sun_path - 1));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        _exit(errno == EACCES ? ConnectDenied : Failed);
    if (write(fd, hello.constData(), std::size_t(hello.size())) != hello.size())
        _exit(Failed);
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        if (write(answerPipe, buffer, std::size_t(got)) != got)
            _exit(Failed);
    }
    _exit(Answered);
}
#endif

} // namespace

// Who may attach to the service: another account than the service's, outside its group, is
// kept out by the socket's mode, and refused with a reason should the mode let it in.
class TstChannelAccess : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void otherAccountIsRefused_data();
    void otherAccountIsRefused();
};

void TstChannelAccess::otherAccountIsRefused_data()
{
    QTest::addColumn<bool>("openToAll");
    QTest::addColumn<int>("expectedExit");
#ifndef Q_OS_WIN
    QTest::newRow("socket as the service makes it") << false << int(ConnectDenied);
    QTest::newRow("socket opened to everyone by hand") << true << int(Answered);
#endif
}

void TstChannelAccess::otherAccountIsRefused()
{
#ifdef Q_OS_WIN
    QSKIP("accounts are checked through the pipe client's token; Wine has only one account");
#else
    if (geteuid() != 0)
        QSKIP("needs root to run a client as another account");
    QFETCH(bool, openToAll);
    QFETCH(int, expectedExit);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The other account must reach the socket's folder; the socket's own mode is the check.
    QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                                  QFileDevice::ExeOther));
    Log::instance().setFileName(dir.filePath(u"ZELPO.LOG"_s));
    ChannelServer server(kProgram);
    const ChannelListenResult listening = server.listen(dir.filePath(u"channel"_s));
    QVERIFY2(listening.ok(), qPrintable(listening.error));
    if (openToAll)
        QVERIFY(QFile::setPermissions(server.fullServerName(), QFileDevice::Permissions(0x6666)));

    int answer[2];
    QCOMPARE(pipe(answer), 0);
    const QByteArray path = QFile::encodeName(server.fullServerName());
    const QByteArray hello = channelHello(kProgram).toFrame();
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0)
        runOtherAccountClient(path, hello, answer[1]);
    close(answer[1]);

    // The server answers on this thread's event loop while the child waits.
    int status = 0;
    bool ended = false;
    // QTRY evaluates its condition again at the end: reap the child once only.
    const auto reaped = [&] {
        ended = ended || waitpid(child, &status, WNOHANG) == child;
        return ended;
    };
    QTRY_VERIFY_WITH_TIMEOUT(reaped(), 15000);
    QByteArray received;
    char buffer[4096];
    for (ssize_t got = 0; (got = read(answer[0], buffer, sizeof buffer)) > 0;)
        received.append(buffer, got);
    close(answer[0]);

    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), expectedExit);
    QCOMPARE(server.welcomedCount(), 0);
    if (expectedExit != Answered)
        return;
    QVERIFY(received.size() > kChannelHeaderSize);
    const ChannelMessage::Decoded decoded =
        ChannelMessage::fromPayload(QByteArrayView(received).sliced(kChannelHeaderSize));
    QVERIFY(std::holds_alternative<ChannelMessage>(decoded));
    const ChannelMessage& refusal = std::get<ChannelMessage>(decoded);
    QCOMPARE(refusal.type, QString(kChannelRefused));
    QVERIFY2(channelReasonOf(refusal).contains(u"may not attach"_s),
             qPrintable(channelReasonOf(refusal)));
#endif
}

QTEST_GUILESS_MAIN(TstChannelAccess)
#include "tst_channelaccess.moc"
