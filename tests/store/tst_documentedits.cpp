/*
 * Checks that each DocumentEdit value, applied through applyDocumentEdit, does to a catalogue and
 * a link document what the matching direct store call does, with the expected EditResult. Edits
 * are also encoded to CBOR and decoded again, the wire field names are pinned, and malformed CBOR
 * must be refused whole, naming the first wrong field. The LocalDocumentEditor tests run edits
 * against DocumentOwner files in a temporary tree that init prepares, and count each owner's
 * changed and saved signals. Trees are compared as DumpNode text, so attribute order counts.
 */
#include "XmlDump.h"
#include "store/ApplyDocumentEdit.h"
#include "store/DocumentEditCbor.h"
#include "store/DocumentOwner.h"
#include "store/LocalDocumentEditor.h"
#include "store/ZelLinkUpkeep.h"

#include "core/Directories.h"
#include "core/Log.h"

#include <QCborArray>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

// The store's editing call an edit stands for, as the pages made it before: true when the
// document changed.
using DirectCall = std::function<bool(XmlDocument& target, const XmlDocument& zelDefs)>;
using Save = DocumentEditor::Save;

// QTest data columns and QFETCH need these types registered as metatypes.
Q_DECLARE_METATYPE(DocumentEdit)
Q_DECLARE_METATYPE(DirectCall)
Q_DECLARE_METATYPE(EditResult)
Q_DECLARE_METATYPE(DocumentEditError)
Q_DECLARE_METATYPE(Save)

namespace {

// Location 12 holds alarms 1 and 5 and location 20 holds alarm 10. Location x1 has a code that is
// not a number, which the invalid-code rows address.
const QByteArray kZelDefs = "<ZelAlarmDefinitions>"
                            "<Location Code='12' Name='Kas'><Alarm Code='1' Name='Een'/>"
                            "<Alarm Code='5' Name='Vijf'/></Location>"
                            "<Location Code='20' Name='B'><Alarm Code='10' Name='Tien'/></Location>"
                            "<Location Code='x1' Name='Fout'><Alarm Code='2' Name='Twee'/>"
                            "</Location></ZelAlarmDefinitions>";

// P2 links "0099 - 01", a location kZelDefs does not have. General exception 7 already exists,
// which the general-exceptions row resets.
const QByteArray kLinkDefs =
    "<ZelPOLinkDefs><PO_Locations>"
    "<PO_loc pcu='P1' text='T' zel_alarm='0012 - 01' zel_group='0020 - 10'>"
    "<Except nr='4' text='Hoog' zel_alarm='0012 - 05'/></PO_loc>"
    "<PO_loc pcu='P2' text='T' zel_alarm='0099 - 01'/></PO_Locations>"
    "<PO_Exceptions><Except nr='7' text='Storing' zel_alarm='0020 - 10' zel_group='0012 - 01'/>"
    "</PO_Exceptions></ZelPOLinkDefs>";

// Each Fixture parses its own copies, so every path a test compares starts from identical
// documents.
struct Fixture
{
    std::unique_ptr<XmlDocument> zelDefs = ParseDocument(kZelDefs);
    std::unique_ptr<XmlDocument> linkDefs = ParseDocument(kLinkDefs);

