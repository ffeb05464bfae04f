/*
 * Builds a small two-sheet workbook, applies one change to it and checks whether the state hashes
 * move. A data table pairs each change, held as a callable, with the expected answer, so one test
 * body covers both changes that must show and edits that end where they began. Each row starts
 * from a freshly filled workbook, which keeps rows independent of each other. A separate test
 * checks how much a sheet that is not listed in the call adds to the workbook's hash.
 */
#include "workbook/edit/CellEditing.h"
#include "workbook/edit/SheetFormatting.h"
#include "workbook/formula/ConditionalFormatting.h"
#include "workbook/formula/FormulaTokens.h"
#include "workbook/formula/PrintArea.h"
#include "workbook/model/StateHash.h"
#include "workbook/model/Workbook.h"

#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace skyledger::xls;

namespace {

// A small workbook of two sheets: texts, numbers, a formula, formats, a merge, a conditional format.
void fill(Workbook& book) {
    // Both references are used after the second addSheet(), so this relies on a sheet staying in
    // place while others are added.
    Worksheet& a = book.addSheet(u"Лист4"_s);
    Worksheet& b = book.addSheet(u"Лист1"_s);
    for (Worksheet* s : {&a, &b}) {
        s->setText(0, 0, u"Дата"_s);
        s->setNumber(1, 0, 38254);
        s->setNumber(1, 1, 1.5);
        s->setText(1, 2, u"Л-39"_s);
        setNumberFormat(*s, a1(u"B2"), u"[h]:mm"_s);
        merge(*s, a1(u"D1:E2"));
    }
    Formula sum;
    // The cell reference is the formula's own place, B4, the same cell setFormula() fills below.
    // The cached 1.5 is what the sum gives with B2 at 1.5 and B3 empty.
    sum.tokens = compileFormula(u"SUM(B2:B3)", CellRef{3, 1}).value();
    sum.cached = CellValue::fromNumber(1.5);
    a.setFormula(3, 1, sum);
    addConditionalFormat(
        a, a1(u"B2:B4"),
        cellValueRule(ConditionOperator::Equal, u"0", CellRef{1, 1}, quint16(9), {}).value());
}

} // namespace

Q_DECLARE_METATYPE(std::function<void(skyledger::xls::Workbook&)>)

