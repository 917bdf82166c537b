// An attached window's import over a real engine and real local sockets: the window reads and
// packs the chosen file, the service merges it into its catalogue as a window's own import does,
// saves ZelDefs.xml and every window gets the new catalogue; a file it cannot take changes
// nothing and says why.
#include "EngineHarness.h"
#include "ForwardingFixtures.h"
#include "HostedEngine.h"
#include "TestFiles.h"

#include "attach/AttachedGateway.h"
#include "attach/ImportMessages.h"
#include "channel/ChannelLimits.h"
#include "service/ChannelHost.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <memory>

using namespace Qt::StringLiterals;
using namespace ForwardingFixtures;

namespace {

// The same program text starts the engine in init and attaches every window in attachWindow.
const QString kProgram = u"1.0.0"_s;

// Compares owners by their whole Latin-1 text rather than by identity; an owner with no document
// gives an empty array, so two empty owners compare equal.
QByteArray bytesOf(const DocumentOwner& owner)
{
    return owner.document() ? QByteArray::fromStdString(owner.document()->toLatin1().bytes)
                            : QByteArray();
}

// One new location with an alarm, and a new name for alarm 12/3.
const QByteArray kExchangeFile = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<ZelDefinitions><Location Code="30" Name="Kas dertig"><Alarm Code="2" Name="Vocht"/></Location>
<Location Code="12" Name="Kas"><Alarm Code="3" Name="Kas drie"/></Location></ZelDefinitions>
)";

// A request body with these packed bytes, as a window would send it.
QCborMap bodyWith(const QByteArray& packed)
{
    // A request carries the file name and the packed bytes; the "no bytes" row builds a map
    // without the second field to show the service refuses it as damaged.
    QCborMap body;
    body.insert(u"file"_s, u"PO Export Alarms.xml"_s);
    body.insert(u"bytes"_s, packed);
    return body;
}

} // namespace

// QTest runs init and cleanup around every test function and every data row, so each row gets its
// own engine, host and catalogue.
class TstWindowImport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void importIsSavedAndReachesEveryWindow();
    void refusedFileChangesNothing_data();
    void refusedFileChangesNothing();
    void fileTheWindowCannotSend_data();
    void fileTheWindowCannotSend();

private:
    std::unique_ptr<AttachedGateway> attachWindow();
    QString filePath(const char* name) const
    {
        return m_site.harness->root.filePath(QLatin1String(name));
    }

    // Started in init and stopped in cleanup; the harness root it holds is also where filePath
    // puts each test's files.
    HostedEngine m_site;
};

void TstWindowImport::init()
{
    QVERIFY(m_site.start(kProgram));
}

void TstWindowImport::cleanup()
{
    m_site.stop();
}

// The tests treat a null result as a window that did not attach, and check both windows before
// they use them.
std::unique_ptr<AttachedGateway> TstWindowImport::attachWindow()
{
    return m_site.windowAfter(kProgram, &AttachedGateway::attached);
}

void TstWindowImport::importIsSavedAndReachesEveryWindow()
{
    // A second window that sends nothing shows that the new catalogue is broadcast and does not
    // only go back to the window that asked.
    const auto importing = attachWindow();
    const auto other = attachWindow();
    QVERIFY(importing && other);
    QVERIFY(writeFile(filePath("exchange.xml"), kExchangeFile));
    // The window side reads and compresses the file; it is sent only when the read succeeded and
    // the packed body fits in one frame.
    const ImportUpload upload = packImportFile(filePath("exchange.xml"));
    QVERIFY(upload.read.ok());
    QVERIFY(!upload.exceedsFrame);
    // Taken before the request so the test can show that the import raised the catalogue's
    // version.
    const quint64 before = m_site.host->version(AttachedDocument::ZelDefs);
    QSignalSpy answered(importing.get(), &AttachedGateway::importAnswered);
    QSignalSpy failed(importing.get(), &AttachedGateway::requestFailed);

    // The answer carries this id back as its first argument; zero would mean no request went out.
    const qint64 id = importing->requestImport(upload.body);
    QVERIFY(id != 0);
    QVERIFY(answered.wait(10000));
    QCOMPARE(answered.first().at(0).toLongLong(), id);
    const auto result = answered.first().at(1).value<ZelImportResult>();
    QVERIFY2(result.ok(), qPrintable(result.reason));
    // The file adds location 30 and its alarm 2 (two added) and gives the existing alarm 12/3 a
    // new name (one renamed).
    QCOMPARE(result.added, 2);
    QCOMPARE(result.renamed, 1);
    QVERIFY(failed.isEmpty());

    DocumentOwner& catalogue = m_site.harness->engine().zelDefs();
    // Not dirty means the merged catalogue was written to disk, not only changed in memory.
    QVERIFY(!catalogue.isDirty());
    const QByteArray onDisk = readFile(catalogue.path());
    // "Groepen" is not in the imported file, so finding it on disk shows that the file was merged
    // into the existing catalogue rather than replacing it.
    for (const QByteArray& expected : {QByteArray("Kas dertig"), QByteArray("Vocht"),
                                       QByteArray("Kas drie"), QByteArray("Groepen")})
        QVERIFY2(onDisk.contains(expected), expected.constData());
    QVERIFY(m_site.host->version(AttachedDocument::ZelDefs) > before);
    // The catalogue went out before the answer: the window that asked has it already.
    QCOMPARE(bytesOf(importing->replica(AttachedDocument::ZelDefs)), bytesOf(catalogue));
    // The other window receives the catalogue asynchronously, so this compare polls until it
    // arrives.
    QTRY_COMPARE(bytesOf(other->replica(AttachedDocument::ZelDefs)), bytesOf(catalogue));
    QCOMPARE(other->version(AttachedDocument::ZelDefs),
             m_site.host->version(AttachedDocument::ZelDefs));
}

