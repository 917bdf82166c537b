/*
 * Checks with Qt Test data-driven slots that the ZEL catalogue treats Location and Alarm Code
 * attributes as numbers, not as text. Small XML fixtures are parsed into an XmlDocument and passed
 * to the store functions: code parsing, look-ups, add, edit and delete, catalogue reads, link
 * clean-up, renumbering and merging of code forms. Each result is compared with a flat
 * DumpChildren text or with the list of link references. Each *_data slot fills rows that QtTest
 * runs one at a time through the slot of the same name. Every row builds its own documents, so no
 * state passes from one row to the next.
 */
#include "XmlDump.h"
#include "store/LinkDefs.h"
#include "store/ZelCatalogue.h"
#include "store/ZelCode.h"
#include "store/ZelCodeMerge.h"
#include "store/ZelDefs.h"
#include "store/ZelLinkUpkeep.h"

#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Parses a fixture into a new document and stops the whole run with qFatal if it does not load, so
// a broken fixture never shows up as a failed comparison.
std::unique_ptr<XmlDocument> parsed(const QByteArray& xml)
{
    auto doc = std::make_unique<XmlDocument>();
    if (!doc->dom().load_string(xml.constData()))
        qFatal("fixture does not parse");
    return doc;
}

// Wraps the body in the ZelAlarmDefinitions root, so rows give only the Location elements.
std::unique_ptr<XmlDocument> catalogue(const QByteArray& body)
{
    return parsed("<ZelAlarmDefinitions>" + body + "</ZelAlarmDefinitions>");
}

// Takes the text by value and returns the changed copy, so an expected dump can be built from a
// shared one, e.g. importedDump with "Code=012|Name=Oud" turned into "Code=12|Name=Kas".
QString replaced(QString text, const QString& before, const QString& after)
{
    return text.replace(before, after);
}

using Edit = std::function<ZelEditOutcome(XmlDocument&)>;

// Builds ZelItemData in the order code, name, delay, repeat; delay and repeat default to 0.
ZelItemData item(long long code, const char* name, int delay = 0, int repeat = 0)
{
    return {code, name, delay, repeat};
}

// A location, or an alarm of location 12, named by a Code text that is no number.
ZelItemKey invalidLocation(const char* code)
{
    ZelItemKey key;
    key.invalidLocationCode = code;
    return key;
}

ZelItemKey invalidAlarmOf12(const char* code)
{
    // The location is the number 12 and only the alarm is named by its text, so the key reaches an
    // alarm with a bad Code under a good location.
    ZelItemKey key{12, 0};
    key.invalidAlarmCode = code;
    return key;
}

// Walks the tree depth first, adding a node before its children, so the list follows document
// order. An element counts when it has either attribute. A missing attribute reads as an empty
// string, so an element with only zel_alarm='0' gives "0|".
void collectReferences(XmlConstNode parent, QStringList& refs)
{
    for (const XmlConstNode node : parent.children()) {
        if (!node.isElement())
            continue;
        if (node.attribute("zel_alarm") || node.attribute("zel_group"))
            refs << QString::fromUtf8(node.attribute("zel_alarm").value()) + u'|' +
                        QString::fromUtf8(node.attribute("zel_group").value());
        collectReferences(node, refs);
    }
}

// The references of every element that holds one, in document order: "alarm|group".
QStringList references(const XmlDocument& linkDefs)
{
    QStringList refs;
    // Starts at the document node, so every element of the document is visited, root included.
    collectReferences(linkDefs.documentNode(), refs);
    return refs;
}

} // namespace

// QTest columns and QFETCH can only carry types known to the meta-type system, hence these
// declarations for the edit callable, the outcome and the key.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(ZelEditOutcome)
Q_DECLARE_METATYPE(ZelItemKey)

// Editing the ZEL catalogue on values: codes are numbers, whatever form a file gave them.
class TstZelCatalogue : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs each *_data slot first and then its partner once per row; the slots without a
    // partner take no rows.
    void codeForms_data();
    void codeForms();
    void lookupsCompareNumbers_data();
    void lookupsCompareNumbers();
    void edits_data();
    void edits();
    void catalogueShowsTheFirstOfEachCode();
    void alarmsReadALocationAtATimeAreThoseOfTheWholeRead();
    void danglingLinksAreCleared_data();
    void danglingLinksAreCleared();
    void cleanUpAfterADeleteTellsItsOwnLinksFromOthers_data();
    void cleanUpAfterADeleteTellsItsOwnLinksFromOthers();
    void renumberedItemsTakeTheirLinksAlong_data();
    void renumberedItemsTakeTheirLinksAlong();
    void codeFormsAreMergedByNumber_data();
    void codeFormsAreMergedByNumber();
    void mergedCatalogueKeepsEveryLink();
};

