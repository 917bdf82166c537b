/*
 * Drives the link page's Assign, Group, Delete Group, Add Exceptions and Delete Exceptions buttons
 * over one fixed link document, checking the grid cells and what reached the disk. Before each
 * test, init writes kAssignLinkDefs to disk, reloads it into the fixture's document and page, and
 * starts counting saves with a spy on DocumentOwner::saved. storedAssignments reads the file back
 * into one compact string, which the tests compare with kInitial or with a per-row expectation.
 * Tree clicks, row lookups and control lookups come from the ZelTreeFixture base. The
 * add-exceptions dialog and the delete confirmation are answered by lambdas placed in the page's
 * interaction instead of being shown.
 */
#include "ZelTreeFixture.h"

#include "store/LinkDefs.h"
#include "ui/dialogs/TOKBottomDlg1.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalSpy>

namespace {

// Rows: 0 P1 Noord and 1 its exception 4; 2 P2 Zuid; 3 P3 Oost, unassigned; 4 P4 West;
// 5 the general exception 7. The alarm types include one whose nr the server did not give.
const QByteArray kAssignLinkDefs = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<ZelPOLinkDefs>
<PO_Locations>
  <PO_loc pcu="P1" text="Noord" zel_alarm="0012 - 01" zel_group="0020 - 02">
    <Except nr="4" text="Hoog" zel_alarm="0012 - 05"/>
  </PO_loc>
  <PO_loc pcu="P2" text="Zuid" zel_alarm="0020 - 10"/>
  <PO_loc pcu="P3" text="Oost"/>
  <PO_loc pcu="P4" text="West" zel_alarm="0012 - 05" zel_group="0012 - 01"/>
</PO_Locations>
<PO_AlarmTypes>
  <PO_Alarm nr="4" text="Hoog"/>
  <PO_Alarm nr="7" text="Storing"/>
  <PO_Alarm nr="18" text="Laag"/>
  <PO_Alarm nr="-\-" text="Onbekend"/>
</PO_AlarmTypes>
<PO_Exceptions>
  <Except nr="7" text="Storing" zel_alarm="0012 - 02" zel_group="0020 - 02"/>
</PO_Exceptions>
</ZelPOLinkDefs>
)";

// How the document on disk assigns, in document order: "pcu=alarm/group" per location with
// "nr=alarm/group" per exception in brackets, then "G nr=alarm/group" per general exception.
// An absent attribute shows as "~", so that an emptied one stays distinguishable.
QString storedAssignments()
{
    // A separate DocumentOwner, not m_linkDefs, so the string reflects what open() reads for the
    // file rather than the page's own copy.
    DocumentOwner disk("LinkDefs.xml", kLinkDefsRoot);
    // The marker matches no expected string, so a file that will not open fails every comparison
    // visibly.
    if (!disk.open().ok())
        return u"(unreadable)"_s;
    // Absent and empty are told apart here. An assign that writes an empty zel_group onto P2 shows
    // as "P2=0012 - 02/", whereas an untouched P2 shows "P2=0020 - 10/~".
    const auto value = [](XmlConstNode node, const char* name) -> QString {
        const XmlConstAttribute attr = node.attribute(name);
        return attr ? QString::fromUtf8(attr.value()) : u"~"_s;
    };
    // Joins key, alarm and group: P1's location gives "P1=0012 - 01/0020 - 02", and its exception
    // gives "4=0012 - 05/~".
    const auto assignment = [&](XmlConstNode node, const char* key) -> QString {
        return value(node, key) + u'=' + value(node, LinkDefsXml::ZelAlarm) + u'/' +
               value(node, LinkDefsXml::ZelGroup);
    };
    QStringList parts;
    const XmlConstNode root = disk.document()->root();
    // Each location's children are its exceptions, collected in document order under the
    // location's own part.
    for (const XmlConstNode location : root.child(LinkDefsXml::Locations).children()) {
        QString part = assignment(location, LinkDefsXml::Pcu);
        QStringList exceptions;
        for (const XmlConstNode exception : location.children())
            exceptions << assignment(exception, LinkDefsXml::Nr);
        // Brackets appear only for a location with exceptions, so P3 stays "P3=~/~" while P1 reads
        // "P1=… [4=0012 - 05/~]".
        if (!exceptions.isEmpty())
            part += u" ["_s + exceptions.join(u", "_s) + u']';
        parts << part;
    }
    // General exceptions follow after all locations, each prefixed "G ".
    for (const XmlConstNode exception : root.child(LinkDefsXml::GeneralExceptions).children())
        parts << u"G "_s + assignment(exception, LinkDefsXml::Nr);
    return parts.join(u"; "_s);
}

// The string storedAssignments gives for kAssignLinkDefs untouched. Tests that expect nothing
// written compare against it. P3 has neither attribute, hence "~/~"; exception 4 has an alarm but
// no group, hence "0012 - 05/~".
const QString kInitial = u"P1=0012 - 01/0020 - 02 [4=0012 - 05/~]; P2=0020 - 10/~; P3=~/~; "
                         u"P4=0012 - 05/0012 - 01; G 7=0012 - 02/0020 - 02"_s;