    // editedDocument decides which of the two documents the edit works on.
    XmlDocument& target(const DocumentEdit& edit)
    {
        return editedDocument(edit) == EditedDocument::ZelDefs ? *zelDefs : *linkDefs;
    }
    QString dump() const
    {
        return DumpNode(zelDefs->root()) + u" / "_s + DumpNode(linkDefs->root());
    }
};

// Link rows carry text "T" to match the PO_loc entries in kLinkDefs.
LinkKey location(const char* pcu)
{
    return {LinkKey::Location, pcu, "T", ""};
}

LinkKey exception(const char* pcu, const char* nr)
{
    return {LinkKey::LocationException, pcu, "T", nr};
}

// A general exception has no pcu or text; only its nr identifies it.
LinkKey general(const char* nr)
{
    return {LinkKey::GeneralException, "", "", nr};
}

// Addresses a location whose code could not be read as a number, such as "x1".
ZelItemKey invalidLocation(const char* code)
{
    ZelItemKey key;
    key.invalidLocationCode = code;
    return key;
}

// The entries are indexes into the edit's list of rows that changed a row; the result counts as
// changed whenever at least one did.
EditResult linkResult(std::vector<int> entries)
{
    return {!entries.empty(), std::move(entries), std::nullopt};
}

// The result of a link edit that is not a list.
EditResult linkChange(bool changed)
{
    return {changed, {}, std::nullopt};
}

// Only Done counts as a change; Duplicate and NotFound leave the document as it was.
EditResult zelResult(ZelEditOutcome outcome)
{
    return {outcome == ZelEditOutcome::Done, {}, outcome};
}

// Turns a result into text so a failed compare shows both results readably; -1 stands for "no
// catalogue outcome".
QString resultText(const EditResult& result)
{
    QStringList entries;
    for (const int entry : result.changedEntries)
        entries << QString::number(entry);
    return u"changed=%1 entries=%2 outcome=%3"_s.arg(result.changed)
        .arg(entries.join(u','))
        .arg(result.zelOutcome ? int(*result.zelOutcome) : -1);
}

// The encoding of an edit on the channel, as bytes.
QByteArray wireBytes(const DocumentEdit& edit)
{
    // The same bytes a peer would send, so a round trip covers both the encoding and the decoding.
    return QCborValue(DocumentEditCbor::toCbor(edit)).toCbor();
}

} // namespace

class TstDocumentEdits : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void applyDoesWhatTheDirectCallDid_data();
    void applyDoesWhatTheDirectCallDid();
    // Uses the same rows, so every kind of edit is also carried over CBOR.
    void cborRoundTripKeepsTheEdit_data() { applyDoesWhatTheDirectCallDid_data(); }
    void cborRoundTripKeepsTheEdit();
    void wireNamesAreFixed();
    void malformedCborIsRefusedWhole_data();
    void malformedCborIsRefusedWhole();

    void init();
    void cleanup();
    void localEditorEditsAndSavesThroughTheOwner_data();
    void localEditorEditsAndSavesThroughTheOwner();
    void localEditorWithoutTheOwnerChangesNothing();

private:
    // Recreated by init for each test, and removed in cleanup after the directories are reset.
    std::unique_ptr<QTemporaryDir> m_rootDir;
};

