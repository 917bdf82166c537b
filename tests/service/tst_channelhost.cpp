// The service's host of attached windows over a real engine between both simulators and real
// local sockets: a window gets the state and both documents as the engine holds them, follows
// what the engine changes by itself, edits through the service only on the version it saw,
// and no window, however broken, holds up the forwarding.
#include "EngineHarness.h"
#include "ForwardingFixtures.h"
#include "HostedEngine.h"
#include "RawChannelPeer.h"

#include "attach/AttachedGateway.h"
#include "attach/ChannelName.h"
#include "channel/ChannelHandshake.h"
#include "channel/ChannelLimits.h"
#include "forwarding/MainMachine.h"
#include "service/ChannelHost.h"
#include "service/WindowEdit.h"
#include "store/DocumentEditCbor.h"
#include "store/LinkDefs.h"
#include "store/XmlText.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;
using namespace ForwardingFixtures;

namespace {

// The same program string is given to the host in init, to every window and to the raw hello in
// the broken-client rows, so each handshake sees matching programs.
const QString kProgram = u"1.0.0"_s;

// The grid's assign of one location link, as the window sends it.
QCborValue assignEdit(const char* pcu, const char* text, const char* zelAlarm)
{
    // One Location link keyed by pcu and text gets zelAlarm as its ZEL alarm, and its other
    // members stay default. For example, assignEdit("Pcu1", "Kas 4", "0020 - 01") should leave
    // zel_alarm="0020 - 01" on the PO_loc with pcu='Pcu1' and text='Kas 4'.
    Edit::AssignLinks assign;
    assign.links.push_back({LinkKey{LinkKey::Location, pcu, text, {}}, zelAlarm, {}, {}});
    // The edit is serialised the way a window sends it, so the host decodes exactly what a real
    // window would send.
    return DocumentEditCbor::toCbor(assign);
}

QByteArray bytesOf(const DocumentOwner& owner)
{
    // Compares owners by content: it gives the Latin-1 text of the current document, or an empty
    // array when the owner holds no document.
    return owner.document() ? QByteArray::fromStdString(owner.document()->toLatin1().bytes)
                            : QByteArray();
}

QByteArray headerOf(quint32 size)
{
    // Only a frame header is built, with no body behind it, so a raw client can announce a size
    // that it then does not send.
    QByteArray bytes(kChannelHeaderSize, Qt::Uninitialized);
    // The size is written as a 32-bit big-endian number at the start of the header.
    // headerOf(kChannelMaxFrameSize + 1) announces one byte more than the limit, and
    // headerOf(4096) followed by 100 bytes leaves a body unfinished.
    qToBigEndian(size, bytes.data());
    return bytes;
}

} // namespace

// Every test function and every data row gets a fresh engine and host, because init starts m_site
// and cleanup stops it.
class TstChannelHost : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void windowGetsStateAndBothDocuments();
    void windowFollowsTheEnginesOwnChanges();
    void editOnTheCurrentVersionIsSavedAndPassedOn_data();
    void editOnTheCurrentVersionIsSavedAndPassedOn();
    void uncarriableEditIsRefused_data();
    void uncarriableEditIsRefused();
    void editOnAnOlderVersionIsRefused();
    void testLineAndTrafficListsReachTheWindow();
    void brokenClientsDoNotDisturbForwarding_data();
    void brokenClientsDoNotDisturbForwarding();
    void channelLiesWhereEveryAccountFindsIt_data();
    void channelLiesWhereEveryAccountFindsIt();

private:
    // Only asks to attach; each test spies on the window's signals itself and waits for what it
    // needs.
    std::unique_ptr<AttachedGateway> attachWindow();

    HostedEngine m_site;
};

void TstChannelHost::init()
{
    // If the site does not start, QVERIFY ends the test function before its body runs.
    QVERIFY(m_site.start(kProgram));
}

void TstChannelHost::cleanup()
{
    // The host is released before the harness, because it was built on the harness's engine.
    m_site.stop();
}

std::unique_ptr<AttachedGateway> TstChannelHost::attachWindow()
{
    return m_site.window(kProgram);
}