void TstWindowImport::refusedFileChangesNothing_data()
{
    QTest::addColumn<QCborMap>("body");
    // Empty: the service answers with error and this reason.
    QTest::addColumn<QString>("error");
    // The expected ZelImportResult outcome; it is 0 and unused in the rows that fill in an error.
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("reason");

    // qCompress adds the same packing a window uses, so these rows reach the service's XML checks.
    const auto packed = [](const QByteArray& file) { return bodyWith(qCompress(file)); };
    QTest::newRow("not well-formed")
        << packed("<ZelDefinitions><Location Code=\"1\"") << QString()
        << int(ZelImportResult::IncorrectStructure) << u"not well-formed"_s;
    QTest::newRow("another root") << packed("<ZelAlarmDefinitions/>") << QString()
                                  << int(ZelImportResult::IncorrectStructure)
                                  << u"the first element is \"ZelAlarmDefinitions\""_s;
    QTest::newRow("a code that is no number")
        << packed("<ZelDefinitions><Location Code=\"1x\" Name=\"Kas\"/></ZelDefinitions>")
        << QString() << int(ZelImportResult::IncorrectStructure) << u"is not a whole number"_s;
    // An empty expected reason matches any reason, because every string contains the empty one.
    QTest::newRow("an empty file")
        << packed({}) << QString() << int(ZelImportResult::IncorrectStructure) << QString();

    // Says it unpacks to more than an import reads: refused on the length alone.
    QByteArray huge(4, '\0');
    // qCompress data starts with a four-byte big-endian uncompressed length. Claiming
    // ZelImportMaxBytes + 1 lets the service refuse the body before it unpacks anything.
    qToBigEndian(quint32(ZelImportMaxBytes + 1), huge.data());
    huge += "garbage that is never unpacked";
    QTest::newRow("larger than an import reads")
        << bodyWith(huge) << QString() << int(ZelImportResult::TooLarge)
        << u"more than the %1"_s.arg(ZelImportMaxBytes);

    QByteArray cut = qCompress(kExchangeFile);
    // Dropping the last 8 bytes makes qUncompress fail, and the service reports a failed request
    // instead of an import answer.
    cut.chop(8);
    QTest::newRow("damaged bytes") << bodyWith(cut) << u"arrived damaged"_s << 0 << QString();
    // A body with no "bytes" field is refused the same way as bytes that cannot be unpacked.
    QTest::newRow("no bytes") << QCborMap{{u"file"_s, u"x.xml"_s}} << u"arrived damaged"_s << 0
                              << QString();
}