void TstDocumentEdits::applyDoesWhatTheDirectCallDid_data()
{
    QTest::addColumn<DocumentEdit>("edit");
    QTest::addColumn<DirectCall>("direct");
    QTest::addColumn<EditResult>("result");

    using namespace Edit;
    // Row 0 (P1) and row 2 (the P2/18 exception) change; row 1's location P9 is absent and is
    // passed over, which gives entries {0, 2}.
    QTest::newRow("assign: rows found change, a missing location is passed over")
        << DocumentEdit(AssignLinks{{{location("P1"), "0020 - 10", "", ""},
                                     {location("P9"), "0012 - 01", "", ""},
                                     {exception("P2", "18"), "0099 - 01", "0012 - 05", "Laag"}}})
        << DirectCall([](XmlDocument& d, const XmlDocument&) {
               bool changed = assignLinkAt(d, location("P1"), "0020 - 10", "");
               changed |= assignLinkAt(d, location("P9"), "0012 - 01", "");
               // The call sits to the left of "|| changed" so it still runs when an earlier row
               // already changed.
               return assignLinkAt(d, exception("P2", "18"), "0099 - 01", "0012 - 05", "Laag") ||
                      changed;
           })
        << linkResult({0, 2});
    QTest::newRow("assign: nothing found")
        << DocumentEdit(AssignLinks{{{location("P9"), "0012 - 01", "", ""}}})
        << DirectCall([](XmlDocument& d, const XmlDocument&) {
               return assignLinkAt(d, location("P9"), "0012 - 01", "");
           })
        << linkResult({});
    // Nr 7 exists and is reset and nr 18 is added, while the empty nr is refused, which gives
    // entries {0, 1}.
    QTest::newRow("general exceptions: reset, new, and an empty nr refused")
        << DocumentEdit(AssignGeneralExceptions{
               {{"7", "Storing", "", ""}, {"18", "Laag", "0012 - 05", ""}, {"", "Geen", "", ""}}})
        << DirectCall([](XmlDocument& d, const XmlDocument&) {
               bool changed = AssignGeneralException(d, "7", "Storing", {}, {});
               changed |= AssignGeneralException(d, "18", "Laag", "0012 - 05", {});
               return AssignGeneralException(d, "", "Geen", {}, {}) || changed;
           })
        << linkResult({0, 1});
    // Removing exception P1/4 also removes location P1, so the second row finds nothing and only
    // rows 0 and 2 count.
    QTest::newRow("remove: an exception row takes its location, which is then gone")
        << DocumentEdit(RemoveLinks{{exception("P1", "4"), location("P1"), general("7")}})
        << DirectCall([](XmlDocument& d, const XmlDocument&) {
               bool changed = removeLinkAt(d, exception("P1", "4"));
               changed |= removeLinkAt(d, location("P1"));
               return removeLinkAt(d, general("7")) || changed;
           })
        << linkResult({0, 2});
    // Location 99 is not in the catalogue, so P2's link to it is cleared.
    QTest::newRow("clear the links of a deleted location")
        << DocumentEdit(ClearLinksOf{{99, 0}})
        << DirectCall([](XmlDocument& d, const XmlDocument& zel) {
               return clearLinksOf(d, zel, {99, 0});
           })
        << linkChange(true);
    // Item 12/1 is still in the catalogue, so no link is cleared and the result is unchanged.
    QTest::newRow("clear the links of an item still in the catalogue")
        << DocumentEdit(ClearLinksOf{{12, 1}})
        << DirectCall([](XmlDocument& d, const XmlDocument& zel) {
               return clearLinksOf(d, zel, {12, 1});
           })
        << linkChange(false);
    QTest::newRow("clear every dangling link")
        << DocumentEdit(ClearDanglingLinks{})
        << DirectCall(
               [](XmlDocument& d, const XmlDocument& zel) { return clearDanglingLinks(d, zel); })
        << linkChange(true);
    QTest::newRow("renumber location 12 to 13")
        << DocumentEdit(RenumberZelLinks{{12, 0}, {13, 0}})
        << DirectCall([](XmlDocument& d, const XmlDocument&) {
               return renumberZelLinks(d, {12, 0}, {13, 0});
           })
        << linkChange(true);
    QTest::newRow("add a location")
        << DocumentEdit(AddZelLocation{{30, "Nieuw", 0, 0}})
        << DirectCall([](XmlDocument& d, const XmlDocument&) {
               return addZelLocation(d, {30, "Nieuw", 0, 0}) == ZelEditOutcome::Done;
           })
        << zelResult(ZelEditOutcome::Done);
    // Location 12 already exists, so the add is refused as Duplicate and changes nothing.
    QTest::newRow("add a location whose code exists")
        << DocumentEdit(AddZelLocation{{12, "Dubbel", 0, 0}})
        << DirectCall([](XmlDocument& d, const XmlDocument&) {
               return addZelLocation(d, {12, "Dubbel", 0, 0}) == ZelEditOutcome::Done;
           })
        << zelResult(ZelEditOutcome::Duplicate);
    QTest::newRow("add an alarm with its timing")
        << DocumentEdit(AddZelAlarm{{12, 0}, {7, "Zeven", 10, 5}})
        << DirectCall([](XmlDocument& d, const XmlDocument&) {
               return addZelAlarm(d, ZelItemKey{12, 0}, {7, "Zeven", 10, 5}) ==
                      ZelEditOutcome::Done;
           })
        << zelResult(ZelEditOutcome::Done);
    QTest::newRow("add an alarm to a location named by its invalid code")
        << DocumentEdit(AddZelAlarm{invalidLocation("x1"), {3, "Drie", 0, 1}})
        << DirectCall([](XmlDocument& d, const XmlDocument&) {
               return addZelAlarm(d, invalidLocation("x1"), {3, "Drie", 0, 1}) ==
                      ZelEditOutcome::Done;
           })
        << zelResult(ZelEditOutcome::Done);
    QTest::newRow("add an alarm to a missing location")
        << DocumentEdit(AddZelAlarm{{40, 0}, {1, "Een", 0, 0}})
        << DirectCall([](XmlDocument& d, const XmlDocument&) {
               return addZelAlarm(d, ZelItemKey{40, 0}, {1, "Een", 0, 0}) == ZelEditOutcome::Done;
           })
        << zelResult(ZelEditOutcome::NotFound);
    QTest::newRow("edit an alarm")
        << DocumentEdit(EditZelItem{{12, 1}, {2, "Twee", 3, 4}})
        << DirectCall([](XmlDocument& d, const XmlDocument&) {
               return editZelItem(d, {12, 1}, {2, "Twee", 3, 4}) == ZelEditOutcome::Done;
           })
        << zelResult(ZelEditOutcome::Done);
    // Alarm 5 already sits in location 12, so renumbering alarm 1 to 5 is refused.
    QTest::newRow("edit an alarm to a sibling's code")
        << DocumentEdit(EditZelItem{{12, 1}, {5, "Vijf", 0, 0}})
        << DirectCall([](XmlDocument& d, const XmlDocument&) {
               return editZelItem(d, {12, 1}, {5, "Vijf", 0, 0}) == ZelEditOutcome::Done;
           })
        << zelResult(ZelEditOutcome::Duplicate);
    QTest::newRow("delete a location with its alarms")
        << DocumentEdit(DeleteZelItem{{20, 0}})
        << DirectCall([](XmlDocument& d, const XmlDocument&) {
               return deleteZelItem(d, {20, 0}) == ZelEditOutcome::Done;
           })
        << zelResult(ZelEditOutcome::Done);
    QTest::newRow("delete a location named by its invalid code")
        << DocumentEdit(DeleteZelItem{invalidLocation("x1")})
        << DirectCall([](XmlDocument& d, const XmlDocument&) {
               return deleteZelItem(d, invalidLocation("x1")) == ZelEditOutcome::Done;
           })
        << zelResult(ZelEditOutcome::Done);
    QTest::newRow("delete what is not there")
        << DocumentEdit(DeleteZelItem{{50, 0}})
        << DirectCall([](XmlDocument& d, const XmlDocument&) {
               return deleteZelItem(d, {50, 0}) == ZelEditOutcome::Done;
           })
        << zelResult(ZelEditOutcome::NotFound);
}

