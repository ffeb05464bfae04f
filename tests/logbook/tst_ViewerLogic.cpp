/*
 * Checks the viewer's cell arithmetic, editing, conditional rules and closing decision without
 * opening a window. The sheet tests build a workbook in memory, change it through the editing
 * functions and read the result back through the functions that show it. The tests with a _data
 * slot run once for each row, and QTEST compares a result with the column of the row it names.
 * Closing is driven by scripted answers and a save callback that counts its calls, so no file is
 * written. The cases share no state, since each one makes its own workbook or decision object.
 */
#include "base/UserDialogs.h"
#include "logbook/ViewerSaveDecision.h"
#include "workbook/edit/CellEditText.h"
#include "workbook/edit/CellEditing.h"
#include "workbook/edit/SheetFormatting.h"
#include "workbook/formula/ConditionalFormatting.h"
#include "workbook/model/Workbook.h"
#include "workbook/render/SheetGeometry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;
using namespace skyledger::xls;

// The pure parts of the logbook viewer: where cells lie, what the editor starts with and what it
// writes, which conditional rule colours a cell, and what closing does with unsaved edits.
class tst_ViewerLogic : public QObject {
    Q_OBJECT

private slots:
    void geometryFollowsWidthsAndHeights();
    void editText_data();
    void editText();
    void commitGoesToTheMergedAreasTopLeft();
    void conditionalRule_data();
    void conditionalRule();
    void closeDecision_data();
    void closeDecision();
};

void tst_ViewerLogic::geometryFollowsWidthsAndHeights() {
    Workbook book;
    Worksheet& sheet = book.addSheet(u"Лист1"_s);
    setColumnWidth(sheet, 0, 0, 2.29);  // round(2.29 * 7) + 5 = 21 px
    // 22.29 * 7 = 156.03, which rounds to 156, and the 5 px of padding make 161.
    setColumnWidth(sheet, 4, 4, 22.29); // 161 px
    // Heights are given in points and measured in pixels at 96 to the inch: 19.5 * 96 / 72 = 26.
    setRowHeight(sheet, 0, 0, 19.5);    // 26 px
    // A hidden column has to measure 0 px, so that the columns after it close the gap.
    sheet.column(2).hidden = true;
    const SheetGeometry geo(sheet);
    QCOMPARE(geo.columnWidth(0), 21.0);
    QCOMPARE(geo.columnWidth(4), 161.0);
    QCOMPARE(geo.columnWidth(2), 0.0);
    QCOMPARE(geo.rowHeight(0), 26.0);
    QCOMPARE(geo.rowHeight(1), 17.0); // the default 12.75 points
    // One pixel past the left edge is inside column 4, so columnX and columnAt must agree although
    // a hidden column lies before it.
    QCOMPARE(geo.columnAt(geo.columnX(4) + 1), 4);
    QCOMPARE(geo.rowAt(geo.rowY(9999) + 0.5), 9999);
    // kMaxRows is one past the last row index. rowY must still accept it and give the bottom edge
    // of the last row, one default height of 17 px below its top.
    QCOMPARE(geo.rowY(xls::kMaxRows), geo.rowY(xls::kMaxRows - 1) + 17.0);
}

void tst_ViewerLogic::editText_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("editText");
    QTest::addColumn<QString>("shown");
    QTest::newRow("duration") << u"1:05"_s << u"[h]:mm"_s << u"1:05"_s << u"1:05"_s;
    // The brackets in [h] let the hours run past 24, so 27:30 must not come back as 3:30.
    QTest::newRow("long duration") << u"27:30"_s << u"[h]:mm"_s << u"27:30"_s << u"27:30"_s;
    // The cell shows only the day, but the editor has to start with the whole date. Starting with
    // "24" would lose the month and year as soon as the edit is committed.
    QTest::newRow("day of a date") << u"24.09.04"_s << u"dd"_s << u"24.09.2004"_s << u"24"_s;
    QTest::newRow("altitude") << u"1.5"_s << u"0.0"_s << u"1.5"_s << u"1.5"_s;
    QTest::newRow("grade") << u"5"_s << u"0"_s << u"5"_s << u"5"_s;
    QTest::newRow("text cell keeps a number-like text") << u"05"_s << u"@"_s << u"05"_s << u"05"_s;
    // This cannot be read as a number, so it stays text even though the cell has a number format.
    QTest::newRow("altitudes as text") << u"1.5/0.3"_s << u"0.0"_s << u"1.5/0.3"_s << u"1.5/0.3"_s;
}