// The value column matters only for rows that are numbers; -1 marks a value too big for the code
// ranges, which is checked by size alone.
void TstZelCatalogue::codeForms_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("number");
    QTest::addColumn<qlonglong>("value");

    QTest::newRow("plain") << QByteArray("12") << true << 12LL;
    QTest::newRow("leading zero") << QByteArray("012") << true << 12LL;
    QTest::newRow("four digits") << QByteArray("0012") << true << 12LL;
    QTest::newRow("plus sign") << QByteArray("+12") << true << 12LL;
    QTest::newRow("blanks around") << QByteArray(" 12\t") << true << 12LL;
    // A sign is read and kept, so "-12" is the number -12, which no code range accepts.
    QTest::newRow("minus sign: a number, out of every range") << QByteArray("-12") << true << -12LL;
    QTest::newRow("zero") << QByteArray("00") << true << 0LL;
    // -1 here: a value beyond every code range.
    QTest::newRow("huge stays a number beyond every range")
        << QByteArray("123456789012345678901234567890") << true << -1LL;
    // Empty or blank text, a lone sign, two signs, inner blanks, decimals, exponents, hex and
    // trailing letters are all refused: a number is optional blanks, at most one sign, then digits
    // only.
    QTest::newRow("empty") << QByteArray() << false << 0LL;
    QTest::newRow("blanks only") << QByteArray("  ") << false << 0LL;
    QTest::newRow("sign only") << QByteArray("+") << false << 0LL;
    QTest::newRow("two signs") << QByteArray("+-12") << false << 0LL;
    QTest::newRow("blank inside") << QByteArray("1 2") << false << 0LL;
    QTest::newRow("blank after the sign") << QByteArray("+ 12") << false << 0LL;
    QTest::newRow("decimal point") << QByteArray("12.0") << false << 0LL;
    QTest::newRow("exponent") << QByteArray("1e2") << false << 0LL;
    QTest::newRow("hexadecimal") << QByteArray("0x0C") << false << 0LL;
    QTest::newRow("letter after") << QByteArray("12a") << false << 0LL;
    // Only ASCII digits count; other digit characters make the text no number.
    QTest::newRow("Arabic-Indic digits") << QByteArray("\xd9\xa1\xd9\xa2") << false << 0LL;
}

void TstZelCatalogue::codeForms()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, number);
    QFETCH(qlonglong, value);

    // zelCodeValue returns no value for text that is no number, so has_value() alone decides the
    // number column.
    const std::optional<long long> read = zelCodeValue(text.toStdString());
    QCOMPARE(read.has_value(), number);
    // The too-big row skips the canonical check, since its value cannot be written back as the
    // number it stands for.
    if (number && value == -1) {
        QVERIFY(*read > 9999);
    } else if (number) {
        QCOMPARE(*read, value);
        // The canonical form is the plain decimal of the value: " 12\t", "+12" and "0012" all
        // become "12", and "-12" stays "-12".
        QCOMPARE(canonicalZelCode(text.toStdString()), std::to_string(value));
    } else {
        // Text that is no number comes back from canonicalZelCode as it was given.
        QCOMPARE(canonicalZelCode(text.toStdString()), text.toStdString());
    }
}

// The references use the four-digit "0012 - 01" form; each row writes location 12, alarm 1 in a
// different way, or a different or bad code.
void TstZelCatalogue::lookupsCompareNumbers_data()
{
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QByteArray>("alarm");
    QTest::addColumn<QByteArray>("ref");
    QTest::addColumn<bool>("exists");

    QTest::newRow("plain") << QByteArray("12") << QByteArray("1") << QByteArray("0012 - 01")
                           << true;
    QTest::newRow("leading zeros")
        << QByteArray("012") << QByteArray("01") << QByteArray("0012 - 01") << true;
    QTest::newRow("plus and blanks")
        << QByteArray("+12") << QByteArray(" 1 ") << QByteArray("0012 - 01") << true;
    QTest::newRow("another number")
        << QByteArray("120") << QByteArray("1") << QByteArray("0012 - 01") << false;
    QTest::newRow("no number") << QByteArray("12a") << QByteArray("1") << QByteArray("0012 - 01")
                               << false;
}

void TstZelCatalogue::lookupsCompareNumbers()
{
    QFETCH(QByteArray, location);
    QFETCH(QByteArray, alarm);
    QFETCH(QByteArray, ref);
    QFETCH(bool, exists);

    // One location with one alarm whose GroupDelay is 30 and Repeat is 5, with the codes taken
    // from the row.
    const auto doc = catalogue("<Location Code='" + location + "' Name='Kas'><Alarm Code='" +
                               alarm + "' Name='Een' GroupDelay='30' Repeat='5'/></Location>");
    // A reference that finds no alarm gives false and 0 for delay and repeat, so "120" and "12a"
    // fail, while "012", "+12" and " 1 " match by number.
    QCOMPARE(ZelAlarmExists(*doc, ref.toStdString()), exists);
    QCOMPARE(GetGroupDelay(*doc, ref.toStdString()), exists ? 30 : 0);
    QCOMPARE(GetRepeat(*doc, ref.toStdString()), exists ? 5 : 0);
    // readZelItem asks by number key {12, 1}, so it agrees with the text look-ups on every row.
    const std::optional<ZelItemData> read = readZelItem(*doc, {12, 1});
    QCOMPARE(read.has_value(), exists);
    if (exists)
        QCOMPARE(read->groupDelay, 30);
}