// The value applied gives the document and the change the direct call gave; a result that
// says changed comes with a document that did change.
void TstDocumentEdits::applyDoesWhatTheDirectCallDid()
{
    QFETCH(DocumentEdit, edit);
    QFETCH(DirectCall, direct);
    QFETCH(EditResult, result);

    // Three separate fixtures: an untouched one for the starting text, one for the direct call and
    // one for the edit value.
    Fixture before;
    const QString initial = before.dump();
    Fixture viaDirect;
    const bool directChanged = direct(viaDirect.target(edit), *viaDirect.zelDefs);
    Fixture viaEdit;
    const EditResult applied = applyDocumentEdit(viaEdit.target(edit), viaEdit.zelDefs.get(), edit);

    QCOMPARE(viaEdit.dump(), viaDirect.dump());
    // Compares the text forms, so a mismatch shows both results.
    QCOMPARE(resultText(applied), resultText(result));
    QCOMPARE(applied.changed, directChanged);
    // A result that says changed must come with a tree that really differs, and an unchanged
    // result with one that does not.
    QCOMPARE(viaEdit.dump() != initial, applied.changed);
}

void TstDocumentEdits::cborRoundTripKeepsTheEdit()
{
    QFETCH(DocumentEdit, edit);

    // Decoding gives either an edit or an error; an error fails the row with its text.
    const DocumentEditCbor::Decoded decoded = DocumentEditCbor::fromCborBytes(wireBytes(edit));
    const auto* again = std::get_if<DocumentEdit>(&decoded);
    if (!again)
        QFAIL(qPrintable(std::get<DocumentEditError>(decoded).text()));
    QVERIFY(*again == edit);
    QCOMPARE(editedDocument(*again), editedDocument(edit));

    // Applying the original and the decoded edit to separate fixtures shows that the round trip
    // keeps the effect as well as the value.
    Fixture original;
    Fixture carried;
    const EditResult here = applyDocumentEdit(original.target(edit), original.zelDefs.get(), edit);
    const EditResult there =
        applyDocumentEdit(carried.target(*again), carried.zelDefs.get(), *again);
    QCOMPARE(carried.dump(), original.dump());
    QVERIFY(there == here);
}