// How the operator answers the add-exceptions dialog.
struct ExceptAnswer
{
    // True clicks rgSelectedGeneral before confirming; false leaves the dialog's default radio
    // button.
    bool general = false;
    // Typed into edFilter1; empty types nothing.
    QString nrFilter;
    // Typed into edFilter2; empty types nothing.
    QString textFilter;
    QList<int> rows; // of sgExcept; empty: Ctrl+A
    // Picks OKBtn when true and CancelBtn when false.
    bool add = true;
};

} // namespace

// Uses the base class's tree and grid helpers. cleanup tears the fixture down after each test, and
// init builds it again with the assign document.
class TstLinkAssign : public ZelTreeFixture
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { tearDownFixture(); }

    void assignWritesVisibleSelectedRows_data();
    void assignWritesVisibleSelectedRows();
    void oneEnableRuleForTheThreeButtons_data();
    void oneEnableRuleForTheThreeButtons();
    void assignWithoutAlarmNodeChangesNoRowButSaves_data();
    void assignWithoutAlarmNodeChangesNoRowButSaves();
    void deleteGroupStoresEmptyGroup_data();
    void deleteGroupStoresEmptyGroup();
    void addExceptions_data();
    void addExceptions();
    void cancelledDialogChangesAndSavesNothing();
    void dialogShowsAlarmTypesAndNamesItsControls();
    void typingInAFilterBoxTicksItAndFilters_data();
    void typingInAFilterBoxTicksItAndFilters();
    void deleteExceptions_data();
    void deleteExceptions();
    void doubleClickShowsAssignedLocation_data();
    void doubleClickShowsAssignedLocation();
    void assignKeepsTheOtherHalfAsStored();

private:
    void select(int top, int bottom, const QList<int>& hidden = {});
    void answerExceptDialog(const ExceptAnswer& answer);
    QString dialogRows(TOKBottomDlg1& dialog, bool visibleOnly) const;

    // Counts DocumentOwner::saved from the end of init, so each test can state how many saves its
    // clicks caused.
    std::unique_ptr<QSignalSpy> m_saved;
    // One entry per dialog run, holding every alarm type the dialog listed before any filter was
    // typed.
    QStringList m_shownTypes;
};

// Six rows result from the four locations, P1's exception 4 and the general exception 7, in
// document order.
void TstLinkAssign::init()
{
    setUpFixture();
    QVERIFY(writeFile(poData(u"LinkDefs.xml"_s), kAssignLinkDefs));
    QCOMPARE(m_linkDefs->reload().outcome, OpenResult::Loaded);
    reloadPage();
    QCOMPARE(grid().rowCount(), 6);
    // Made after the reload, so the counts start with the test's own actions.
    m_saved = std::make_unique<QSignalSpy>(m_linkDefs.get(), &DocumentOwner::saved);
    m_shownTypes.clear();
}

// One block of rows, some of them hidden as the filter hides them.
void TstLinkAssign::select(int top, int bottom, const QList<int>& hidden)
{
    // Rows are hidden before the block is selected, so the selection spans them as it would in a
    // filtered grid. Rows hidden by earlier calls are not unhidden here.
    grid().clearSelection();
    for (const int row : hidden)
        grid().setRowHidden(row, true);
    grid().selectRows(top, bottom);
}

// Reads columns 1 and 2 of sgExcept as "code:text" pairs joined by spaces. The type whose nr the
// server did not give has an empty code cell, hence ":Onbekend".
QString TstLinkAssign::dialogRows(TOKBottomDlg1& dialog, bool visibleOnly) const
{
    QStringList rows;
    QTableWidget& types = dialog.sgExcept();
    for (int row = 0; row < types.rowCount(); ++row) {
        // With visibleOnly, rows the dialog's filters hid are left out; otherwise every row
        // counts.
        if (!visibleOnly || !types.isRowHidden(row))
            rows << types.item(row, 1)->text() + u':' + types.item(row, 2)->text();
    }
    return rows.join(u' ');
}

// Installs the callback the page runs in place of showing the dialog. answer is captured by value,
// because addExceptions passes a braced temporary that is gone by the time the button is clicked.
void TstLinkAssign::answerExceptDialog(const ExceptAnswer& answer)
{
    m_page->interaction().runExceptDialog = [this, answer](TOKBottomDlg1& dialog) {
        // Recorded before any typing, so the list shows every type whatever the filters later
        // hide.
        m_shownTypes << dialogRows(dialog, false);
        // Typing into a filter box also ticks its checkbox, as typingInAFilterBoxTicksItAndFilters
        // checks.
        if (!answer.nrFilter.isEmpty())
            QTest::keyClicks(control<QLineEdit>(&dialog, "edFilter1"), answer.nrFilter);
        if (!answer.textFilter.isEmpty())
            QTest::keyClicks(control<QLineEdit>(&dialog, "edFilter2"), answer.textFilter);
        QTableWidget& types = dialog.sgExcept();
        if (answer.rows.isEmpty()) {
            // Ctrl+A stands for the operator choosing every type; the nr-filter row expects only
            // the visible ones to be added.
            QTest::keyClick(&types, Qt::Key_A, Qt::ControlModifier);
        } else {
            types.clearSelection();
            // Only the first and last entries count, and everything between them is selected. So
            // {0, 3} selects rows 0 to 3, over the code and text columns.
            types.setRangeSelected(
                QTableWidgetSelectionRange(answer.rows.first(), 1, answer.rows.last(), 2), true);
        }
        if (answer.general)
            control<QRadioButton>(&dialog, "rgSelectedGeneral")->click();
        // Without either click the dialog would stay open inside the callback.
        control<QPushButton>(&dialog, answer.add ? "OKBtn" : "CancelBtn")->click();
    };
}