// Each row gives a catalogue body, an edit to run on it, the outcome it must return and the full
// dump after it; a refused edit must leave the dump as it was.
void TstZelCatalogue::edits_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<ZelEditOutcome>("outcome");
    QTest::addColumn<QString>("after");

    using O = ZelEditOutcome;
    // The imported fixture writes its codes with leading zeros, as 012, 01 and 02, so every row
    // checks that look-ups and duplicate checks go by number.
    const QByteArray imported = "<Location Code='012' Name='Oud'><Alarm Code='01' Name='Een'/>"
                                "<Alarm Code='02' Name='Twee'/></Location>";
    const QString importedDump = u"Location(Code=012|Name=Oud){Alarm(Code=01|Name=Een);"
                                 u"Alarm(Code=02|Name=Twee)}"_s;

    // 12 and 012 are the same number, so adding location 12 is a Duplicate and nothing is written.
    QTest::newRow("add a location whose number exists as 012")
        << imported << Edit([](XmlDocument& d) { return addZelLocation(d, item(12, "Kas")); })
        << O::Duplicate << importedDump;
    // A new location goes after the others and its code is written plain, as 13.
    QTest::newRow("add a location")
        << imported << Edit([](XmlDocument& d) { return addZelLocation(d, item(13, "Nieuw")); })
        << O::Done << importedDump + u";Location(Code=13|Name=Nieuw)"_s;
    // An edit writes the code back in canonical form, so 012 becomes 12 even when the number does
    // not change; the location's alarms stay as they were.
    QTest::newRow("edit 012 keeping its code writes it plain")
        << imported << Edit([](XmlDocument& d) {
               return editZelItem(d, {12, 0}, item(12, "Kas"));
           })
        << O::Done << replaced(importedDump, u"Code=012|Name=Oud"_s, u"Code=12|Name=Kas"_s);
    // Giving location 13 the number 12 clashes with 012, so the edit is refused and the document
    // is unchanged.
    QTest::newRow("edit a location to the code of another")
        << imported + "<Location Code='13' Name='Ander'/>" << Edit([](XmlDocument& d) {
               return editZelItem(d, {13, 0}, item(12, "Ander"));
           })
        << O::Duplicate << importedDump + u";Location(Code=13|Name=Ander)"_s;
    // A new alarm goes after the others and always gets GroupDelay and Repeat written, even when
    // both are 0, as in the row that adds Drie.
    QTest::newRow("add an alarm under 012")
        << imported
        << Edit([](XmlDocument& d) { return addZelAlarm(d, 12, item(7, "Zeven", 30, 5)); })
        << O::Done
        << replaced(importedDump, u"Twee)}"_s,
                    u"Twee);Alarm(Code=7|Name=Zeven|GroupDelay=30|Repeat=5)}"_s);
    // 1 is the number of the existing alarm 01, so adding it is a Duplicate.
    QTest::newRow("add alarm 1 where 01 exists")
        << imported << Edit([](XmlDocument& d) { return addZelAlarm(d, 12, item(1, "x")); })
        << O::Duplicate << importedDump;
    // No location has the number 14, so there is nowhere to add the alarm and the outcome is
    // NotFound.
    QTest::newRow("add an alarm to a missing location")
        << imported << Edit([](XmlDocument& d) { return addZelAlarm(d, 14, item(1, "x")); })
        << O::NotFound << importedDump;
    // An alarm keeping its own number is no clash with itself; its code is rewritten as 1 and the
    // timing attributes are added.
    QTest::newRow("edit alarm 01 to its own code")
        << imported << Edit([](XmlDocument& d) {
               return editZelItem(d, {12, 1}, item(1, "Een", 60, 2));
           })
        << O::Done
        << replaced(importedDump, u"Alarm(Code=01|Name=Een)"_s,
                    u"Alarm(Code=1|Name=Een|GroupDelay=60|Repeat=2)"_s);
    // Alarm 02 already holds number 2, so renumbering 01 to it is refused.
    QTest::newRow("edit alarm 01 to the code of 02") << imported << Edit([](XmlDocument& d) {
        return editZelItem(d, {12, 1}, item(2, "x"));
    }) << O::Duplicate << importedDump;
    // Only the alarm element goes; its location keeps its code written as 012.
    QTest::newRow("delete alarm 01 by its number") << imported << Edit([](XmlDocument& d) {
        return deleteZelItem(d, {12, 1});
    }) << O::Done << u"Location(Code=012|Name=Oud){Alarm(Code=02|Name=Twee)}"_s;
    // Delete removes every element whose code is the number 12, so both the first form 12 and the
    // later 012 go, while 120 stays because numbers are compared, not text.
    QTest::newRow("delete location 12 takes the shadowed 012 along, not 120")
        << "<Location Code='12' Name='Kas'/><Location Code='120' Name='Ver'/>" + imported
        << Edit([](XmlDocument& d) {
               return deleteZelItem(d, {12, 0});
           })
        << O::Done << u"Location(Code=120|Name=Ver)"_s;
    // Location 12 has no alarm 3, so the outcome is NotFound and nothing changes.
    QTest::newRow("delete a missing alarm") << imported << Edit([](XmlDocument& d) {
        return deleteZelItem(d, {12, 3});
    }) << O::NotFound << importedDump;

    // A Code that is no number is named by its text, so that it can be mended or deleted.
    const QByteArray invalid = "<Location Code='x1' Name='Fout'><Alarm Code='2' Name='Twee'/>"
                               "</Location><Location Code='12' Name='Kas'>"
                               "<Alarm Code='y' Name='Raar'/></Location>";
    const QString invalidDump = u"Location(Code=x1|Name=Fout){Alarm(Code=2|Name=Twee)};"
                                u"Location(Code=12|Name=Kas){Alarm(Code=y|Name=Raar)}"_s;
    // A text key finds the location whose Code is "x1"; giving it 30 writes the number and leaves
    // its alarms as they were.
    QTest::newRow("mend a location's code") << invalid << Edit([](XmlDocument& d) {
        return editZelItem(d, invalidLocation("x1"), item(30, "Dertig"));
    }) << O::Done << replaced(invalidDump, u"Code=x1|Name=Fout"_s, u"Code=30|Name=Dertig"_s);
    // The duplicate check still holds when the item was reached by its text: 12 exists, so nothing
    // is written.
    QTest::newRow("mend a location's code to one that exists")
        << invalid << Edit([](XmlDocument& d) {
               return editZelItem(d, invalidLocation("x1"), item(12, "Dubbel"));
           })
        << O::Duplicate << invalidDump;
    QTest::newRow("delete a location whose code is no number")
        << invalid << Edit([](XmlDocument& d) { return deleteZelItem(d, invalidLocation("x1")); })
        << O::Done << u"Location(Code=12|Name=Kas){Alarm(Code=y|Name=Raar)}"_s;
    // A location reached by its text can take a new alarm, which gets both timing attributes, as
    // any added alarm does.
    QTest::newRow("add an alarm to a location whose code is no number")
        << invalid << Edit([](XmlDocument& d) {
               return addZelAlarm(d, invalidLocation("x1"), item(3, "Drie"));
           })
        << O::Done
        << replaced(invalidDump, u"Twee)}"_s,
                    u"Twee);Alarm(Code=3|Name=Drie|GroupDelay=0|Repeat=0)}"_s);
    // The bad alarm code "y" under location 12 is replaced by the number 5 together with the new
    // name and timing.
    QTest::newRow("mend an alarm's code") << invalid << Edit([](XmlDocument& d) {
        return editZelItem(d, invalidAlarmOf12("y"), item(5, "Vijf", 10, 2));
    }) << O::Done
                                          << replaced(invalidDump, u"Alarm(Code=y|Name=Raar)"_s,
                                                      u"Alarm(Code=5|Name=Vijf|GroupDelay=10|"
                                                      u"Repeat=2)"_s);
    // Deleting the only alarm of location 12 leaves the location with no children, so its braces
    // go from the dump.
    QTest::newRow("delete an alarm whose code is no number")
        << invalid << Edit([](XmlDocument& d) { return deleteZelItem(d, invalidAlarmOf12("y")); })
        << O::Done << replaced(invalidDump, u"{Alarm(Code=y|Name=Raar)}"_s, QString());
    // A Code that parses as a number is never matched by a text key, even with the same
    // characters, so "012" as text finds nothing.
    QTest::newRow("a number is never named as text")
        << imported << Edit([](XmlDocument& d) { return deleteZelItem(d, invalidLocation("012")); })
        << O::NotFound << importedDump;
}