// A peer of another build writes these names: they are the format, not a detail.
void TstDocumentEdits::wireNamesAreFixed()
{
    // The exact map one assignLinks edit must encode to, down to the key names and the empty
    // zelGroup.
    const QCborMap written{
        {u"kind"_s, u"assignLinks"_s},
        {u"links"_s, QCborArray{QCborMap{{u"key"_s, QCborMap{{u"kind"_s, u"locationException"_s},
                                                             {u"pcu"_s, u"P1"_s},
                                                             {u"text"_s, u"T"_s},
                                                             {u"nr"_s, u"4"_s}}},
                                         {u"zelAlarm"_s, u"0012 - 05"_s},
                                         {u"zelGroup"_s, u""_s},
                                         {u"exceptText"_s, u"Hoog"_s}}}}};
    const DocumentEdit assign =
        Edit::AssignLinks{{{exception("P1", "4"), "0012 - 05", "", "Hoog"}}};
    QCOMPARE(DocumentEditCbor::toCbor(assign), written);

    // Location 12 with alarm 0, plus invalidAlarmCode, addresses an alarm by a code that is not a
    // number.
    ZelItemKey invalidAlarm{12, 0};
    invalidAlarm.invalidAlarmCode = "y";
    const QCborMap editItem{
        {u"kind"_s, u"editZelItem"_s},
        {u"key"_s, QCborMap{{u"location"_s, 12}, {u"alarm"_s, 0}, {u"invalidAlarmCode"_s, u"y"_s}}},
        {u"data"_s,
         QCborMap{
             {u"code"_s, 3}, {u"name"_s, u"Drie"_s}, {u"groupDelay"_s, 10}, {u"repeat"_s, 5}}}};
    const DocumentEdit edit = Edit::EditZelItem{invalidAlarm, {3, "Drie", 10, 5}};
    QCOMPARE(DocumentEditCbor::toCbor(edit), editItem);

    // Fields it does not know are passed over.
    QCborMap withMore = editItem;
    // An unknown field must neither fail the decode nor alter the edit it carries.
    withMore.insert(u"comment"_s, u"from a later build"_s);
    const DocumentEditCbor::Decoded decoded = DocumentEditCbor::fromCbor(QCborValue(withMore));
    QVERIFY(std::holds_alternative<DocumentEdit>(decoded));
    QVERIFY(std::get<DocumentEdit>(decoded) == edit);
}