// Each row names the tool button, the tree path clicked, the selected block with its hidden rows,
// and the expected grid cells of all six rows plus the stored string.
void TstLinkAssign::assignWritesVisibleSelectedRows_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("alarmNode");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<QStringList>("zelAlarmCells");
    QTest::addColumn<QStringList>("groupCells");
    QTest::addColumn<QString>("stored");

    const QString a = u"0012 - 02"_s;
    // Twee under Kas gives 0012 - 02. Rows 0, 2 and 4 take it, while hidden rows 1 and 3 keep 0012
    // - 05 and "". P2 gets an empty group attribute, so storage shows "P2=0012 - 02/".
    QTest::newRow("alarm to five rows, two hidden")
        << u"tbConnect"_s << QStringList{u"Kas (12)"_s, u"Twee (2)"_s} << 0 << 4 << QList<int>{1, 3}
        << QStringList{a, u"0012 - 05"_s, a, u""_s, a, a}
        << QStringList{u"0020 - 02"_s, u""_s, u""_s, u""_s, u"0012 - 01"_s, u"0020 - 02"_s}
        << u"P1=0012 - 02/0020 - 02 [4=0012 - 05/~]; P2=0012 - 02/; P3=~/~; "
           u"P4=0012 - 02/0012 - 01; G 7=0012 - 02/0020 - 02"_s;
    // Only row 1, P1's exception 4, takes 0020 - 10. On disk its group goes from absent to empty:
    // "4=0020 - 10/".
    QTest::newRow("alarm to a location exception keeps its group")
        << u"tbConnect"_s << QStringList{u"B (20)"_s, u"Tien (10)"_s} << 1 << 1 << QList<int>{}
        << QStringList{u"0012 - 01"_s, u"0020 - 10"_s, u"0020 - 10"_s, u""_s, u"0012 - 05"_s, a}
        << QStringList{u"0020 - 02"_s, u""_s, u""_s, u""_s, u"0012 - 01"_s, u"0020 - 02"_s}
        << u"P1=0012 - 01/0020 - 02 [4=0020 - 10/]; P2=0020 - 10/~; P3=~/~; "
           u"P4=0012 - 05/0012 - 01; G 7=0012 - 02/0020 - 02"_s;
    // Row 5 is the general exception 7; its alarm becomes 0012 - 05 and its group stays 0020 - 02.
    QTest::newRow("alarm to the general exception")
        << u"tbConnect"_s << QStringList{u"Kas (12)"_s, u"Vijf (5)"_s} << 5 << 5 << QList<int>{}
        << QStringList{u"0012 - 01"_s, u"0012 - 05"_s, u"0020 - 10"_s,
                       u""_s,          u"0012 - 05"_s, u"0012 - 05"_s}
        << QStringList{u"0020 - 02"_s, u""_s, u""_s, u""_s, u"0012 - 01"_s, u"0020 - 02"_s}
        << u"P1=0012 - 01/0020 - 02 [4=0012 - 05/~]; P2=0020 - 10/~; P3=~/~; "
           u"P4=0012 - 05/0012 - 01; G 7=0012 - 05/0020 - 02"_s;
    // Een under Kas gives 0012 - 01 as the group of rows 2 to 4. Each alarm cell keeps its value,
    // and P3, which had none, is stored "P3=/0012 - 01".
    QTest::newRow("group keeps each row's alarm")
        << u"tbGroup"_s << QStringList{u"Kas (12)"_s, u"Een (1)"_s} << 2 << 4 << QList<int>{}
        << QStringList{u"0012 - 01"_s, u"0012 - 05"_s, u"0020 - 10"_s, u""_s, u"0012 - 05"_s, a}
        << QStringList{u"0020 - 02"_s, u""_s,          u"0012 - 01"_s,
                       u"0012 - 01"_s, u"0012 - 01"_s, u"0020 - 02"_s}
        << u"P1=0012 - 01/0020 - 02 [4=0012 - 05/~]; P2=0020 - 10/0012 - 01; "
           u"P3=/0012 - 01; P4=0012 - 05/0012 - 01; G 7=0012 - 02/0020 - 02"_s;
}

void TstLinkAssign::assignWritesVisibleSelectedRows()
{
    QFETCH(QString, button);
    QFETCH(QStringList, alarmNode);
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(QList<int>, hidden);
    QFETCH(QStringList, zelAlarmCells);
    QFETCH(QStringList, groupCells);
    QFETCH(QString, stored);

    click(alarmNode);
    select(top, bottom, hidden);
    // The fixture's button lookup takes a C string, so the column's QString is converted first.
    QToolButton* tool = this->button(button.toLatin1().constData());
    // Enabled is checked before clicking, so the case cannot pass through a disabled button doing
    // nothing.
    QVERIFY(tool->isEnabled());
    tool->click();

    QCOMPARE(columnCells(DefinitionColumn::ZelAlarm), zelAlarmCells);
    QCOMPARE(columnCells(DefinitionColumn::Group), groupCells);
    QCOMPARE(storedAssignments(), stored);
    // One click, one save, however many rows it wrote.
    QCOMPARE(m_saved->count(), 1);
    // Written in place: hidden rows stay hidden, the written cells fit their column.
    for (const int row : hidden)
        QVERIFY(grid().isRowHidden(row));
    // Assign writes the ZEL Alarm column and Group writes the Group column; only the column that
    // was written is measured.
    const int column =
        button == u"tbConnect"_s ? DefinitionColumn::ZelAlarm : DefinitionColumn::Group;
    QVERIFY(grid().columnWidth(column) >=
            grid().fontMetrics().horizontalAdvance(u"0012 - 02"_s) + 15);
}

