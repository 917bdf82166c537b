/*
 * Tests the global language table through its four calls: FillLanguageTable picks the set of
 * texts, LangText(index, default) looks a text up, LanguageTableFilled reports whether a fill has
 * happened, and resetLanguageTable returns to the start state. The table is process-wide state, so
 * every test function and every data row starts from a reset table and leaves one behind. The
 * rules checked are these. Before any fill, every index gives "_" plus the default. After a fill,
 * an entry with a text gives that text, and an empty entry in 0..147 gives "_" plus the default.
 * An index outside the table gives the bare default, or "_" when the default is empty.
 */
#include "core/Language.h"

#include <QTest>

class TstLanguage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every data row as well as every function, so a fill made by one row can never
    // decide the outcome of the next row or of startState and beforeFill, which assert that no
    // fill has happened.
    void init() { resetLanguageTable(); }
    void cleanup() { resetLanguageTable(); }

    void startState();
    void fillSetsFlag_data();
    void fillSetsFlag();

    void lookup_data();
    void lookup();

    void beforeFill_data();
    void beforeFill();

    void emptyLanguage_data();
    void emptyLanguage();

    void tableShape_data();
    void tableShape();

    void resetRestoresStartState();
};

void TstLanguage::startState()
{
    // Holds only because init reset the table; it checks that a reset really clears the filled
    // flag.
    QVERIFY(!LanguageTableFilled());
}

void TstLanguage::fillSetsFlag_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("ENG") << QStringLiteral("ENG");
    QTest::newRow("NLD") << QStringLiteral("NLD");
    // Even an empty language name sets the filled flag, although emptyLanguage shows that it fills
    // no texts.
    QTest::newRow("empty") << QString();
}

void TstLanguage::fillSetsFlag()
{
    QFETCH(QString, language);
    // Precondition for each row: the flag must be clear, so the QVERIFY after the fill proves that
    // this call set it.
    QVERIFY(!LanguageTableFilled());
    FillLanguageTable(language);
    QVERIFY(LanguageTableFilled());
}