void TstDocumentEdits::malformedCborIsRefusedWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<DocumentEditError>("error");

    using E = DocumentEditError;
    // Two links; the second is where most faults are put, so that a decoder that kept what it
    // had read before the fault would be seen.
    const DocumentEdit twoLinks = Edit::AssignLinks{
        {{location("P1"), "0012 - 01", "", ""}, {exception("P2", "4"), "0012 - 05", "", ""}}};
    const QCborMap assign = DocumentEditCbor::toCbor(twoLinks);
    // QCbor containers give back copies, so the changed link has to be written back into the list
    // and the list into the map before encoding.
    const auto withSecondLink = [&](const std::function<void(QCborMap&)>& change) {
        QCborArray links = assign.value("links"_L1).toArray();
        QCborMap second = links.at(1).toMap();
        change(second);
        links[1] = second;
        QCborMap map = assign;
        map[u"links"_s] = links;
        return QCborValue(map).toCbor();
    };
    // Reaches one level deeper, to the key inside the second link, and writes it back the same
    // way.
    const auto withSecondKey = [&](const std::function<void(QCborMap&)>& change) {
        return withSecondLink([&](QCborMap& link) {
            QCborMap key = link.value("key"_L1).toMap();
            change(key);
            link[u"key"_s] = key;
        });
    };
    const QCborMap editItem =
        DocumentEditCbor::toCbor(Edit::EditZelItem{{12, 1}, {2, "Twee", 3, 4}});
    const auto withEditItem = [&](const char* part, const std::function<void(QCborMap&)>& change) {
        QCborMap map = editItem;
        QCborMap inner = map.value(QLatin1StringView(part)).toMap();
        change(inner);
        map[QString::fromLatin1(part)] = inner;
        return QCborValue(map).toCbor();
    };
    // An undefined value, which is what a default QCborValue is, removes the field; any other
    // value replaces it.
    const auto with = [](QCborMap map, const QString& field, const QCborValue& value) {
        if (value.isUndefined())
            map.remove(field);
        else
            map[field] = value;
        return QCborValue(map).toCbor();
    };
    const QByteArray valid = QCborValue(assign).toCbor();

    // Bytes that do not start a CBOR item.
    QTest::newRow("no CBOR") << QByteArray("\xff\x00garbage", 9) << E{E::BadCbor, {}};
    QTest::newRow("cut short") << valid.left(valid.size() - 3) << E{E::BadCbor, {}};
    // One extra byte after a complete item still makes the whole input bad.
    QTest::newRow("bytes after the item") << valid + '\x00' << E{E::BadCbor, {}};
    QTest::newRow("empty") << QByteArray() << E{E::BadCbor, {}};
    // The top level has to be a map; an array holding a valid edit is refused.
    QTest::newRow("an array") << QCborValue(QCborArray{assign}).toCbor() << E{E::NotAMap, {}};
    QTest::newRow("no kind") << with(assign, u"kind"_s, QCborValue())
                             << E{E::MissingField, u"kind"_s};
    QTest::newRow("kind as a number") << with(assign, u"kind"_s, 1) << E{E::WrongType, u"kind"_s};
    QTest::newRow("unknown kind") << with(assign, u"kind"_s, u"renameLinks"_s)
                                  << E{E::UnknownKind, u"kind"_s};
    QTest::newRow("no list") << with(assign, u"links"_s, QCborValue())
                             << E{E::MissingField, u"links"_s};
    QTest::newRow("list as a map")
        << with(assign, u"links"_s, QCborMap()) << E{E::WrongType, u"links"_s};
    // The second entry is the number 7, so the path names links[1].
    QTest::newRow("an entry that is no map")
        << with(assign, u"links"_s, QCborArray{assign.value("links"_L1).toArray().at(0), 7})
        << E{E::NotAMap, u"links[1]"_s};
    QTest::newRow("second link without its key")
        << withSecondLink([](QCborMap& link) { link.remove(u"key"_s); })
        << E{E::MissingField, u"links[1].key"_s};
    QTest::newRow("second key without pcu")
        << withSecondKey([](QCborMap& key) { key.remove(u"pcu"_s); })
        << E{E::MissingField, u"links[1].key.pcu"_s};
    QTest::newRow("second key of an unknown kind")
        << withSecondKey([](QCborMap& key) { key[u"kind"_s] = u"pcu"_s; })
        << E{E::UnknownKind, u"links[1].key.kind"_s};
    QTest::newRow("ZEL alarm as bytes")
        << withSecondLink([](QCborMap& link) { link[u"zelAlarm"_s] = QByteArray("0012 - 05"); })
        << E{E::WrongType, u"links[1].zelAlarm"_s};
    // A whole-number field given as a floating value 12.0 is the wrong type even though its value
    // is whole.
    QTest::newRow("location code as a fraction")
        << withEditItem("key", [](QCborMap& key) { key[u"location"_s] = 12.0; })
        << E{E::WrongType, u"key.location"_s};
    QTest::newRow("invalid code as a number")
        << withEditItem("key", [](QCborMap& key) { key[u"invalidAlarmCode"_s] = 3; })
        << E{E::WrongType, u"key.invalidAlarmCode"_s};
    // 2^40 is a valid CBOR integer but does not fit an int, so it is out of range rather than of
    // the wrong type.
    QTest::newRow("repeat beyond an int")
        << withEditItem("data", [](QCborMap& data) { data[u"repeat"_s] = qint64(1) << 40; })
        << E{E::OutOfRange, u"data.repeat"_s};
    QTest::newRow("data missing its name")
        << withEditItem("data", [](QCborMap& data) { data.remove(u"name"_s); })
        << E{E::MissingField, u"data.name"_s};
    QTest::newRow("data as a list")
        << with(editItem, u"data"_s, QCborArray{1}) << E{E::NotAMap, u"data"_s};
    // Removing "to" from a renumber edit names that field as missing.
    QTest::newRow("renumber without its target")
        << with(DocumentEditCbor::toCbor(Edit::RenumberZelLinks{{12, 0}, {13, 0}}), u"to"_s,
                QCborValue())
        << E{E::MissingField, u"to"_s};
}