// The expected states of Assign and Group share one column, and Delete Group has its own.
void TstLinkAssign::oneEnableRuleForTheThreeButtons_data()
{
    QTest::addColumn<QStringList>("node");
    QTest::addColumn<int>("top"); // -1: no row selected
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<bool>("assign");
    QTest::addColumn<bool>("deleteGroup");

    const QStringList alarm{u"Kas (12)"_s, u"Een (1)"_s};
    // Nothing clicked and nothing selected: all three stay disabled.
    QTest::newRow("nothing selected") << QStringList{} << -1 << QList<int>{} << false << false;
    QTest::newRow("alarm, no row") << alarm << -1 << QList<int>{} << false << false;
    // Delete Group needs only a visible selected row, not an alarm node.
    QTest::newRow("row, no alarm")
        << QStringList{u"Kas (12)"_s} << 0 << QList<int>{} << false << true;
    QTest::newRow("alarm and row") << alarm << 0 << QList<int>{} << true << true;
    // The selected row is hidden, so no visible row can change and all three are disabled.
    QTest::newRow("alarm and a row hidden by the filter")
        << alarm << 0 << QList<int>{0} << false << false;
}

// Each of the three is enabled exactly when it can change a row.
void TstLinkAssign::oneEnableRuleForTheThreeButtons()
{
    QFETCH(QStringList, node);
    QFETCH(int, top);
    QFETCH(QList<int>, hidden);
    QFETCH(bool, assign);
    QFETCH(bool, deleteGroup);

    click(node);
    // A top of -1 leaves the selection empty.
    if (top >= 0)
        select(top, top, hidden);
    // Reapplying the filter bar shows every row here, so the hidden rows are hidden again
    // afterwards or the case would test nothing.
    m_page->FilterDefinitionsGrid();
    for (const int row : hidden)
        grid().setRowHidden(row, true);
    // Called directly because hiding rows by hand does not pass through the page's own triggers.
    m_page->updateAssignButtons();
    QCOMPARE(button("tbConnect")->isEnabled(), assign);
    QCOMPARE(button("tbGroup")->isEnabled(), assign);
    QCOMPARE(button("tbDeleteGroup")->isEnabled(), deleteGroup);
}

void TstLinkAssign::assignWithoutAlarmNodeChangesNoRowButSaves_data()
{
    QTest::addColumn<QStringList>("node");
    QTest::newRow("root") << QStringList{};
    QTest::newRow("location") << QStringList{u"Kas (12)"_s};
}

// Neither a root nor a location node is an alarm, so the buttons are disabled. The handlers are
// therefore called directly.
void TstLinkAssign::assignWithoutAlarmNodeChangesNoRowButSaves()
{
    QFETCH(QStringList, node);
    click(node);
    select(0, 5);
    QVERIFY(!button("tbConnect")->isEnabled());
    const QStringList before = columnCells(DefinitionColumn::ZelAlarm);
    m_page->tbConnectClick();
    m_page->tbGroupClick();
    // No cell changes, because the page has no alarm reference to write.
    QCOMPARE(columnCells(DefinitionColumn::ZelAlarm), before);
    QCOMPARE(storedAssignments(), kInitial);
    // Each handler still saves once, giving two saves for the two calls.
    QCOMPARE(m_saved->count(), 2);
}

// Delete Group writes an empty group attribute rather than removing it, so "/" with nothing after
// it is expected, not "/~".
void TstLinkAssign::deleteGroupStoresEmptyGroup_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<QString>("stored");

    QTest::newRow("location row") << 0 << 0 << QList<int>{}
                                  << u"P1=0012 - 01/ [4=0012 - 05/~]; P2=0020 - 10/~; P3=~/~; "
                                     u"P4=0012 - 05/0012 - 01; G 7=0012 - 02/0020 - 02"_s;
    QTest::newRow("location exception row")
        << 1 << 1 << QList<int>{}
        << u"P1=0012 - 01/0020 - 02 [4=0012 - 05/]; P2=0020 - 10/~; P3=~/~; "
           u"P4=0012 - 05/0012 - 01; G 7=0012 - 02/0020 - 02"_s;
    // Rows 4 and 5 are selected with row 5 hidden, so only P4 loses its group and the general
    // exception 7 keeps 0020 - 02.
    QTest::newRow("block with the general exception hidden")
        << 4 << 5 << QList<int>{5}
        << u"P1=0012 - 01/0020 - 02 [4=0012 - 05/~]; P2=0020 - 10/~; P3=~/~; "
           u"P4=0012 - 05/; G 7=0012 - 02/0020 - 02"_s;
}