// Once attached, a window holds the host's state, both documents byte for byte and their versions,
// all as the engine holds them.
void TstChannelHost::windowGetsStateAndBothDocuments()
{
    Engine& engine = m_site.harness->engine();
    // One link without a ZEL alarm, so that the "Not linked" count is not the default.
    QVERIFY(engine.linkDefs().edit(
        [](XmlDocument& doc) { return AssignLink(doc, "Pcu1", "Kas 4", "0", "", "", ""); }));
    // attach only asks to connect, and the spy is made afterwards. The test relies on attached
    // arriving only while wait runs the event loop.
    const auto window = attachWindow();
    QSignalSpy attached(window.get(), &AttachedGateway::attached);
    QVERIFY(attached.wait(5000));

    QCOMPARE(bytesOf(window->replica(AttachedDocument::LinkDefs)), bytesOf(engine.linkDefs()));
    QCOMPARE(bytesOf(window->replica(AttachedDocument::ZelDefs)), bytesOf(engine.zelDefs()));
    // The catalogue is not trivially empty: it names Kas 4, so the byte comparison above compared
    // real content.
    QVERIFY(bytesOf(engine.zelDefs()).contains("Kas 4"));
    QCOMPARE(window->version(AttachedDocument::LinkDefs),
             m_site.host->version(AttachedDocument::LinkDefs));
    QCOMPARE(window->version(AttachedDocument::ZelDefs),
             m_site.host->version(AttachedDocument::ZelDefs));
    // The window's state must equal the one the host publishes; the next lines tie that state to
    // the engine itself.
    QCOMPARE(window->state(), m_site.host->state());
    // The count is 1 only because of the link assigned at the top of this test.
    QCOMPARE(window->state().unlinked, 1);
    // The state carries the engine's enum values as ints, so the check reaches through the host to
    // the engine.
    QCOMPARE(window->state().linkState, int(engine.linkState()));
    QCOMPARE(window->state().icon, int(engine.shownIcon()));
}

// A refresh asked by the window fetches the office definitions; the new location reaches the
// copy as the engine wrote it, and so does an edit of the engine's own.
void TstChannelHost::windowFollowsTheEnginesOwnChanges()
{
    // On refresh the office server answers with this configuration. It names a location, Pcu2/Kas
    // 9, that no link has yet.
    m_site.harness->setConfiguration(R"(<alarmserverconfig>
	<alarmlocations><location pcu="Pcu2" text="Kas 9"/></alarmlocations>
	<alarmtypes><type nr="1" text="Temperatuur"/></alarmtypes>
</alarmserverconfig>
)");
    const auto window = attachWindow();
    QSignalSpy attached(window.get(), &AttachedGateway::attached);
    QVERIFY(attached.wait(5000));
    // This is the version the window got at attach; the refreshed definitions must raise it.
    const quint64 before = window->version(AttachedDocument::LinkDefs);
    // The spies are made before the request so that none of its signals can be missed; failed must
    // stay empty to the very end.
    QSignalSpy reloaded(&m_site.harness->engine(), &Engine::definitionsReloaded);
    QSignalSpy replaced(window.get(), &AttachedGateway::documentReplaced);
    QSignalSpy failed(window.get(), &AttachedGateway::requestFailed);

    // A zero id would mean the request was never sent.
    QVERIFY(window->requestRefresh() != 0);
    // The engine's own signal comes first. The copy follows over the socket, which is why the next
    // check retries.
    QVERIFY(reloaded.wait(10000));
    // A reference to the window's replica, so each later comparison sees the latest content.
    DocumentOwner& copy = window->replica(AttachedDocument::LinkDefs);
    QTRY_COMPARE(bytesOf(copy), bytesOf(m_site.harness->engine().linkDefs()));
    QVERIFY(bytesOf(copy).contains("Kas 9"));
    QVERIFY(window->version(AttachedDocument::LinkDefs) > before);
    QCOMPARE(window->version(AttachedDocument::LinkDefs),
             m_site.host->version(AttachedDocument::LinkDefs));
    // Kas 9 has no ZEL alarm yet, so it counts as not linked; the edit below gives it one.
    QTRY_COMPARE(window->state().unlinked, 1);

    // Counting from here separates the replacement caused by the engine's edit below from those
    // the refresh sent.
    const qsizetype replacedBefore = replaced.size();
    QVERIFY(m_site.harness->engine().linkDefs().edit([](XmlDocument& doc) {
        return AssignLink(doc, "Pcu2", "Kas 9", "0012 - 03", "", "", "");
    }));
    // An edit made in the engine itself, not by a window, reaches the window as exactly one
    // whole-document replacement.
    QTRY_COMPARE(replaced.size(), replacedBefore + 1);
    QCOMPARE(bytesOf(copy), bytesOf(m_site.harness->engine().linkDefs()));
    // Kas 9 now has "0012 - 03", so no link counts as not linked.
    QTRY_COMPARE(window->state().unlinked, 0);

    // An import takes a whole catalogue in.
    auto imported = std::make_unique<XmlDocument>();
    // The imported catalogue is built from the fixture with 7 as its second argument, which shows
    // up below as Repeat="7".
    QVERIFY(imported->parse(zelDefs(5, 7).toStdString()));
    const quint64 zelBefore = window->version(AttachedDocument::ZelDefs);
    m_site.harness->engine().zelDefs().adopt(std::move(imported), false);
    DocumentOwner& zelCopy = window->replica(AttachedDocument::ZelDefs);
    QTRY_COMPARE(bytesOf(zelCopy), bytesOf(m_site.harness->engine().zelDefs()));
    // Repeat="7" proves that the copy holds the imported catalogue and not the one from before.
    QVERIFY(bytesOf(zelCopy).contains("Repeat=\"7\""));
    QVERIFY(window->version(AttachedDocument::ZelDefs) > zelBefore);
    // Neither the refresh nor anything after it made any window request fail.
    QVERIFY(failed.isEmpty());
}