void TstZelCatalogue::edits()
{
    QFETCH(QByteArray, body);
    QFETCH(Edit, edit);
    QFETCH(ZelEditOutcome, outcome);
    QFETCH(QString, after);

    // Each row builds a fresh catalogue, so an edit in one row cannot affect another.
    const auto doc = catalogue(body);
    QCOMPARE(edit(*doc), outcome);
    QCOMPARE(DumpChildren(doc->root()), after);
}

// Every look-up finds the first element of a code; the view shows that one and no other. A
// Code that is no number is shown by its text, so that it can be mended.
void TstZelCatalogue::catalogueShowsTheFirstOfEachCode()
{
    // Alarm "+1" is a later form of 1 and location "012" a later form of 12, so neither may be
    // shown; "x" and "abc" are no numbers and 9999 is an ordinary code.
    const auto doc = catalogue("<Location Code='12' Name='Kas'><Alarm Code='1' Name='Een'/>"
                               "<Alarm Code='+1' Name='Dubbel'/><Alarm Code='x' Name='Fout'/>"
                               "</Location><Location Code='012' Name='Oud'/>"
                               "<Location Code='abc' Name='Geen nummer'/>"
                               "<Location Code='9999' Name='Systeem'/>");
    const std::vector<ZelLocationEntry> entries = readZelCatalogue(*doc);
    QStringList shown;
    for (const ZelLocationEntry& location : entries) {
        // Shows a bad code in quotes by its text and a good one by its number, so the two cannot
        // be told apart wrongly in the expected list.
        const auto code = [](const auto& entry) {
            return entry.invalidCode ? u'"' + QString::fromStdString(*entry.invalidCode) + u'"'
                                     : QString::number(entry.code);
        };
        QString line = QString::fromStdString(location.name) + u' ' + code(location);
        for (const ZelAlarmEntry& alarm : location.alarms)
            line += u" / "_s + QString::fromStdString(alarm.name) + u' ' + code(alarm);
        shown << line;
    }
    // Expected: the first form of each number, bad codes by their text, and nothing of "+1" or
    // "012".
    QCOMPARE(shown, (QStringList{u"Kas 12 / Een 1 / Fout \"x\""_s, u"Geen nummer \"abc\""_s,
                                 u"Systeem 9999"_s}));
}