void TstLinkAssign::deleteGroupStoresEmptyGroup()
{
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(QList<int>, hidden);
    QFETCH(QString, stored);

    // No tree node is needed.
    QVERIFY(!pane().selectedNode());
    // Works with no tree node selected, which the check just above makes sure of.
    select(top, bottom, hidden);
    button("tbDeleteGroup")->click();
    QCOMPARE(storedAssignments(), stored);
    QCOMPARE(m_saved->count(), 1);
    // Only visible rows of the block are expected blank; hidden ones keep their group.
    for (int row = top; row <= bottom; ++row) {
        if (!hidden.contains(row))
            QCOMPARE(grid().cellText(row, DefinitionColumn::Group), QString());
    }
}

// typeRows are dialog rows in the order 4 Hoog, 7 Storing, 18 Laag, Onbekend, handed to
// answerExceptDialog, where only the first and last entries bound the selection.
void TstLinkAssign::addExceptions_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<bool>("general");
    QTest::addColumn<QString>("nrFilter");
    QTest::addColumn<QString>("textFilter");
    QTest::addColumn<QList<int>>("typeRows");
    QTest::addColumn<QString>("stored");

    // Rows 2 to 4 are P2, P3 and P4. Each gains exception 18 carrying its own alarm and group, so
    // P2 with no group gets "18=0020 - 10/" and P3 gets "18=/".
    QTest::newRow("to the selected locations, with their alarm and group")
        << 2 << 4 << false << QString() << QString() << QList<int>{2}
        << u"P1=0012 - 01/0020 - 02 [4=0012 - 05/~]; P2=0020 - 10/~ [18=0020 - 10/]; "
           u"P3=~/~ [18=/]; P4=0012 - 05/0012 - 01 [18=0012 - 05/0012 - 01]; "
           u"G 7=0012 - 02/0020 - 02"_s;
    // Row 1 is P1's exception, not a location, so nothing is added and nothing changes on disk. A
    // save is still counted.
    QTest::newRow("only exception rows selected adds nothing")
        << 1 << 1 << false << QString() << QString() << QList<int>{0, 3} << kInitial;
    // P1 and its exception 4 are selected and type 4 is chosen. The existing exception 4 is
    // updated to P1's pair instead of a second one being added.
    QTest::newRow("the same type twice updates the one exception")
        << 0 << 1 << false << QString() << QString() << QList<int>{0}
        << u"P1=0012 - 01/0020 - 02 [4=0012 - 01/0020 - 02]; P2=0020 - 10/~; P3=~/~; "
           u"P4=0012 - 05/0012 - 01; G 7=0012 - 02/0020 - 02"_s;
    // The general exception 7 already exists; it is rewritten with empty alarm and group, "G 7=/".
    QTest::newRow("an existing general exception loses its assignment")
        << 0 << 0 << true << QString() << QString() << QList<int>{1}
        << u"P1=0012 - 01/0020 - 02 [4=0012 - 05/~]; P2=0020 - 10/~; P3=~/~; "
           u"P4=0012 - 05/0012 - 01; G 7=/"_s;
    // The nr filter 8 leaves only 18 visible, so Ctrl+A adds just a general 18 with empty
    // attributes.
    QTest::newRow("Ctrl+A adds only the types the nr filter shows")
        << 0 << 0 << true << u"8"_s << QString() << QList<int>{} << kInitial + u"; G 18=/"_s;
    // HOOG matches Hoog regardless of case, and P3 gains exception 4 with nothing assigned.
    QTest::newRow("text filter ignores the case")
        << 3 << 3 << false << QString() << u"HOOG"_s << QList<int>{}
        << u"P1=0012 - 01/0020 - 02 [4=0012 - 05/~]; P2=0020 - 10/~; P3=~/~ [4=/]; "
           u"P4=0012 - 05/0012 - 01; G 7=0012 - 02/0020 - 02"_s;
}

void TstLinkAssign::addExceptions()
{
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(bool, general);
    QFETCH(QString, nrFilter);
    QFETCH(QString, textFilter);
    QFETCH(QList<int>, typeRows);
    QFETCH(QString, stored);

    // A hidden main row in the block would be passed over too; the filter bar shows all here.
    grid().setRowHidden(5, true);
    // Row 5 was hidden just before, so blocks reaching it pass over it.
    select(top, bottom);
    answerExceptDialog({general, nrFilter, textFilter, typeRows, true});
    // Clicking runs the callback synchronously, so the dialog's answers are in place before the
    // checks below.
    control<QToolButton>(m_page.get(), "tbAddExcept")->click();

    // The dialog is shown exactly once and lists all four types, whatever filter is typed
    // afterwards.
    QCOMPARE(m_shownTypes, QStringList{u"4:Hoog 7:Storing 18:Laag :Onbekend"_s});
    QCOMPARE(storedAssignments(), stored);
    QCOMPARE(m_saved->count(), 1);
    // Rebuilt with the filter bar applied again (it shows every row), the top row current.
    QVERIFY(!grid().isRowHidden(5));
    // After the rebuild, the top row of the block is current.
    QCOMPARE(grid().currentRow(), top);
}