// Every fault gives its reason and the first field found wrong, and no edit at all.
void TstDocumentEdits::malformedCborIsRefusedWhole()
{
    QFETCH(QByteArray, bytes);
    QFETCH(DocumentEditError, error);

    const DocumentEditCbor::Decoded decoded = DocumentEditCbor::fromCborBytes(bytes);
    QVERIFY(std::holds_alternative<DocumentEditError>(decoded));
    const DocumentEditError& found = std::get<DocumentEditError>(decoded);
    // Compares the texts first so a failure reads clearly, then requires the whole error, kind and
    // path, to match.
    QCOMPARE(found.text(), error.text());
    QVERIFY(found == error);
}

void TstDocumentEdits::init()
{
    // Builds bin and data, and a PO.ini in bin whose datapath names data, then points the
    // program's directories at bin and the log at data.
    m_rootDir = std::make_unique<QTemporaryDir>();
    const QDir root(m_rootDir->path());
    QVERIFY(root.mkpath(u"bin"_s));
    QVERIFY(root.mkpath(u"data"_s));
    QFile ini(root.filePath(u"bin/PO.ini"_s));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Application]\ndatapath=" + root.filePath(u"data"_s).toUtf8() + "\n");
    ini.close();
    resetDirectories(root.filePath(u"bin"_s));
    Log::instance().setFileName(root.filePath(u"data/ZELPO.LOG"_s));
}

void TstDocumentEdits::cleanup()
{
    // Resets the directories before removing the tree they pointed into.
    resetDirectories();
    m_rootDir.reset();
}

void TstDocumentEdits::localEditorEditsAndSavesThroughTheOwner_data()
{
    QTest::addColumn<DocumentEdit>("edit");
    QTest::addColumn<Save>("save");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("zelSaves");
    // The number of saved signals expected from each owner.
    QTest::addColumn<int>("linkSaves");

    using namespace Edit;
    const DocumentEdit assign = AssignLinks{{{location("P1"), "0020 - 10", "", ""}}};
    const DocumentEdit assignNothing = AssignLinks{{{location("P9"), "0020 - 10", "", ""}}};
    QTest::newRow("a link edit") << assign << Save::WhenChanged << true << 0 << 1;
    QTest::newRow("a link edit that finds nothing")
        << assignNothing << Save::WhenChanged << false << 0 << 0;
    // Save::Always writes the link file even though the edit found nothing.
    QTest::newRow("a link edit that finds nothing, saved all the same")
        << assignNothing << Save::Always << false << 0 << 1;
    // The clean-up reads the catalogue of the other owner.
    QTest::newRow("the dangling links")
        << DocumentEdit(ClearDanglingLinks{}) << Save::WhenChanged << true << 0 << 1;
    // A catalogue edit changes and saves only the ZelDefs owner.
    QTest::newRow("a catalogue edit")
        << DocumentEdit(AddZelLocation{{30, "Nieuw", 0, 0}}) << Save::WhenChanged << true << 1 << 0;
    QTest::newRow("a refused catalogue edit") << DocumentEdit(AddZelLocation{{12, "Dubbel", 0, 0}})
                                              << Save::WhenChanged << false << 0 << 0;
}