namespace {

// Joins "name code" pairs with ", ", the code being the bad text when there is one and else the
// number, so alarm lists from two reads can be compared as one string.
QString alarmsText(const std::vector<ZelAlarmEntry>& alarms)
{
    QStringList texts;
    for (const ZelAlarmEntry& alarm : alarms)
        texts << QString::fromStdString(alarm.name) + u' ' +
                     QString::fromStdString(alarm.invalidCode.value_or(std::to_string(alarm.code)));
    return texts.join(u", "_s);
}

} // namespace

// The tree reads the locations first and a location's alarms when it shows them: together they
// must be what one whole read gives, the first of each code included and no later one.
void TstZelCatalogue::alarmsReadALocationAtATimeAreThoseOfTheWholeRead()
{
    // Location 12 holds duplicates of both kinds: "+1" after 1, and "x" twice. Location 012
    // repeats 12, "abc" has a bad code with one alarm, and 20 has no alarms.
    const auto doc = catalogue("<Location Code='12' Name='Kas'><Alarm Code='5' Name='Vijf'/>"
                               "<Alarm Code='1' Name='Een'/><Alarm Code='+1' Name='Dubbel'/>"
                               "<Alarm Code='x' Name='Fout'/><Alarm Code='x' Name='Weer'/>"
                               "</Location><Location Code='012' Name='Later'>"
                               "<Alarm Code='7' Name='Zeven'/></Location>"
                               "<Location Code='abc' Name='Geen nummer'><Alarm Code='3' "
                               "Name='Drie'/></Location><Location Code='20' Name='Leeg'/>");
    const std::vector<ZelLocationEntry> whole = readZelCatalogue(*doc);
    const std::vector<ZelLocationEntry> locations =
        readZelCatalogue(*doc, ZelCatalogueDepth::LocationsOnly);
    // Both reads drop location 012, leaving 12, "abc" and 20, in that order.
    QCOMPARE(locations.size(), whole.size());
    QCOMPARE(whole.size(), std::size_t(3));
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const ZelLocationEntry& location = locations[i];
        QCOMPARE(location.code, whole[i].code);
        QCOMPARE(location.name, whole[i].name);
        QCOMPARE(location.invalidCode, whole[i].invalidCode);
        // LocationsOnly fills no alarms but still sets hasAlarms, which must agree with what the
        // whole read found, so the tree can tell without reading the alarms.
        QVERIFY(location.alarms.empty());
        QCOMPARE(location.hasAlarms, !whole[i].alarms.empty());
        QCOMPARE(whole[i].hasAlarms, location.hasAlarms);
        // The key is built from the shallow entry, passing its bad text when it has one, so
        // readZelAlarms must reach the "abc" location as well as numbered ones.
        const ZelItemKey key{location.code, 0, location.invalidCode};
        QCOMPARE(alarmsText(readZelAlarms(*doc, key)), alarmsText(whole[i].alarms));
    }
    // Only the first of each code is kept: "Dubbel" is a later 1 and "Weer" a later "x"; Zeven
    // under 012 is out of reach too.
    QCOMPARE(alarmsText(readZelAlarms(*doc, {12})), u"Vijf 5, Een 1, Fout x"_s);
    QCOMPARE(alarmsText(readZelAlarms(*doc, {0, 0, "abc"})), u"Drie 3"_s);
    QVERIFY(!locations[2].hasAlarms);
    // A location number that does not exist gives an empty list.
    QVERIFY(readZelAlarms(*doc, {13}).empty());
}