void TstLinkAssign::cancelledDialogChangesAndSavesNothing()
{
    grid().setRowHidden(5, true);
    select(2, 3);
    // Rows 0 to 2 are selected in the dialog, but Cancel discards them.
    answerExceptDialog({false, QString(), QString(), {0, 2}, false});
    control<QToolButton>(m_page.get(), "tbAddExcept")->click();
    QCOMPARE(m_shownTypes.size(), 1);
    QCOMPARE(storedAssignments(), kInitial);
    // Cancelling saves nothing at all, unlike the add cases, which always save once.
    QCOMPARE(m_saved->count(), 0);
    // Not rebuilt: the hidden row stays hidden.
    QVERIFY(grid().isRowHidden(5));
}

void TstLinkAssign::dialogShowsAlarmTypesAndNamesItsControls()
{
    // A dialog made directly, without the page, to check how FormShow fills it from the document.
    TOKBottomDlg1 dialog;
    dialog.setLinkDefs(m_linkDefs.get());
    dialog.FormShow();
    QCOMPARE(dialogRows(dialog, false), u"4:Hoog 7:Storing 18:Laag :Onbekend"_s);
    QCOMPARE(dialog.windowTitle(), u"Add Exceptions"_s);
    // The exact size the dialog opens with.
    QCOMPARE(dialog.size(), QSize(501, 419));
    QCOMPARE(dialog.sgExcept().horizontalHeaderItem(1)->text(), u"Code"_s);
    QCOMPARE(dialog.sgExcept().horizontalHeaderItem(2)->text(), u"Text"_s);
    QCOMPARE(dialog.sgExcept().columnWidth(0), 15);
    // The filter bar gfAlarm works on sgExcept itself.
    QCOMPARE(dialog.gfAlarm().Grid(), &dialog.sgExcept());
    QVERIFY(control<QRadioButton>(&dialog, "rgSelectedLocations")->isChecked());
    QVERIFY(control<QPushButton>(&dialog, "OKBtn")->isDefault());
    // Nothing is accepted before a button is pressed.
    QVERIFY(!dialog.accepted());

    // The accessible name each control carries, in English as init loaded it.
    const QList<std::pair<const char*, QString>> names = {
        {"sgExcept", u"Add Exceptions"_s},
        {"cbFilter1", u"nr"_s},
        {"edFilter1", u"Code"_s},
        {"cbFilter2", u"text"_s},
        {"edFilter2", u"Text"_s},
        {"rgSelectedLocations", u"Add only to the selected location(s)"_s},
        {"rgSelectedGeneral", u"Add as general exception (independent from locations)"_s},
        {"CancelBtn", u"Cancel"_s},
        {"OKBtn", u"Add Selection"_s},
    };
    for (const auto& [name, expected] : names)
        QCOMPARE(accessibleName(control<QWidget>(&dialog, name)), expected);

    // Escape closes it not accepted.
    dialog.show();
    // The dialog is exposed before the key is sent, so the Escape press reaches it.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QVERIFY(!dialog.accepted());

    // A document without alarm types shows an empty grid.
    QVERIFY(m_linkDefs->edit([](XmlDocument& linkDefs) {
        // Removing the whole alarm-types element leaves nothing for FormShow to list.
        return linkDefs.root().remove_child(LinkDefsXml::AlarmTypes);
    }));
    // FormShow reads the document again each time it runs, so the second call sees the removal.
    dialog.FormShow();
    QCOMPARE(dialog.sgExcept().rowCount(), 0);
}

void TstLinkAssign::typingInAFilterBoxTicksItAndFilters_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    // Of the codes 4, 7, 18 and empty, only 18 contains 1.
    QTest::newRow("nr contains") << u"edFilter1"_s << u"cbFilter1"_s << u"1"_s << u"18:Laag"_s;
    QTest::newRow("text ignores case")
        << u"edFilter2"_s << u"cbFilter2"_s << u"oRI"_s << u"7:Storing"_s;
    // No type text contains the three characters in a row, so no row stays visible.
    QTest::newRow("a dot is a plain character")
        << u"edFilter2"_s << u"cbFilter2"_s << u"g.s"_s << QString();
    // Blanks still tick the box, as the test checks, but every type stays shown.
    QTest::newRow("blanks only filter nothing")
        << u"edFilter1"_s << u"cbFilter1"_s << u"  "_s << u"4:Hoog 7:Storing 18:Laag :Onbekend"_s;
}

void TstLinkAssign::typingInAFilterBoxTicksItAndFilters()
{
    QFETCH(QString, box);
    QFETCH(QString, check);
    QFETCH(QString, typed);
    QFETCH(QString, shown);

    TOKBottomDlg1 dialog;
    dialog.setLinkDefs(m_linkDefs.get());
    dialog.FormShow();
    // The box's checkbox starts unticked, so the tick seen later comes from typing.
    auto* tick = control<QCheckBox>(&dialog, check.toLatin1().constData());
    QVERIFY(!tick->isChecked());
    QTest::keyClicks(control<QLineEdit>(&dialog, box.toLatin1().constData()), typed);
    QVERIFY(tick->isChecked());
    QCOMPARE(dialogRows(dialog, true), shown);

    // Unticking shows every type again.
    tick->click();
    // Unticking restores all four types, although the typed text stays in the box.
    QCOMPARE(dialogRows(dialog, true), u"4:Hoog 7:Storing 18:Laag :Onbekend"_s);
}