// Each row gives the target document, the edit as CBOR, the file it is saved to, an XPath to the
// changed element and the value expected there. The attribute read is chosen in the test:
// zel_alarm for links, Name for the catalogue.
void TstChannelHost::editOnTheCurrentVersionIsSavedAndPassedOn_data()
{
    QTest::addColumn<AttachedDocument>("document");
    QTest::addColumn<QCborValue>("edit");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QString>("expected");
    QTest::newRow("assign a link")
        << AttachedDocument::LinkDefs << assignEdit("Pcu1", "Kas 4", "0020 - 01")
        << QByteArray("LinkDefs.xml") << QByteArray("//PO_loc[@pcu='Pcu1' and @text='Kas 4']")
        << u"0020 - 01"_s;
    // Location 12, alarm 4 keeps code 4 in its data and only changes its name; the "code taken"
    // refusal row uses the same key with code 3.
    QTest::newRow("rename a ZEL alarm")
        << AttachedDocument::ZelDefs
        << QCborValue(DocumentEditCbor::toCbor(
               Edit::EditZelItem{ZelItemKey{12, 4}, ZelItemData{4, "Kas vier", 0, 5}}))
        << QByteArray("ZelDefs.xml") << QByteArray("//Location[@Code='12']/Alarm[@Code='4']")
        << u"Kas vier"_s;
}