// The catalogue here has location 012 with alarms 01 and 02; each row gives the link elements,
// whether the clean-up must report a change and the dump after it.
void TstZelCatalogue::danglingLinksAreCleared_data()
{
    QTest::addColumn<QByteArray>("links");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("after");

    // Both the references and the catalogue codes are read as numbers, so "0012 - 01" and "0012 -
    // 02" are found and nothing changes.
    QTest::newRow("references written 0012 - 01 find the codes 012 and 01")
        << QByteArray("<PO_Locations><PO_loc pcu='P' text='T' zel_alarm='0012 - 01' "
                      "zel_group='0012 - 02'/></PO_Locations>")
        << false
        << u"PO_Locations(){PO_loc(pcu=P|text=T|zel_alarm=0012 - 01|zel_group=0012 - 02)}"_s;
    // Alarm 03 and location 13 do not exist and group 09 does not either, so those are emptied,
    // and a cleared element gains an empty zel_group. The Except without an nr keeps its dangling
    // "0012 - 03" and gets no zel_group.
    QTest::newRow("a missing alarm empties, an existing group stays")
        << QByteArray("<PO_Locations><PO_loc pcu='P' text='T' zel_alarm='0012 - 03' "
                      "zel_group='0012 - 02'><Except nr='4:1' zel_alarm='0013 - 01'/>"
                      "</PO_loc></PO_Locations>"
                      "<PO_Exceptions><Except nr='7' zel_alarm='0012 - 01' zel_group='0012 - 09'/>"
                      "<Except text='no nr' zel_alarm='0012 - 03'/></PO_Exceptions>")
        << true
        << u"PO_Locations(){PO_loc(pcu=P|text=T|zel_alarm=|zel_group=0012 - 02)"
           u"{Except(nr=4:1|zel_alarm=|zel_group=)}};"
           u"PO_Exceptions(){Except(nr=7|zel_alarm=0012 - 01|zel_group=);"
           u"Except(text=no nr|zel_alarm=0012 - 03)}"_s;
    // A "0" counts as no link: it is emptied, zel_group is added and the change is reported.
    QTest::newRow("a new link's 0 becomes empty")
        << QByteArray("<PO_Locations><PO_loc pcu='P' text='T' zel_alarm='0'/></PO_Locations>")
        << true << u"PO_Locations(){PO_loc(pcu=P|text=T|zel_alarm=|zel_group=)}"_s;
    // Empty references are left alone and do not count as a change.
    QTest::newRow("an empty link stays as it is")
        << QByteArray("<PO_Locations><PO_loc pcu='P' text='T' zel_alarm='' zel_group=''/>"
                      "</PO_Locations>")
        << false << u"PO_Locations(){PO_loc(pcu=P|text=T|zel_alarm=|zel_group=)}"_s;
}

void TstZelCatalogue::danglingLinksAreCleared()
{
    QFETCH(QByteArray, links);
    QFETCH(bool, changed);
    QFETCH(QString, after);

    const auto zelDefs = catalogue("<Location Code='012' Name='Oud'><Alarm Code='01' Name='Een'/>"
                                   "<Alarm Code='02' Name='Twee'/></Location>");
    const auto linkDefs = parsed("<ZelPOLinkDefs>" + links + "</ZelPOLinkDefs>");
    // clearDanglingLinks returns whether it wrote anything and changes only the link document.
    QCOMPARE(clearDanglingLinks(*linkDefs, *zelDefs), changed);
    QCOMPARE(DumpChildren(linkDefs->root()), after);
}

// The catalogue after location 12 was deleted; the links were made with 12 (alarms 1 and 5)
// and 20; 99 and 77 never existed in it.
void TstZelCatalogue::cleanUpAfterADeleteTellsItsOwnLinksFromOthers_data()
{
    // Each row gives the deleted key, how many links point into it, how many other dangling links
    // there are, and the references after its own links are cleared.
    QTest::addColumn<ZelItemKey>("deleted");
    QTest::addColumn<int>("ofDeleted");
    QTest::addColumn<int>("others");
    QTest::addColumn<QStringList>("after");

    // 0012 - 01 and 0012 - 05 belong to 12, giving 2; 0099 - 01 and 0077 - 02 dangle for other
    // reasons, giving 2. 0020 - 10 exists and "0" counts as neither.
    QTest::newRow("location 12: its alarm and its exception's")
        << ZelItemKey{12, 0} << 2 << 2
        << QStringList{u"|0020 - 10"_s, u"|"_s, u"0099 - 01|"_s, u"0020 - 10|0077 - 02"_s, u"0|"_s};
    // Only the reference to exactly alarm 1 belongs to the deleted key, so 0012 - 05 moves to the
    // others, giving 3, and keeps its value.
    QTest::newRow("alarm 12/1: only the link naming it; 12/5 counts as another")
        << ZelItemKey{12, 1} << 1 << 3
        << QStringList{u"|0020 - 10"_s, u"0012 - 05|"_s, u"0099 - 01|"_s, u"0020 - 10|0077 - 02"_s,
                       u"0|"_s};
    // Nothing refers to 30, so none of the four dangling references is its own and nothing is
    // cleared.
    QTest::newRow("location 30, linked nowhere: nothing of its own")
        << ZelItemKey{30, 0} << 0 << 4
        << QStringList{u"0012 - 01|0020 - 10"_s, u"0012 - 05|"_s, u"0099 - 01|"_s,
                       u"0020 - 10|0077 - 02"_s, u"0|"_s};
}