void tst_ViewerLogic::editText() {
    QFETCH(QString, typed);
    QFETCH(QString, format);
    Workbook book;
    Worksheet& sheet = book.addSheet(u"Лист1"_s);
    // The format is set before the text is committed, because it can decide how the text is read:
    // "05" under "@" has to stay text and keep its zero.
    setNumberFormat(sheet, CellRange(6, 6), format);
    QVERIFY(commitCellText(sheet, 6, 6, typed).ok());
    QTEST(cellEditText(sheet, 6, 6), "editText");
    QTEST(displayText(sheet, 6, 6), "shown");
    // What the editor starts with gives the same value again.
    const CellValue before = sheet.value(6, 6);
    // Opening the editor and confirming without a change must not alter the cell: 24.09.04 is
    // offered as 24.09.2004 and has to give the same date again.
    QVERIFY(commitCellText(sheet, 6, 6, cellEditText(sheet, 6, 6)).ok());
    QCOMPARE(sheet.value(6, 6), before);
}

void tst_ViewerLogic::commitGoesToTheMergedAreasTopLeft() {
    Workbook book;
    Worksheet& sheet = book.addSheet(u"Лист1"_s);
    // Indexes count from zero, so T9 is row 8, column 19 and T10 is row 9, column 19.
    merge(sheet, a1(u"T9:T10"));
    setNumberFormat(sheet, a1(u"T9:T10"), u"0"_s);
    QVERIFY(commitCellText(sheet, 9, 19, u"5"_s).ok()); // typed on the lower half, T10
    QCOMPARE(sheet.value(8, 19), CellValue::fromNumber(5));
    QVERIFY(sheet.value(9, 19).isEmpty());
    // Asked for the lower half, the editor still starts with the value kept in the top left cell.
    QCOMPARE(cellEditText(sheet, 9, 19), u"5"_s);
    // A formula shows its text, an empty edit empties the cell.
    QVERIFY(commitCellText(sheet, 0, 0, u"=SUM(T9:T10)"_s).ok());
    QCOMPARE(cellEditText(sheet, 0, 0), u"=SUM(T9:T10)"_s);
    QCOMPARE(displayText(sheet, 0, 0), u"5"_s);
    // The empty edit also goes through T10 and must clear T9, where the value is kept.
    QVERIFY(commitCellText(sheet, 9, 19, QString()).ok());
    QVERIFY(sheet.value(8, 19).isEmpty());
}

void tst_ViewerLogic::conditionalRule_data() {
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("operand1");
    QTest::addColumn<QString>("operand2");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("applies");
    // The operators travel as int columns and are cast back in the test, which spares the enum a
    // metatype declaration.
    const int eq = int(ConditionOperator::Equal);
    const int between = int(ConditionOperator::Between);
    QTest::newRow("zero total") << eq << u"0"_s << QString() << u"0"_s << true;
    // 0:00 is entered as a time whose value is the number 0, so a rule for zero has to catch it as
    // well.
    QTest::newRow("zero duration") << eq << u"0"_s << QString() << u"0:00"_s << true;
    QTest::newRow("non-zero total") << eq << u"0"_s << QString() << u"3"_s << false;
    QTest::newRow("text is not zero") << eq << u"0"_s << QString() << u"Итого"_s << false;
    // The value equals the upper operand, which shows that Between includes its bounds; 6 in the
    // next row is just outside.
    QTest::newRow("between") << between << u"1"_s << u"5"_s << u"5"_s << true;
    QTest::newRow("not between") << between << u"1"_s << u"5"_s << u"6"_s << false;
    QTest::newRow("greater") << int(ConditionOperator::Greater) << u"4"_s << QString() << u"5"_s << true;
}