void TstChannelHost::editOnTheCurrentVersionIsSavedAndPassedOn()
{
    QFETCH(AttachedDocument, document);
    QFETCH(QCborValue, edit);
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, query);
    QFETCH(QString, expected);
    const auto editor = attachWindow();
    const auto viewer = attachWindow();
    QSignalSpy editorAttached(editor.get(), &AttachedGateway::attached);
    QSignalSpy viewerAttached(viewer.get(), &AttachedGateway::attached);
    // The editor is awaited first and the viewer after it, so both are attached before any edit is
    // sent.
    QVERIFY(editorAttached.wait(5000));
    QTRY_COMPARE(viewerAttached.size(), 1);
    QSignalSpy answered(editor.get(), &AttachedGateway::editAnswered);
    QSignalSpy viewerEdited(viewer.get(), &AttachedGateway::documentEdited);
    QSignalSpy viewerReplaced(viewer.get(), &AttachedGateway::documentReplaced);
    // The engine's own document that the edit targets, checked below for being saved.
    DocumentOwner& owner = document == AttachedDocument::LinkDefs
                               ? m_site.harness->engine().linkDefs()
                               : m_site.harness->engine().zelDefs();
    const quint64 before = m_site.host->version(document);

    const qint64 id = editor->requestEdit(document, edit);
    QVERIFY(id != 0);
    QVERIFY(answered.wait(5000));
    QCOMPARE(answered.first().value(0).toLongLong(), id);
    // A success answer carries the request's id and an empty text; a refusal carries its reason
    // instead.
    QCOMPARE(answered.first().value(1).toString(), QString());

    const quint64 after = m_site.host->version(document);
    QVERIFY(after > before);
    const QByteArray onDisk = m_site.harness->readPoData(file.constData());
    const QString attribute = document == AttachedDocument::LinkDefs ? u"zel_alarm"_s : u"Name"_s;
    // The edit is read back from the file on disk, so saved in memory alone would not pass.
    QCOMPARE(xmlAttribute(onDisk, query.constData(), attribute.toLatin1().constData()), expected);
    // The service saved at once and left nothing pending.
    QVERIFY(!owner.isDirty());
    const QByteArray service = bytesOf(owner);
    // The editor's copy equals the service's bytes and version after, so the window applied its
    // own accepted edit.
    QCOMPARE(bytesOf(editor->replica(document)), service);
    QCOMPARE(editor->version(document), after);
    // The other window follows the edit itself, not a resent document.
    QTRY_COMPARE(viewerEdited.size(), 1);
    QCOMPARE(bytesOf(viewer->replica(document)), service);
    QCOMPARE(viewer->version(document), after);
    QCOMPARE(viewerReplaced.size(), 0);
}

// Edits the service cannot carry out are refused with their reason and change nothing.
void TstChannelHost::uncarriableEditIsRefused_data()
{
    QTest::addColumn<AttachedDocument>("document");
    QTest::addColumn<QCborValue>("edit");
    // A map with a kind the service does not know.
    QCborMap unknown;
    unknown.insert(u"kind"_s, u"paintItRed"_s);
    // This is a valid catalogue edit, so the row that sends it for the links is refused only
    // because it goes to the wrong document.
    const QCborValue deleteAlarm = DocumentEditCbor::toCbor(Edit::DeleteZelItem{ZelItemKey{12, 3}});
    QTest::newRow("unknown kind") << AttachedDocument::LinkDefs << QCborValue(unknown);
    QTest::newRow("not a map") << AttachedDocument::ZelDefs << QCborValue(u"delete"_s);
    QTest::newRow("edit of the other document") << AttachedDocument::LinkDefs << deleteAlarm;
    // Alarm 4 of location 12 is given code 3, which the row's name says another alarm already
    // holds.
    QTest::newRow("code taken") << AttachedDocument::ZelDefs
                                << QCborValue(DocumentEditCbor::toCbor(Edit::EditZelItem{
                                       ZelItemKey{12, 4}, ZelItemData{3, "Kas 4", 0, 0}}));
}