void TstZelCatalogue::cleanUpAfterADeleteTellsItsOwnLinksFromOthers()
{
    QFETCH(ZelItemKey, deleted);
    QFETCH(int, ofDeleted);
    QFETCH(int, others);
    QFETCH(QStringList, after);

    // The catalogue holds only location 20 with alarm 10, so every reference to 12, 99 or 77
    // dangles.
    const auto zelDefs = catalogue("<Location Code='20' Name='B'><Alarm Code='10' Name='Tien'/>"
                                   "</Location>");
    const auto linkDefs =
        parsed("<ZelPOLinkDefs><PO_Locations>"
               "<PO_loc pcu='P1' text='T' zel_alarm='0012 - 01' zel_group='0020 - 10'>"
               "<Except nr='4' zel_alarm='0012 - 05'/></PO_loc>"
               "<PO_loc pcu='P2' text='T' zel_alarm='0099 - 01'/></PO_Locations>"
               "<PO_Exceptions><Except nr='7' zel_alarm='0020 - 10' zel_group='0077 - 02'/>"
               "<Except nr='8' zel_alarm='0'/></PO_Exceptions></ZelPOLinkDefs>");
    // countDanglingLinks splits the dangling references into those of the deleted key and the
    // rest.
    const DanglingLinkCount count = countDanglingLinks(*linkDefs, *zelDefs, deleted);
    QCOMPARE(count.ofDeleted, ofDeleted);
    QCOMPARE(count.others, others);
    // clearLinksOf empties only the deleted item's own references, leaves the others for the user,
    // and reports a change exactly when there were some.
    QCOMPARE(clearLinksOf(*linkDefs, *zelDefs, deleted), ofDeleted > 0);
    QCOMPARE(references(*linkDefs), after);
}

// Each row renames a key and gives the references expected after; a list equal to the original
// means nothing may change.
void TstZelCatalogue::renumberedItemsTakeTheirLinksAlong_data()
{
    QTest::addColumn<ZelItemKey>("from");
    QTest::addColumn<ZelItemKey>("to");
    QTest::addColumn<QStringList>("after");

    const QStringList before{u"0012 - 01|0020 - 10"_s, u"0012 - 05|"_s, u"0120 - 01|"_s,
                             u"0020 - 10|0012 - 01"_s, u"0|"_s};
    // Every alarm of 12 follows in zel_alarm and zel_group alike, while 0120 - 01 stays because it
    // is another number.
    QTest::newRow("location 12 to 13: each of its alarms, as alarm or group")
        << ZelItemKey{12, 0} << ZelItemKey{13, 0}
        << QStringList{u"0013 - 01|0020 - 10"_s, u"0013 - 05|"_s, u"0120 - 01|"_s,
                       u"0020 - 10|0013 - 01"_s, u"0|"_s};
    // An alarm key moves only references to that alarm, here 0012 - 01 in both places, leaving
    // 0012 - 05.
    QTest::newRow("alarm 12/1 to 7: that alarm only")
        << ZelItemKey{12, 1} << ZelItemKey{12, 7}
        << QStringList{u"0012 - 07|0020 - 10"_s, u"0012 - 05|"_s, u"0120 - 01|"_s,
                       u"0020 - 10|0012 - 07"_s, u"0|"_s};
    // 9999 still fits the four-digit reference form, so both references to 20/10 follow.
    QTest::newRow("location 20 to 9999")
        << ZelItemKey{20, 0} << ZelItemKey{9999, 0}
        << QStringList{u"0012 - 01|9999 - 10"_s, u"0012 - 05|"_s, u"0120 - 01|"_s,
                       u"9999 - 10|0012 - 01"_s, u"0|"_s};
    QTest::newRow("a location linked nowhere") << ZelItemKey{30, 0} << ZelItemKey{31, 0} << before;
    // 10000 cannot be written in four digits, so no reference is rewritten and the call reports no
    // change.
    QTest::newRow("beyond four digits nothing can follow")
        << ZelItemKey{12, 0} << ZelItemKey{10000, 0} << before;
}

void TstZelCatalogue::renumberedItemsTakeTheirLinksAlong()
{
    QFETCH(ZelItemKey, from);
    QFETCH(ZelItemKey, to);
    QFETCH(QStringList, after);

    const auto linkDefs =
        parsed("<ZelPOLinkDefs><PO_Locations>"
               "<PO_loc pcu='P1' text='T' zel_alarm='0012 - 01' zel_group='0020 - 10'>"
               "<Except nr='4' zel_alarm='0012 - 05'/></PO_loc>"
               "<PO_loc pcu='P2' text='T' zel_alarm='0120 - 01'/></PO_Locations>"
               "<PO_Exceptions><Except nr='7' zel_alarm='0020 - 10' zel_group='0012 - 01'/>"
               "<Except nr='8' zel_alarm='0'/></PO_Exceptions></ZelPOLinkDefs>");
    const QStringList before = references(*linkDefs);
    // renumberZelLinks reports a change exactly when the references differ afterwards.
    QCOMPARE(renumberZelLinks(*linkDefs, from, to), after != before);
    QCOMPARE(references(*linkDefs), after);
}