void TstLinkAssign::deleteExceptions_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<QString>("stored");
    // Grid row count after the click, and the expected current row; current is only checked when
    // Yes was answered.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");

    // Answering No leaves six rows and kInitial; no save happens.
    QTest::newRow("No keeps everything") << false << 1 << 1 << QList<int>{} << kInitial << 6 << -1;
    // Deleting row 1, P1's exception, removes P1 and exception 4 together. Six rows become four,
    // with row 0 current.
    QTest::newRow("an exception row removes its whole location")
        << true << 1 << 1 << QList<int>{}
        << u"P2=0020 - 10/~; P3=~/~; P4=0012 - 05/0012 - 01; G 7=0012 - 02/0020 - 02"_s << 4 << 0;
    // Rows 3 to 5 are selected with row 4, P4, hidden. P3 and the general exception 7 go while P4
    // stays, leaving four rows with row 2 current.
    QTest::newRow("the general exception and a location, hidden row kept")
        << true << 3 << 5 << QList<int>{4}
        << u"P1=0012 - 01/0020 - 02 [4=0012 - 05/~]; P2=0020 - 10/~; P4=0012 - 05/0012 - 01"_s << 4
        << 2;
    QTest::newRow("first row leaves no row current")
        << true << 0 << 0 << QList<int>{}
        << u"P2=0020 - 10/~; P3=~/~; P4=0012 - 05/0012 - 01; G 7=0012 - 02/0020 - 02"_s << 4 << -1;
}

void TstLinkAssign::deleteExceptions()
{
    QFETCH(bool, yes);
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(QList<int>, hidden);
    QFETCH(QString, stored);
    QFETCH(int, rows);
    QFETCH(int, current);

    QStringList questions;
    // Captures by reference, which holds because the click below runs the confirmation
    // synchronously.
    m_page->interaction().confirm = [&](const QString& text) {
        questions << text;
        return yes;
    };
    // Clears any current cell, so the current row checked afterwards is one the deletion set.
    grid().setCurrentCell(-1, -1);
    select(top, bottom, hidden);
    control<QToolButton>(m_page.get(), "tbDeleteExcept")->click();

    // Exactly one question is asked, whatever the answer.
    QCOMPARE(questions, QStringList{u"Delete all selected exceptions and locations?"_s});
    QCOMPARE(storedAssignments(), stored);
    QCOMPARE(m_saved->count(), yes ? 1 : 0);
    QCOMPARE(grid().rowCount(), rows);
    if (yes)
        QCOMPARE(grid().currentRow(), current);
}

void TstLinkAssign::doubleClickShowsAssignedLocation_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("zelAlarm"); // written into the row's cell; null: as stored
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("expanded");
    QTest::addColumn<QString>("properties"); // type|number|description
    // In each row, the expected tree selection, expanded locations and property lines are read
    // after the jump. The P3 prefix is then checked after Assign is clicked on row 3.
    QTest::addColumn<QString>("assigned");   // to P3 by Assign afterwards; "~": nothing

    const QString kas = u"Kas (12)"_s;
    // Row 0's alarm 0012 - 01 leads to Een under Kas, which is opened, and Assign then writes it
    // onto P3.
    QTest::newRow("location row") << 0 << QString() << u"Een (1)"_s << kas << u"Alarm|1|Een"_s
                                  << u"0012 - 01"_s;
    QTest::newRow("the row's own alarm, not its location's first")
        << 2 << QString() << u"Tien (10)"_s << u"B (20)"_s << u"Alarm|10|Tien"_s << u"0020 - 10"_s;
    QTest::newRow("location exception row")
        << 1 << QString() << u"Vijf (5)"_s << kas << u"Alarm|5|Vijf"_s << u"0012 - 05"_s;
    QTest::newRow("general exception row")
        << 5 << QString() << u"Twee (2)"_s << kas << u"Alarm|2|Twee"_s << u"0012 - 02"_s;
    // The alarm is not among Kas's alarm nodes. The jump selects Kas itself, whose property lines
    // read Location, and Assign becomes disabled.
    QTest::newRow("alarm not in its location: the location")
        << 3 << u"0012 - 09"_s << kas << kas << u"Location|12|Kas"_s << u"~"_s;
    // Nothing changes: the alarm clicked before stays selected and shown.
    QTest::newRow("empty ZEL Alarm cell")
        << 3 << QString() << u"Zwaai (2)"_s << QString() << u"Alarm|2|Zwaai"_s << u"0020 - 02"_s;
    QTest::newRow("location not in the tree") << 3 << u"0099 - 01"_s << u"Zwaai (2)"_s << QString()
                                              << u"Alarm|2|Zwaai"_s << u"0020 - 02"_s;
}