// The edit runs on its document's owner, which tells the change and writes the file; the
// other document is neither touched nor saved.
void TstDocumentEdits::localEditorEditsAndSavesThroughTheOwner()
{
    QFETCH(DocumentEdit, edit);
    QFETCH(Save, save);
    QFETCH(bool, changed);
    QFETCH(int, zelSaves);
    QFETCH(int, linkSaves);

    DocumentOwner zelDefs("ZelDefs.xml", "ZelAlarmDefinitions");
    DocumentOwner linkDefs("LinkDefs.xml", "ZelPOLinkDefs");
    // Each owner's file is written with the fixture XML and opened from disk before the edit runs.
    for (auto [owner, xml] : {std::pair{&zelDefs, kZelDefs}, std::pair{&linkDefs, kLinkDefs}}) {
        QFile file(owner->path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(xml);
        file.close();
        QCOMPARE(owner->open().outcome, OpenResult::Loaded);
    }
    QSignalSpy zelSaved(&zelDefs, &DocumentOwner::saved);
    QSignalSpy linkSaved(&linkDefs, &DocumentOwner::saved);
    QSignalSpy zelChanged(&zelDefs, &DocumentOwner::changed);
    QSignalSpy linkChanged(&linkDefs, &DocumentOwner::changed);

    // The expected trees and result come from applying the same edit to a plain Fixture.
    Fixture expected;
    const EditResult direct =
        applyDocumentEdit(expected.target(edit), expected.zelDefs.get(), edit);
    LocalDocumentEditor editor(&zelDefs, &linkDefs);
    const EditResult result = editor.apply(edit, save);

    QVERIFY(result == direct);
    QCOMPARE(result.changed, changed);
    const bool onZel = editedDocument(edit) == EditedDocument::ZelDefs;
    // Only the edited owner emits changed, and only when the edit changed something.
    QCOMPARE(zelChanged.count(), onZel && changed ? 1 : 0);
    QCOMPARE(linkChanged.count(), !onZel && changed ? 1 : 0);
    QCOMPARE(zelSaved.count(), zelSaves);
    QCOMPARE(linkSaved.count(), linkSaves);
    QCOMPARE(DumpNode(zelDefs.document()->root()), DumpNode(expected.zelDefs->root()));
    QCOMPARE(DumpNode(linkDefs.document()->root()), DumpNode(expected.linkDefs->root()));
    // What was saved is what the owner holds.
    for (DocumentOwner* owner : {&zelDefs, &linkDefs}) {
        const QString held = DumpNode(owner->document()->root());
        QCOMPARE(owner->reload().outcome, OpenResult::Loaded);
        QCOMPARE(DumpNode(owner->document()->root()), held);
    }
}

// A window with only the link document (the exceptions dialog) passes catalogue edits over,
// and a link clean-up has no catalogue to check against.
void TstDocumentEdits::localEditorWithoutTheOwnerChangesNothing()
{
    DocumentOwner linkDefs("LinkDefs.xml", "ZelPOLinkDefs");
    QFile file(linkDefs.path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(kLinkDefs);
    file.close();
    QCOMPARE(linkDefs.open().outcome, OpenResult::Loaded);
    QSignalSpy saved(&linkDefs, &DocumentOwner::saved);
    // No catalogue owner is given.
    LocalDocumentEditor editor(nullptr, &linkDefs);

    // A catalogue edit gives the empty result and saves nothing, even with Save::Always.
    QVERIFY(editor.apply(Edit::AddZelLocation{{30, "Nieuw", 0, 0}}, Save::Always) == EditResult{});
    // The dangling-link clean-up needs the catalogue, so without one it does nothing.
    QVERIFY(editor.apply(Edit::ClearDanglingLinks{}) == EditResult{});
    QCOMPARE(saved.count(), 0);
    // The link document still equals a fresh parse of kLinkDefs.
    QCOMPARE(DumpNode(linkDefs.document()->root()), DumpNode(ParseDocument(kLinkDefs)->root()));
}

QTEST_GUILESS_MAIN(TstDocumentEdits)
#include "tst_documentedits.moc"