// After FillLanguageTable(language), LangText(index, defaultText) == expected.
void TstLanguage::lookup_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("defaultText");
    QTest::addColumn<QString>("expected");

    const QString eng = QStringLiteral("ENG");
    const QString nld = QStringLiteral("NLD");

    // Entry 5 in both languages; the default does not matter for a filled entry.
    QTest::newRow("ENG 5") << eng << 5 << QStringLiteral("anything")
                           << QStringLiteral("Error connecting to ZelMeld");
    QTest::newRow("NLD 5") << nld << 5 << QStringLiteral("Error connecting to ZelMeld")
                           << QStringLiteral("Fout bij verbinden met ZelMeld");
    // A null default changes nothing for a filled entry; the table text is returned unchanged.
    QTest::newRow("ENG 5 empty default")
        << eng << 5 << QString() << QStringLiteral("Error connecting to ZelMeld");
    // The table's text wins over a differing default.
    QTest::newRow("ENG 3 differing default")
        << eng << 3 << QStringLiteral("Attention") << QStringLiteral("Warning");

    // The last entry with a text, in both languages.
    QTest::newRow("ENG 124") << eng << 124 << QString()
                             << QStringLiteral("The settings were not saved:");
    QTest::newRow("NLD 124") << nld << 124 << QString()
                             << QStringLiteral("De instellingen zijn niet opgeslagen:");

    // The texts of a window attached to the service, first and last.
    QTest::newRow("ENG 130") << eng << 130 << QString()
                             << QStringLiteral("The ZelPO service does not run; this window "
                                               "shows what it held last");
    QTest::newRow("NLD 130") << nld << 130 << QString()
                             << QStringLiteral("De ZelPO service draait niet; dit venster toont "
                                               "wat het het laatst had");
    QTest::newRow("NLD 137") << nld << 137 << QString()
                             << QStringLiteral(
                                    "De ZelPO service draait niet; er is niets geïmporteerd.");
    QTest::newRow("ENG 147") << eng << 147 << QStringLiteral("x")
                             << QStringLiteral("This service does not know the request \"%1\"");
    QTest::newRow("NLD 147") << nld << 147 << QStringLiteral("x")
                             << QStringLiteral("Deze service kent het verzoek \"%1\" niet");

    // Empty entries 125..129: default with a leading underscore, in both languages.
    const QString del = QStringLiteral("Delete all selected exceptions?");
    // Entry 125 is empty in both tables, so the Dutch fill also returns the English default with
    // an underscore in front.
    QTest::newRow("ENG 125") << eng << 125 << del
                             << QStringLiteral("_Delete all selected exceptions?");
    QTest::newRow("NLD 125") << nld << 125 << del
                             << QStringLiteral("_Delete all selected exceptions?");
    QTest::newRow("ENG 129") << eng << 129 << QStringLiteral("x") << QStringLiteral("_x");
    QTest::newRow("NLD 129") << nld << 129 << QStringLiteral("x") << QStringLiteral("_x");
    // Entry 47 is empty in both languages.
    QTest::newRow("ENG 47") << eng << 47 << QStringLiteral("Filter") << QStringLiteral("_Filter");
    QTest::newRow("NLD 47") << nld << 47 << QStringLiteral("Filter") << QStringLiteral("_Filter");
    // An empty entry with an empty default still gives the underscore alone, never an empty
    // string.
    QTest::newRow("NLD 47 empty default") << nld << 47 << QString() << QStringLiteral("_");

    // Indices outside 0..147: the default itself, without underscore (unless it is empty).
    QTest::newRow("ENG 148 Warning")
        << eng << 148 << QStringLiteral("Warning") << QStringLiteral("Warning");
    QTest::newRow("NLD 148 Warning")
        << nld << 148 << QStringLiteral("Warning") << QStringLiteral("Warning");
    // Out of range with an empty default gives "_", the same result as an empty entry in range.
    QTest::newRow("ENG 148 empty") << eng << 148 << QString() << QStringLiteral("_");
    QTest::newRow("NLD 148 empty") << nld << 148 << QString() << QStringLiteral("_");
    QTest::newRow("ENG -1") << eng << -1 << QStringLiteral("Minus") << QStringLiteral("Minus");
    // The range check holds at both ends of int, so the extreme values do not wrap into a valid
    // index.
    QTest::newRow("ENG INT_MAX") << eng << std::numeric_limits<int>::max() << QStringLiteral("Big")
                                 << QStringLiteral("Big");
    QTest::newRow("ENG INT_MIN") << eng << std::numeric_limits<int>::min()
                                 << QStringLiteral("Small") << QStringLiteral("Small");
    // Bounds of the table.
    QTest::newRow("ENG 0") << eng << 0 << QString() << QStringLiteral("Unknown");
    QTest::newRow("NLD 0") << nld << 0 << QString() << QStringLiteral("Onbekend");

    // Only exactly "NLD" selects Dutch; any other non-empty value selects English.
    QTest::newRow("DEU 5") << QStringLiteral("DEU") << 5 << QString()
                           << QStringLiteral("Error connecting to ZelMeld");
    QTest::newRow("nld 5") << QStringLiteral("nld") << 5 << QString()
                           << QStringLiteral("Error connecting to ZelMeld");
    QTest::newRow("Nld 2") << QStringLiteral("Nld") << 2 << QString()
                           << QStringLiteral("Do you really want to exit?");
    QTest::newRow("' NLD' 2") << QStringLiteral(" NLD") << 2 << QString()
                              << QStringLiteral("Do you really want to exit?");
    QTest::newRow("ENG 2") << eng << 2 << QString()
                           << QStringLiteral("Do you really want to exit?");
    QTest::newRow("NLD 2") << nld << 2 << QString()
                           << QStringLiteral("Weet u zeker dat u wilt afsluiten?");

    // Equal texts under different indices stay separate entries.
    QTest::newRow("ENG 10") << eng << 10 << QString() << QStringLiteral("Location");
    QTest::newRow("ENG 14") << eng << 14 << QString() << QStringLiteral("Location");
    QTest::newRow("NLD 10") << nld << 10 << QString() << QStringLiteral("Locatie");
    QTest::newRow("NLD 14") << nld << 14 << QString() << QStringLiteral("Locatie");
    QTest::newRow("ENG 11") << eng << 11 << QString() << QStringLiteral("Alarm");
    QTest::newRow("NLD 11") << nld << 11 << QString() << QStringLiteral("Alarm");
    QTest::newRow("ENG 13") << eng << 13 << QString() << QStringLiteral("PCU");
    QTest::newRow("ENG 15") << eng << 15 << QString() << QStringLiteral("Alarm");

    // Spot checks of exact texts.
    QTest::newRow("ENG 6") << eng << 6 << QString() << QStringLiteral("Zel PO socket error:");
    // The Dutch text keeps its own punctuation, so the expected value has no colon where the
    // English one has one.
    QTest::newRow("NLD 6 (no colon)")
        << nld << 6 << QString() << QStringLiteral("Zel PO socket fout");
    QTest::newRow("NLD 40") << nld << 40 << QString() << QStringLiteral("Alarm-name");
    QTest::newRow("NLD 72 (no colon)") << nld << 72 << QString() << QStringLiteral("Instellingen");
    QTest::newRow("ENG 88") << eng << 88 << QString()
                            << QStringLiteral("Zel watchdog ID (each tcp/IP client that connects "
                                              "to ZEL must have a different id):");
    QTest::newRow("NLD 88")
        << nld << 88 << QString()
        << QStringLiteral(
               "ZEL watchdog ID (elke met ZEL verbonden tcp/IP client moet een eigen ID hebben):");
    QTest::newRow("ENG 105") << eng << 105 << QString()
                             << QStringLiteral("Alarm not accepted by ZelMeld");
    QTest::newRow("NLD 105") << nld << 105 << QString()
                             << QStringLiteral("Alarm niet geaccepteerd door ZelMeld!");
    // Trailing blanks are part of the entry and must survive the lookup, because the compare is
    // exact.
    QTest::newRow("ENG 106 (trailing blank)")
        << eng << 106 << QString() << QStringLiteral("No definition found for alarm: ");
    QTest::newRow("NLD 106 (trailing blank)")
        << nld << 106 << QString() << QStringLiteral("Geen definitie gevonden bij alarm: ");
    QTest::newRow("ENG 111") << eng << 111 << QString()
                             << QStringLiteral("PO connection initialized");
    // "geïnitialiseerd" with U+00EF LATIN SMALL LETTER I WITH DIAERESIS.
    QTest::newRow("NLD 111") << nld << 111 << QString()
                             << (QStringLiteral("PO verbinding ge") + QChar(0x00EF) +
                                 QStringLiteral("nitialiseerd"));
}