// The jump selects the row's own ZEL alarm, and the property list and the assign buttons
// follow it, so that Assign writes the alarm the operator sees.
void TstLinkAssign::doubleClickShowsAssignedLocation()
{
    QFETCH(int, row);
    QFETCH(QString, zelAlarm);
    QFETCH(QString, selected);
    QFETCH(QString, expanded);
    QFETCH(QString, properties);
    QFETCH(QString, assigned);

    // Another alarm was clicked before: the first of its location.
    click({u"B (20)"_s, u"Zwaai (2)"_s});
    // Collapsed, so the expanded list afterwards shows only what the jump opened.
    node({u"B (20)"_s})->setExpanded(false);
    // Kas has never been opened: the jump into it finds alarm nodes that are still to be made.
    QCOMPARE(node({u"Kas (12)"_s})->childCount(), 0);
    // A null zelAlarm keeps the stored cell; otherwise the row's cell is rewritten before the
    // double-click.
    if (!zelAlarm.isNull())
        grid().writeAssignment(row, DefinitionColumn::ZelAlarm,
                               AssignedRef::fromStored(zelAlarm.toStdString()));
    // Clicks go to the Pcu column of the row; only the row matters for the jump.
    const QRect cell = grid().visualRect(grid().model()->index(row, DefinitionColumn::Pcu));
    QSignalSpy doubleClicked(&grid(), &DefinitionsGrid::cellDoubleClicked);
    // The first click of a double-click, then the second one that the view sees as double.
    QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid().viewport(), Qt::LeftButton, {}, cell.center());
    // Exactly one cellDoubleClicked, so the jump ran once.
    QCOMPARE(doubleClicked.count(), 1);
    QCOMPARE(grid().currentRow(), row);

    // With no node selected, the text compares as empty.
    ZelTreeItem* chosen = pane().selectedNode();
    QCOMPARE(chosen ? chosen->text(0) : QString(), selected);
    QStringList open;
    // Only the locations directly under the root are inspected for being open.
    for (int i = 0; i < tree().topLevelItem(0)->childCount(); ++i) {
        if (tree().topLevelItem(0)->child(i)->isExpanded())
            open << tree().topLevelItem(0)->child(i)->text(0);
    }
    QCOMPARE(open.join(u','), expanded);
    QStringList shown;
    // Column 1 of the first three property lines, joined by "|" as the data's
    // type|number|description.
    for (int line = 0; line < 3; ++line)
        shown << pane().vleTree().item(line, 1)->text();
    QCOMPARE(shown.join(u'|'), properties);
    // Jumping never writes the document.
    QCOMPARE(m_saved->count(), 0);

    select(3, 3);
    // Assign is enabled exactly when the jump left an alarm node selected, which is every row but
    // the "~" one.
    QCOMPARE(button("tbConnect")->isEnabled(), assigned != u"~");
    button("tbConnect")->click();
    // P3's part is the third "; "-separated entry, since P1's exception stays inside P1's
    // brackets.
    const QString p3 = storedAssignments().split(u"; "_s).value(2);
    QVERIFY2(p3.startsWith(u"P3="_s + assigned + u'/'), qPrintable(p3));
}

// Per row: kind (L, E, G) and "!" when the painter frames it red, as the view reads them.
static QString paintedKinds(const DefinitionsGrid& grid)
{
    // KindRole values 0, 1 and 2 index this table as location, location exception and general
    // exception.
    static const char kinds[] = {'L', 'E', 'G'};
    QStringList rows;
    for (int row = 0; row < grid.rowCount(); ++row) {
        const QModelIndex cell = grid.model()->index(row, DefinitionColumn::Alarm);
        const int kind = cell.data(DefinitionsModel::KindRole).toInt();
        // "!" marks rows whose UnassignedRole is true, so "L!" is a location with a red frame.
        rows << QLatin1Char(kinds[kind]) +
                    (cell.data(DefinitionsModel::UnassignedRole).toBool() ? u"!"_s : QString());
    }
    return rows.join(u' ');
}

// Texts that are no reference in the written form (a hand-edited code, an exception's "0")
// are written back as stored when the other half is assigned, and the red frame follows the
// row's ZEL alarm as it changes.
void TstLinkAssign::assignKeepsTheOtherHalfAsStored()
{
    // P1's alarm is a hand-edited code and its exception's alarm is "0". P3 has nothing at all.
    QVERIFY(writeFile(poData(u"LinkDefs.xml"_s), R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<ZelPOLinkDefs>
<PO_Locations>
  <PO_loc pcu="P1" text="Noord" zel_alarm="12345 - 01"><Except nr="4" zel_alarm="0"/></PO_loc>
  <PO_loc pcu="P3" text="Oost"/>
</PO_Locations>
</ZelPOLinkDefs>
)"));
    QCOMPARE(m_linkDefs->reload().outcome, OpenResult::Loaded);
    reloadPage();
    // Only P3 is framed red; the hand-edited texts count as assigned for the frame.
    QCOMPARE(paintedKinds(grid()), u"L E L!"_s);

    click({u"Kas (12)"_s, u"Twee (2)"_s});
    select(0, 1);
    // Writes the group 0012 - 02 onto P1 and its exception. Both alarm texts are written back
    // exactly as they were stored.
    button("tbGroup")->click();
    QCOMPARE(storedAssignments(), u"P1=12345 - 01/0012 - 02 [4=0/0012 - 02]; P3=~/~"_s);
    // The grid shows the same texts; P3's cell stays empty.
    QCOMPARE(columnCells(DefinitionColumn::ZelAlarm), (QStringList{u"12345 - 01"_s, u"0"_s, {}}));

    select(2, 2);
    button("tbConnect")->click();
    // Assigning on row 2 gives P3 an alarm and an empty group attribute.
    QCOMPARE(storedAssignments(), u"P1=12345 - 01/0012 - 02 [4=0/0012 - 02]; P3=0012 - 02/"_s);
    // Once P3 holds an alarm, its red frame is gone.
    QCOMPARE(paintedKinds(grid()), u"L E L"_s);
}

QTEST_MAIN(TstLinkAssign)
#include "tst_linkassign.moc"