void tst_ViewerLogic::conditionalRule() {
    QFETCH(int, op);
    QFETCH(QString, operand1);
    QFETCH(QString, operand2);
    QFETCH(QString, value);
    Workbook book;
    Worksheet& sheet = book.addSheet(u"Лист4"_s);
    const CellRange totals = a1(u"F7:J17");
    auto rule = cellValueRule(ConditionOperator(op), operand1, totals.topLeft(), kWhiteColor, std::nullopt);
    QVERIFY(rule.ok());
    if (!operand2.isEmpty()) {
        // cellValueRule takes a single operand. The second one is therefore built as a rule of its
        // own, and its formula1 becomes formula2 of the rule under test.
        auto second =
            cellValueRule(ConditionOperator(op), operand2, totals.topLeft(), kWhiteColor, std::nullopt);
        rule.value().formula2 = second.value().formula1;
    }
    addConditionalFormat(sheet, totals, rule.value());
    // Row 8, column 6 is G9, inside F7:J17 but not its top left cell, so the rule has to hold away
    // from the cell it was built for.
    QVERIFY(enterText(sheet, 8, 6, value).ok());
    const ConditionalRule* found = matchingConditionalRule(sheet, 8, 6);
    QTEST(found != nullptr, "applies");
    QVERIFY(!matchingConditionalRule(sheet, 20, 6)); // outside the formatted range
}

void tst_ViewerLogic::closeDecision_data() {
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saveWorks");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("saves");
    QTest::addColumn<bool>("stillEdited");
    using O = ViewerSaveDecision::Outcome;
    const int yes = int(YesNoCancel::Yes), no = int(YesNoCancel::No), cancel = int(YesNoCancel::Cancel);
    // The scripted Yes must stay unused here; the test checks that no dialog was recorded.
    QTest::newRow("no edits: closes without a question")
        << false << yes << true << int(O::Closed) << 0 << false;
    QTest::newRow("yes saves") << true << yes << true << int(O::Saved) << 1 << false;
    QTest::newRow("a failed save keeps the edits") << true << yes << false << int(O::SaveFailed) << 1 << true;
    QTest::newRow("no drops the edits") << true << no << true << int(O::Discarded) << 0 << false;
    QTest::newRow("cancel keeps viewing") << true << cancel << true << int(O::Cancelled) << 0 << true;
}

void tst_ViewerLogic::closeDecision() {
    QFETCH(bool, edited);
    QFETCH(int, answer);
    QFETCH(bool, saveWorks);
    QFETCH(int, outcome);
    QFETCH(int, saves);
    QFETCH(bool, stillEdited);
    ViewerSaveDecision decision;
    if (edited) decision.markEdited();
    ScriptedDialogs dialogs;
    dialogs.yesNoCancelAnswers = {YesNoCancel(answer)};
    int saveCalls = 0;
    // An empty Status means success. The counter tells a decision that never tried to save from
    // one whose save failed.
    const auto result = decision.close(dialogs, u"Skyledger.xls"_s, [&]() -> Status {
        ++saveCalls;
        if (saveWorks) return {};
        return Error{u"Файл занят другой программой."_s, {}};
    });
    QCOMPARE(int(result), outcome);
    QCOMPARE(saveCalls, saves);
    QCOMPARE(decision.isEdited(), stillEdited);
    // Without edits nothing was asked, so there is no first record and the checks below cannot
    // run.
    if (!edited) {
        QVERIFY(dialogs.records.isEmpty());
        return;
    }
    QCOMPARE(dialogs.records.first().text, u"Сохранить изменения в файле «Skyledger.xls»?"_s);
    QCOMPARE(dialogs.records.first().icon, MessageIcon::Question);
    // After a failed save the user sees one critical message that carries the reason given by the
    // callback.
    if (!saveWorks) {
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY(dialogs.messages().first().text.contains(u"Файл занят другой программой."_s));
        QCOMPARE(dialogs.messages().first().icon, MessageIcon::Critical);
    }
}

// Only a QCoreApplication exists in this program, so a test that needs a widget cannot be added
// here.
QTEST_GUILESS_MAIN(tst_ViewerLogic)
#include "tst_ViewerLogic.moc"