class TestStateHash : public QObject {
    Q_OBJECT

private slots:
    // Each change a run could make shows in the fingerprint of the sheet it touched.
    void everyChangeShows_data() {
        // Column names and types must match the QFETCH lines of the test body, or the fetch fails
        // at run time.
        QTest::addColumn<std::function<void(Workbook&)>>("change");
        QTest::addColumn<bool>("changes");
        using Change = std::function<void(Workbook&)>;
        // Captures nothing and is copied into the changes by [=]. They run after this function has
        // returned, so a capture by reference would dangle.
        const auto first = [](Workbook& w) -> Worksheet& { return w.sheet(0); };
        QTest::newRow("a number") << Change([=](Workbook& w) { first(w).setNumber(1, 1, 1.75); }) << true;
        // Only one character differs and both texts have four, so a hash of lengths alone would
        // miss it.
        QTest::newRow("a text of the same length")
            << Change([=](Workbook& w) { first(w).setText(1, 2, u"Л-29"_s); }) << true;
        // B2 reads 1.5 either way; only the kind of value differs.
        QTest::newRow("a text for a number")
            << Change([=](Workbook& w) { first(w).setText(1, 1, u"1.5"_s); }) << true;
        QTest::newRow("a value moved to another column") << Change([=](Workbook& w) {
            first(w).removeCell(1, 1);
            first(w).setNumber(1, 3, 1.5);
        }) << true;
        QTest::newRow("a format") << Change([=](Workbook& w) {
            setNumberFormat(first(w), a1(u"A2"), u"d"_s);
        }) << true;
        // Tokens stay the same and only the cached value goes from 1.5 to 2. The formula is
        // copied, edited and set again as a whole.
        QTest::newRow("a formula's cached result") << Change([=](Workbook& w) {
            Formula f = *first(w).formula(3, 1);
            f.cached = CellValue::fromNumber(2);
            first(w).setFormula(3, 1, f);
        }) << true;
        QTest::newRow("a row height")
            << Change([=](Workbook& w) { first(w).row(5).heightTwips = 400; }) << true;
        QTest::newRow("a column width")
            << Change([=](Workbook& w) { setColumnWidth(first(w), 2, 2, 10.0); }) << true;
        QTest::newRow("a merge") << Change([=](Workbook& w) { merge(first(w), a1(u"A5:B5")); }) << true;
        QTest::newRow("a conditional format")
            << Change([=](Workbook& w) { deleteConditionalFormats(first(w), a1(u"B2:B4")); }) << true;
        QTest::newRow("frozen panes") << Change([=](Workbook& w) {
            freezePanes(first(w), CellRef{6, 12});
        }) << true;
        QTest::newRow("the active sheet") << Change([](Workbook& w) { w.activeSheet = 1; }) << true;
        QTest::newRow("a print area")
            << Change([](Workbook& w) { setPrintArea(w, 0, a1(u"A1:U17")); }) << true;
        QTest::newRow("a record passed through") << Change([=](Workbook& w) {
            first(w).records.push_back(RawRecord{0x0809, "x", 0});
        }) << true;
        // What leaves the sheet as it was.
        QTest::newRow("the same number again")
            << Change([=](Workbook& w) { first(w).setNumber(1, 1, 1.5); }) << false;
        // H31 does not exist in the filled sheet, so making and removing it must leave no trace in
        // the hash.
        QTest::newRow("a cell made and removed again") << Change([=](Workbook& w) {
            first(w).setNumber(30, 7, 1);
            first(w).removeCell(30, 7);
        }) << false;
        QTest::newRow("a text cleared and written again") << Change([=](Workbook& w) {
            first(w).clearContent(1, 2);
            first(w).setText(1, 2, u"Л-39"_s);
        }) << false;
        // The range and rule arguments repeat those in fill(), so the replacement must hash like
        // the rule it displaces.
        QTest::newRow("a conditional format replaced by the same") << Change([=](Workbook& w) {
            replaceConditionalFormat(
                first(w), a1(u"B2:B4"),
                cellValueRule(ConditionOperator::Equal, u"0", CellRef{1, 1}, quint16(9), {}).value());
        }) << false;
    }
    void everyChangeShows() {
        QFETCH(std::function<void(Workbook&)>, change);
        QFETCH(bool, changes);
        Workbook book;
        fill(book);
        const QByteArray before = workbookStateHash(book, {0});
        const QByteArray sheetBefore = sheetStateHash(book.sheet(0));
        change(book);
        // Comparing the inequality with the flag checks both directions: a true row fails if the
        // hash stays, a false row fails if it moves.
        QCOMPARE(workbookStateHash(book, {0}) != before, changes);
        // The workbook's own settings aside, the sheet's own fingerprint tells the same.
        const bool bookWide = QByteArray(QTest::currentDataTag()).startsWith("the active") ||
                              QByteArray(QTest::currentDataTag()).startsWith("a print");
        // The active sheet and the print area are set on the workbook, so the sheet's own hash is
        // not checked for them. These rows are known by the start of their tag: renaming one, or
        // adding another workbook-level change, means adapting the prefixes above.
        if (!bookWide) QCOMPARE(sheetStateHash(book.sheet(0)) != sheetBefore, changes);
    }

    // Only the sheets named have their contents in the workbook's fingerprint; every sheet's view
    // is in it.
    void sheetsNotNamedCountByTheirViewOnly() {
        Workbook book;
        fill(book);
        const QByteArray before = workbookStateHash(book, {0});
        book.sheet(1).setNumber(1, 1, 99);
        // The second sheet's B2 went from 1.5 to 99, yet the hash for {0} must stay equal.
        QCOMPARE(workbookStateHash(book, {0}), before);
        QVERIFY(workbookStateHash(book, {0, 1}) != workbookStateHash(Workbook(), {}));
        // Flipping the flag is a change whatever its starting value. The hash was still equal to
        // the first one after the edit to B2, so a difference now comes from the view alone.
        book.sheet(1).view.tabSelected = !book.sheet(1).view.tabSelected;
        QVERIFY(workbookStateHash(book, {0}) != before);
    }
};

QTEST_GUILESS_MAIN(TestStateHash)
#include "tst_StateHash.moc"