void TstChannelHost::uncarriableEditIsRefused()
{
    QFETCH(AttachedDocument, document);
    QFETCH(QCborValue, edit);
    const auto editor = attachWindow();
    QSignalSpy attached(editor.get(), &AttachedGateway::attached);
    QVERIFY(attached.wait(5000));
    QSignalSpy answered(editor.get(), &AttachedGateway::editAnswered);
    // Both documents are kept, because a refusal must leave even the document it did not address
    // unchanged.
    const QByteArray linkDefs = bytesOf(m_site.harness->engine().linkDefs());
    const QByteArray zelDefs = bytesOf(m_site.harness->engine().zelDefs());
    const quint64 version = m_site.host->version(document);

    const qint64 id = editor->requestEdit(document, edit);
    QVERIFY(answered.wait(5000));
    QCOMPARE(answered.first().value(0).toLongLong(), id);
    const QString refusal = answered.first().value(1).toString();
    // Whatever the reason, the refusal text ends with this sentence; QVERIFY2 prints the full text
    // when it does not.
    QVERIFY2(refusal.endsWith(u"; nothing was changed."_s), qPrintable(refusal));
    QCOMPARE(m_site.host->version(document), version);
    QCOMPARE(bytesOf(m_site.harness->engine().linkDefs()), linkDefs);
    QCOMPARE(bytesOf(m_site.harness->engine().zelDefs()), zelDefs);
    // The editor did not apply the refused edit to its own copy.
    QCOMPARE(editor->version(document), version);
}

// A window whose view is out of date (the engine changed the links meanwhile) must not undo
// that change: its edit is refused with a clear text, nothing changes, nobody is told of an
// edit, and the window's copy catches up.
void TstChannelHost::editOnAnOlderVersionIsRefused()
{
    const auto editor = attachWindow();
    const auto viewer = attachWindow();
    QSignalSpy editorAttached(editor.get(), &AttachedGateway::attached);
    QSignalSpy viewerAttached(viewer.get(), &AttachedGateway::attached);
    QVERIFY(editorAttached.wait(5000));
    QTRY_COMPARE(viewerAttached.size(), 1);
    QSignalSpy answered(editor.get(), &AttachedGateway::editAnswered);
    QSignalSpy viewerEdited(viewer.get(), &AttachedGateway::documentEdited);

    // Changed by the service and the edit sent before the window has heard of it.
    QVERIFY(m_site.harness->engine().linkDefs().edit([](XmlDocument& doc) {
        return AssignLink(doc, "Pcu1", "Kas 3", "0012 - 04", "", "", "");
    }));
    // Saved, so the file read next holds the service's change and serves as the baseline for the
    // bytes on disk.
    QVERIFY(m_site.harness->engine().linkDefs().save());
    const QByteArray onDisk = m_site.harness->readPoData("LinkDefs.xml");
    // The version after the engine's edit; the editor still holds the older one, so its request
    // names an older version.
    const quint64 current = m_site.host->version(AttachedDocument::LinkDefs);
    // Same link, different ZEL alarm: if applied, it would overwrite the service's "0012 - 04".
    const qint64 id =
        editor->requestEdit(AttachedDocument::LinkDefs, assignEdit("Pcu1", "Kas 3", "0020 - 01"));
    QVERIFY(answered.wait(5000));
    QCOMPARE(answered.first().value(0).toLongLong(), id);
    QCOMPARE(answered.first().value(1).toString(),
             u"The links were changed meanwhile; your change was not applied."_s);

    // Version, file bytes and the attribute all stay at the service's own change.
    QCOMPARE(m_site.host->version(AttachedDocument::LinkDefs), current);
    QCOMPARE(m_site.harness->readPoData("LinkDefs.xml"), onDisk);
    QCOMPARE(xmlAttribute(onDisk, "//PO_loc[@pcu='Pcu1' and @text='Kas 3']", "zel_alarm"),
             u"0012 - 04"_s);
    // The editor catches up through the replacement that the engine's edit caused, not through its
    // refused edit.
    QTRY_COMPARE(editor->version(AttachedDocument::LinkDefs), current);
    QCOMPARE(bytesOf(editor->replica(AttachedDocument::LinkDefs)),
             bytesOf(m_site.harness->engine().linkDefs()));
    // The viewer also reaches the current version, but only by replacement, so it is told of no
    // edit.
    QTRY_COMPARE(viewer->version(AttachedDocument::LinkDefs), current);
    QCOMPARE(viewerEdited.size(), 0);
}