void TstLanguage::lookup()
{
    QFETCH(QString, language);
    QFETCH(int, index);
    QFETCH(QString, defaultText);
    QFETCH(QString, expected);

    // Each row fills the table once after init reset it, so the row's language alone decides the
    // text.
    FillLanguageTable(language);
    QCOMPARE(LangText(index, defaultText), expected);
}

// Before FillLanguageTable every lookup yields "_" + default, in range or not.
void TstLanguage::beforeFill_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("defaultText");
    QTest::addColumn<QString>("expected");

    QTest::newRow("4 Send:") << 4 << QStringLiteral("Send:") << QStringLiteral("_Send:");
    QTest::newRow("0 empty") << 0 << QString() << QStringLiteral("_");
    QTest::newRow("115") << 115 << QStringLiteral("x") << QStringLiteral("_x");
    QTest::newRow("125") << 125 << QStringLiteral("Warning") << QStringLiteral("_Warning");
    QTest::newRow("148") << 148 << QStringLiteral("Warning") << QStringLiteral("_Warning");
    QTest::newRow("-1") << -1 << QStringLiteral("Warning") << QStringLiteral("_Warning");
}

void TstLanguage::beforeFill()
{
    QFETCH(int, index);
    QFETCH(QString, defaultText);
    QFETCH(QString, expected);

    // Guards the premise that no fill has happened, which is what makes every row expect the "_"
    // prefix.
    QVERIFY(!LanguageTableFilled());
    QCOMPARE(LangText(index, defaultText), expected);
}