// Each row gives a body, the dump after merging and how many location and alarm elements were
// merged away.
void TstZelCatalogue::codeFormsAreMergedByNumber_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("locations");
    QTest::addColumn<int>("alarms");

    // The merged location stays where the first form 012 stood, is written as 12 and takes the
    // later name. Alarms 01 and 1 become one with the later name and 01's timing of 30 and 5,
    // since 1 had none; alarm 3 moves in. One merge of each kind.
    QTest::newRow("012 before 12: the later name, the alarms united, the first timing kept")
        << QByteArray("<Location Code='012' Name='Oud'>"
                      "<Alarm Code='01' Name='Een' GroupDelay='30' Repeat='5'/></Location>"
                      "<Location Code='13' Name='Ander'/>"
                      "<Location Code='12' Name='Kas'><Alarm Code='1' Name='Een nieuw'/>"
                      "<Alarm Code='3' Name='Drie' GroupDelay='9' Repeat='2'/></Location>")
        << u"Location(Code=12|Name=Kas){Alarm(Code=1|Name=Een nieuw|GroupDelay=30|Repeat=5);"
           u"Alarm(Code=3|Name=Drie|GroupDelay=9|Repeat=2)};Location(Code=13|Name=Ander)"_s
        << 1 << 1;
    // 12, +12 and " 012 " are one number; two elements are merged away, the last name c wins and
    // the alarm of the last form is kept.
    QTest::newRow("three forms of one number")
        << QByteArray("<Location Code='12' Name='a'/><Location Code='+12' Name='b'/>"
                      "<Location Code=' 012 ' Name='c'><Alarm Code='4' Name='Vier'/></Location>")
        << u"Location(Code=12|Name=c){Alarm(Code=4|Name=Vier)}"_s << 2 << 0;
    // 05 and 5 merge into the place of 05 as plain 5 with the later name, ahead of alarm 2,
    // counting one alarm merge.
    QTest::newRow("two forms of an alarm in one location")
        << QByteArray("<Location Code='12' Name='Kas'><Alarm Code='05' Name='Vijf'/>"
                      "<Alarm Code='2' Name='Twee'/><Alarm Code='5' Name='Vijf nieuw'/>"
                      "</Location>")
        << u"Location(Code=12|Name=Kas){Alarm(Code=5|Name=Vijf nieuw);Alarm(Code=2|Name=Twee)}"_s
        << 0 << 1;
    // Codes that are no numbers are never merged, even when their texts are equal.
    QTest::newRow("codes that are no number stay as they are")
        << QByteArray("<Location Code='x' Name='a'/><Location Code='x' Name='b'/>")
        << u"Location(Code=x|Name=a);Location(Code=x|Name=b)"_s << 0 << 0;
    // Without a second form nothing is rewritten, so 012 and 01 keep their written form.
    QTest::newRow("one form each: nothing changes")
        << QByteArray("<Location Code='012' Name='Oud'><Alarm Code='01' Name='Een'/></Location>"
                      "<Location Code='120' Name='Ver'/>")
        << u"Location(Code=012|Name=Oud){Alarm(Code=01|Name=Een)};Location(Code=120|Name=Ver)"_s
        << 0 << 0;
}

void TstZelCatalogue::codeFormsAreMergedByNumber()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, after);
    QFETCH(int, locations);
    QFETCH(int, alarms);

    const auto doc = catalogue(body);
    // mergeZelCodeForms changes the document in place and returns the merge counts.
    const ZelCodeMergeCount count = mergeZelCodeForms(*doc);
    QCOMPARE(count.locations, locations);
    QCOMPARE(count.alarms, alarms);
    QCOMPARE(DumpChildren(doc->root()), after);
}

// The alarms of a later form were out of reach of every look-up; once merged they are found,
// and a clean-up keeps the links to them.
void TstZelCatalogue::mergedCatalogueKeepsEveryLink()
{
    // Location 12 is written twice, as 012 with alarm 1 and as 12 with alarm 3; look-ups stop at
    // the first, so before the merge alarm 3 cannot be found.
    const auto zelDefs = catalogue("<Location Code='012' Name='Oud'><Alarm Code='1' Name='Een'/>"
                                   "</Location><Location Code='12' Name='Kas'>"
                                   "<Alarm Code='3' Name='Drie'/></Location>");
    const auto linkDefs = parsed("<ZelPOLinkDefs><PO_Locations>"
                                 "<PO_loc pcu='P1' text='T' zel_alarm='0012 - 01' zel_group=''/>"
                                 "<PO_loc pcu='P2' text='T' zel_alarm='0012 - 03' zel_group=''/>"
                                 "</PO_Locations></ZelPOLinkDefs>");
    // Unmerged, 0012 - 03 is not found, so a clean-up at this point would empty P2's link.
    QVERIFY(!ZelAlarmExists(*zelDefs, "0012 - 03"));
    // any() reports that at least one merge happened.
    QVERIFY(mergeZelCodeForms(*zelDefs).any());
    QVERIFY(ZelAlarmExists(*zelDefs, "0012 - 03"));
    QVERIFY(ZelAlarmExists(*zelDefs, "0012 - 01"));
    // After the merge both alarms exist, so the clean-up changes nothing and both references stay.
    QVERIFY(!clearDanglingLinks(*linkDefs, *zelDefs));
    QCOMPARE(references(*linkDefs), (QStringList{u"0012 - 01|"_s, u"0012 - 03|"_s}));
}

// The tests use no widgets or event loop, so no application object is made; the moc include is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_APPLESS_MAIN(TstZelCatalogue)
#include "tst_zelcatalogue.moc"