void TstChannelHost::testLineAndTrafficListsReachTheWindow()
{
    const auto window = attachWindow();
    QSignalSpy attached(window.get(), &AttachedGateway::attached);
    QVERIFY(attached.wait(5000));
    QSignalSpy sent(window.get(), &AttachedGateway::testSent);
    QSignalSpy lines(window.get(), &AttachedGateway::logLine);

    // The three arguments appear in this order after "02" in the RCVALARM line checked below.
    const qint64 id = window->sendTest(u"000001"_s, u"01"_s, u"A"_s);
    QVERIFY(sent.wait(5000));
    QCOMPARE(sent.first().value(0).toLongLong(), id);
    // Besides the request id, the answer carries a second value that must not be zero.
    QVERIFY(sent.first().value(1).toULongLong() != 0);
    QVERIFY(m_site.harness->waitForDelivery());
    // Exactly one RCVALARM line for this test alarm reaches ZelMeld.
    QCOMPARE(m_site.harness->linesStartingWith(u"[ZEL RCVALARM 02,000001,01,A]"_s).size(), 1);

    // The poll's alarm goes to ZelMeld; its lines reach the window's lists as they are logged.
    m_site.harness->advanceSeconds(10);
    // The harness clock moves on 10 seconds and then the poll is run by hand, delivering the
    // fixture's active alarm.
    QVERIFY(m_site.harness->runPoll());
    QVERIFY(m_site.harness->waitForDelivery());
    // The first argument of logLine is the list the line belongs to. Lines arrive over the socket,
    // so each of the two lists is awaited until it has at least one line.
    QTRY_VERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QList<QVariant>& line) {
        return line.value(0).toInt() == LogZelList;
    }));
    QTRY_VERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QList<QVariant>& line) {
        return line.value(0).toInt() == LogPoList;
    }));
}

void TstChannelHost::brokenClientsDoNotDisturbForwarding_data()
{
    // Each row gives what a raw client writes, whether it aborts right after, and how many such
    // clients connect.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("killed");
    QTest::addColumn<int>("count");
    const QByteArray hello = channelHello(kProgram).toFrame();
    // A header followed by bytes that are not a message.
    static const char garbage[] = "\x00\x00\x00\x05\xff\xfe\x00garbage";
    // QByteArray is built with an explicit length because the literal holds zero bytes, and sizeof
    // - 1 leaves out only the terminating null.
    QTest::newRow("garbage") << QByteArray(garbage, sizeof garbage - 1) << false << 1;
    // Announces one byte more than the largest frame a channel takes.
    QTest::newRow("oversize frame") << headerOf(quint32(kChannelMaxFrameSize + 1)) << false << 1;
    QTest::newRow("killed in a message")
        << hello + headerOf(4096) + QByteArray(100, 'x') << true << 1;
    QTest::newRow("request before hello")
        << ChannelMessage::make(kAttachEdit, {}, 1).toFrame() << false << 1;
    // Clients that connect and send nothing; each must still not block the host.
    QTest::newRow("fifty silent clients") << QByteArray() << false << 50;
}

void TstChannelHost::brokenClientsDoNotDisturbForwarding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, killed);
    QFETCH(int, count);
    // A real window attaches first; it must stay attached and keep getting log lines throughout.
    const auto window = attachWindow();
    QSignalSpy attached(window.get(), &AttachedGateway::attached);
    QVERIFY(attached.wait(5000));
    QSignalSpy lost(window.get(), &AttachedGateway::disconnected);
    QSignalSpy lines(window.get(), &AttachedGateway::logLine);

    std::vector<std::unique_ptr<RawChannelPeer>> clients;
    for (int i = 0; i < count; ++i) {
        clients.push_back(std::make_unique<RawChannelPeer>(m_site.channelName));
        QLocalSocket& socket = clients.back()->socket();
        if (!bytes.isEmpty()) {
            // No blocking waits: the host reads on this same thread (a Windows pipe would
            // never report the bytes written).
            QTRY_VERIFY(clients.back()->isOpen());
            socket.write(bytes);
            // All bytes have left before the next client connects or this one aborts, so an abort
            // cannot drop them unsent.
            QTRY_COMPARE(socket.bytesToWrite(), 0);
        }
        if (killed)
            socket.abort();
    }
    // A client that sent bad bytes and did not abort must be closed by the host itself; only the
    // first is checked.
    if (!bytes.isEmpty() && !killed)
        QTRY_VERIFY(!clients.front()->isOpen());
    // The window plus any silent clients remain; clients that wrote bytes are gone. The
    // fifty-client row gives 51, and every other row gives 1.
    QTRY_COMPARE(m_site.host->server().clientCount(), 1 + (bytes.isEmpty() ? count : 0));

    m_site.harness->advanceSeconds(10);
    // Forwarding still works: a poll after the broken clients yields exactly the Kas 3 alarm at
    // ZelMeld.
    QVERIFY(m_site.harness->runPoll());
    QVERIFY(m_site.harness->waitForDelivery());
    QCOMPARE(m_site.harness->alarmLines(), QStringList{kAlarmKas3});
    // The window's logged lines include the forwarded alarm, so logging to windows also kept
    // going.
    QTRY_VERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QList<QVariant>& line) {
        return line.value(1).toString().contains(u"0012,03"_s);
    }));
    QVERIFY(window->isAttached());
    QCOMPARE(lost.size(), 0);
}