// An empty language marks the table filled but leaves every entry empty.
void TstLanguage::emptyLanguage_data()
{
    // Reuses the beforeFill rows so that the same index and default pairs are run against a table
    // filled with an empty language.
    beforeFill_data();
}

void TstLanguage::emptyLanguage()
{
    QFETCH(int, index);
    QFETCH(QString, defaultText);
    QFETCH(QString, expected);

    FillLanguageTable(QString());
    QVERIFY(LanguageTableFilled());
    // A fill turns on the range check, so the out-of-range rows expect the bare default instead.
    // For example, row "148" with default "Warning" expects "Warning", not "_Warning". Rows in
    // range keep "_" plus the default because every entry is empty: "0 empty" still expects "_".
    if (index < 0 || index >= LanguageTableSize)
        expected = defaultText.isEmpty() ? QStringLiteral("_") : defaultText;
    QCOMPARE(LangText(index, defaultText), expected);
}

void TstLanguage::tableShape_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("ENG") << QStringLiteral("ENG");
    QTest::newRow("NLD") << QStringLiteral("NLD");
}

// Entries 0..124 and 130..147 hold a text except 47; 47 and 125..129 are empty. With an empty
// default an empty entry yields exactly "_"; a text never starts with "_".
void TstLanguage::tableShape()
{
    QFETCH(QString, language);
    FillLanguageTable(language);
    // A size of 148 means the valid indices are 0..147, which is why the lookup rows treat 148 as
    // outside the table.
    QCOMPARE(LanguageTableSize, 148);

    for (int i = 0; i < LanguageTableSize; ++i) {
        // With an empty default, an empty entry yields exactly "_". A filled entry must therefore
        // never start with "_", or the two cases could not be told apart.
        const QString text = LangText(i, QString());
        const bool shouldBeEmpty = i == 47 || (i >= 125 && i < 130);
        if (shouldBeEmpty) {
            QVERIFY2(text == QStringLiteral("_"),
                     qPrintable(QStringLiteral("index %1: %2").arg(i).arg(text)));
        } else {
            QVERIFY2(!text.isEmpty() && !text.startsWith(QLatin1Char('_')),
                     qPrintable(QStringLiteral("index %1 is empty").arg(i)));
        }
    }
}

void TstLanguage::resetRestoresStartState()
{
    FillLanguageTable(QStringLiteral("NLD"));
    QCOMPARE(LangText(5, QString()), QStringLiteral("Fout bij verbinden met ZelMeld"));
    // The reset clears both the flag and the Dutch texts. The lookup that follows goes back to the
    // "_" plus default form.
    resetLanguageTable();
    QVERIFY(!LanguageTableFilled());
    QCOMPARE(LangText(5, QStringLiteral("Error connecting to ZelMeld")),
             QStringLiteral("_Error connecting to ZelMeld"));
    // A later empty fill does not bring back the Dutch table.
    FillLanguageTable(QString());
    // An empty fill after the reset still yields "_x", which shows that the reset emptied the
    // entries and did not just clear the flag.
    QCOMPARE(LangText(5, QStringLiteral("x")), QStringLiteral("_x"));
    FillLanguageTable(QStringLiteral("ENG"));
    // A fill after the reset loads the requested language again, so the table can be refilled.
    QCOMPARE(LangText(5, QString()), QStringLiteral("Error connecting to ZelMeld"));
}

QTEST_GUILESS_MAIN(TstLanguage)
#include "tst_language.moc"