void TstWindowImport::refusedFileChangesNothing()
{
    QFETCH(QCborMap, body);
    QFETCH(QString, error);
    QFETCH(int, outcome);
    QFETCH(QString, reason);
    const auto importing = attachWindow();
    const auto other = attachWindow();
    QVERIFY(importing && other);
    DocumentOwner& catalogue = m_site.harness->engine().zelDefs();
    const QByteArray fileBefore = readFile(catalogue.path());
    const QByteArray documentBefore = bytesOf(catalogue);
    const quint64 versionBefore = m_site.host->version(AttachedDocument::ZelDefs);
    QSignalSpy answered(importing.get(), &AttachedGateway::importAnswered);
    QSignalSpy failed(importing.get(), &AttachedGateway::requestFailed);
    QSignalSpy otherReplaced(other.get(), &AttachedGateway::documentReplaced);

    QVERIFY(importing->requestImport(body) != 0);
    // Rows without an error expect importAnswered with a refusal outcome; the other rows expect
    // requestFailed, with the message in its second argument.
    if (error.isEmpty()) {
        QVERIFY(answered.wait(10000));
        const auto result = answered.first().at(1).value<ZelImportResult>();
        QCOMPARE(int(result.outcome), outcome);
        QVERIFY2(result.reason.contains(reason), qPrintable(result.reason));
        // A refused file must count no partial merge.
        QCOMPARE(result.added + result.renamed, 0);
    } else {
        QVERIFY(failed.wait(10000));
        QVERIFY2(failed.first().at(1).toString().contains(error),
                 qPrintable(failed.first().at(1).toString()));
    }
    // The catalogue in memory, the file on disk, the host's version and the other window's replica
    // all stay as they were before the request.
    QCOMPARE(bytesOf(catalogue), documentBefore);
    QCOMPARE(readFile(catalogue.path()), fileBefore);
    QCOMPARE(m_site.host->version(AttachedDocument::ZelDefs), versionBefore);
    QCOMPARE(bytesOf(other->replica(AttachedDocument::ZelDefs)), documentBefore);
    QVERIFY(otherReplaced.isEmpty());
    // The channel is still good: the window goes on being served.
    QCOMPARE(importing->client().state(), ChannelClient::State::Welcomed);
}

void TstWindowImport::fileTheWindowCannotSend_data()
{
    QTest::addColumn<QByteArray>("name");
    // A file of this size is made (sparse where its content does not matter); -1: none.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("random");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<bool>("exceedsFrame");

    // A size of -1 creates no file, so the read reports FileNotFound.
    QTest::newRow("missing") << QByteArray("missing.xml") << qint64(-1) << false
                             << int(ZelImportResult::FileNotFound) << false;
    // A file one byte over the import limit is refused by its size, and the expected exceedsFrame
    // false shows it is not reported as too large for a frame.
    QTest::newRow("larger than an import reads")
        << QByteArray("huge.xml") << ZelImportMaxBytes + 1 << false
        << int(ZelImportResult::TooLarge) << false;
    // Bytes that do not compress: packed they are larger than one frame.
    QTest::newRow("too large for the channel")
        << QByteArray("noise.xml") << kChannelMaxFrameSize + 1024 << true
        << int(ZelImportResult::Imported) << true;
    // A large file that compresses well goes.
    QTest::newRow("large but compressible") << QByteArray("zeros.xml") << 2 * kChannelMaxFrameSize
                                            << false << int(ZelImportResult::Imported) << false;
}

void TstWindowImport::fileTheWindowCannotSend()
{
    QFETCH(QByteArray, name);
    QFETCH(qint64, size);
    QFETCH(bool, random);
    QFETCH(int, outcome);
    QFETCH(bool, exceedsFrame);
    const QString path = filePath(name.constData());
    // Only the rows with a size make a file; "missing" relies on there being none.
    if (size >= 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (random) {
            QByteArray noise(size, Qt::Uninitialized);
            // A fixed seed makes the noise the same on every run.
            QRandomGenerator generator(7);
            generator.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
            QCOMPARE(file.write(noise), size);
        } else {
            // resize alone gives a zero-filled file without writing its content.
            QVERIFY(file.resize(size));
        }
    }
    const ImportUpload upload = packImportFile(path);
    QCOMPARE(int(upload.read.outcome), outcome);
    QCOMPARE(upload.exceedsFrame, exceedsFrame);
    // packImportFile fills the body only when the read succeeded and it fits a frame, so an empty
    // body is the "do not send" signal.
    const bool sendable = upload.read.ok() && !upload.exceedsFrame;
    QCOMPARE(!upload.body.isEmpty(), sendable);
    if (sendable)
        QVERIFY(ChannelMessage::make(kAttachImport, upload.body, 1).toFrame().size() <=
                kChannelMaxFrameSize + kChannelHeaderSize);
}

QTEST_GUILESS_MAIN(TstWindowImport)
#include "tst_windowimport.moc"