void TstChannelHost::channelLiesWhereEveryAccountFindsIt_data()
{
    QTest::addColumn<QString>("dataDirectory");
    QTest::addColumn<QString>("runtimeDirectory");
    QTest::addColumn<QString>("expected");
    // The longest socket path a socket address holds is 107 bytes.
    const QString fits = u"/srv/"_s + QString(107 - 27, u'd');
    // A short data directory keeps the socket beside the documents.
    QTest::newRow("in the data directory")
        << u"/srv/zel/data"_s << u"/run/user/1000"_s << u"/srv/zel/data/zelpo-service.channel"_s;
    QTest::newRow("107 bytes") << fits << u"/run/user/1000"_s << fits + u"/zelpo-service.channel"_s;
    // One more 'd' makes the path 108 bytes, so the runtime directory is used. In the next row,
    // 'é' takes 2 bytes, so 5 + 1 + 79 characters plus the 22 give 107 characters but 108 bytes,
    // which also falls back.
    QTest::newRow("108 bytes: the runtime directory")
        << fits + u'd' << u"/run/user/1000"_s << u"/run/user/1000/zelpo-service.channel"_s;
    // Bytes count, not characters: an accented letter takes two.
    QTest::newRow("107 characters, 108 bytes")
        << u"/srv/\u00e9"_s + QString(107 - 28, u'd') << u"/run/user/1000"_s
        << u"/run/user/1000/zelpo-service.channel"_s;
}

// Another account shares the data directory, not the runtime directory: the socket lies beside
// the documents unless its path is too long for a socket address.
void TstChannelHost::channelLiesWhereEveryAccountFindsIt()
{
#ifdef Q_OS_WIN
    QSKIP("Windows names a pipe, not a path");
#else
    QFETCH(QString, dataDirectory);
    QFETCH(QString, runtimeDirectory);
    QFETCH(QString, expected);
    // The choice depends only on the two directories given, not on the running site.
    QCOMPARE(serviceChannelNameIn(dataDirectory, runtimeDirectory), expected);
    // Whichever directory was chosen, the name's encoded bytes fit a socket address.
    QVERIFY(QFile::encodeName(serviceChannelNameIn(dataDirectory, runtimeDirectory)).size() <= 107);
    // The note names it for a window; no note, no name.
    const QString noted = m_site.harness->root.filePath(u"noted"_s);
    QVERIFY(QDir().mkpath(noted));
    // With no note written, there is no channel name.
    QVERIFY(!notedChannelName(noted));
    QVERIFY(writeChannelNote(noted, expected).ok());
    // The name written to the note is read back unchanged.
    QCOMPARE(notedChannelName(noted), std::optional<QString>(expected));
    removeChannelNote(noted);
    // Once the note is removed, a window finds no channel name again.
    QVERIFY(!notedChannelName(noted));
#endif
}

// The test runs without a GUI; the socket work needs only the event loop.
QTEST_GUILESS_MAIN(TstChannelHost)
#include "tst_channelhost.moc"
