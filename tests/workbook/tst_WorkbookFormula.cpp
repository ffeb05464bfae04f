#include "workbook/edit/CellEditing.h"
#include "workbook/formula/FormulaEvaluator.h"
#include "workbook/formula/FormulaTokens.h"
#include "workbook/model/Workbook.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger::xls;

// Formulas: text to BIFF8 tokens and back, evaluation and moving by copy.
class TestWorkbookFormula : public QObject {
    Q_OBJECT

private:
    // Takes ints because a char list would reject constants such as 0xC0 as narrowing where char
    // is signed. Each value is cut to one byte, so entries must stay within 0 to 255.
    static QByteArray bytes(std::initializer_list<int> list) {
        QByteArray b;
        for (int v : list)
            b.append(static_cast<char>(v));
        return b;
    }

private slots:
    // A reference holds its row and then its column, two bytes each, low byte first. The high
    // column byte carries the flags: 0x80 for a relative row, 0x40 for a relative column. The
    // position is stored resolved, not as an offset: from F17, R[-6]C becomes row 16 - 6 = 10 with
    // flags 0xC0.
    void compilesToExpectedTokens_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("r1c1");
        QTest::addColumn<QByteArray>("tokens");
        // SUM over one area: the area (reference class) and the SUM attribute.
        QTest::newRow("sum of area") << u"=SUM(F7:F9)"_s << u"F10"_s << false
                                     << bytes({0x25, 6, 0, 8, 0, 5, 0xC0, 5, 0xC0, 0x19, 0x10, 0, 0});
        // Two references: ptgRef twice and SUM with two arguments.
        QTest::newRow("R1C1 day plus night")
            << u"=SUM(R[-6]C,R[-1]C)"_s << u"F17"_s << true
            << bytes({0x24, 10, 0, 5, 0xC0, 0x24, 15, 0, 5, 0xC0, 0x42, 2, 4, 0});
        QTest::newRow("absolute reference") << u"=$A$1"_s << u"B2"_s << false << bytes({0x44, 0, 0, 0, 0});
        // The column is relative and the row fixed, hence 0x40 alone. 0x1E carries the integer 1
        // in two bytes, and 0x03 adds both operands, since operators follow their operands.
        QTest::newRow("mixed reference")
            << u"=A$1+1"_s << u"B2"_s << false << bytes({0x44, 0, 0, 0, 0x40, 0x1E, 1, 0, 0x03});
        // Both positions are absolute, so the flags are clear and the holding cell A1 has no
        // influence.
        QTest::newRow("R1C1 absolute") << u"=R7C13"_s << u"A1"_s << true << bytes({0x44, 6, 0, 12, 0});
    }
    void compilesToExpectedTokens() {
        QFETCH(QString, text);
        QFETCH(QString, cell);
        QFETCH(bool, r1c1);
        QFETCH(QByteArray, tokens);
        // The cell is parsed first because R1C1 offsets are resolved against it during
        // compilation.
        const auto at = parseCellA1(cell);
        QVERIFY(at);
        const auto compiled = compileFormula(text, *at, r1c1 ? FormulaNotation::R1C1 : FormulaNotation::A1);
        QVERIFY2(compiled.ok(), qPrintable(compiled.error().text()));
        // Hex text with blanks lets a failed comparison show the differing bytes.
        QCOMPARE(compiled.value().toHex(' '), tokens.toHex(' '));
    }

    void roundTripsThroughText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("sum area") << u"=SUM(F7:F9)"_s << u"=SUM(F7:F9)"_s;
        QTest::newRow("sum list") << u"=SUM(A1,B2:C3)"_s << u"=SUM(A1,B2:C3)"_s;
        // The text is rebuilt from tokens, so it returns in a canonical form, with upper case
        // names and no blanks.
        QTest::newRow("lower case and blanks") << u"= sum( a1 , $b$2 )"_s << u"=SUM(A1,$B$2)"_s;
        // The parentheses must survive: without them the text would read A1+2*3, which multiplies
        // first.
        QTest::newRow("arithmetic") << u"=(A1+2)*3-B1/4"_s << u"=(A1+2)*3-B1/4"_s;
        QTest::newRow("unary minus and power") << u"=-A1^2"_s << u"=-A1^2"_s;
        QTest::newRow("text and concatenation") << u"=\"Всего \"&A1"_s << u"=\"Всего \"&A1"_s;
        QTest::newRow("quote in text") << u"=\"a\"\"b\""_s << u"=\"a\"\"b\""_s;
        QTest::newRow("decimal number") << u"=A1*1.5"_s << u"=A1*1.5"_s;
        QTest::newRow("comparison in IF") << u"=IF(A1>=0,1,0)"_s << u"=IF(A1>=0,1,0)"_s;
        QTest::newRow("fixed-argument function") << u"=ROUND(A1,2)"_s << u"=ROUND(A1,2)"_s;
        QTest::newRow("boolean and error") << u"=IF(TRUE,#N/A)"_s << u"=IF(TRUE,#N/A)"_s;
        QTest::newRow("empty sum") << u"=SUM()"_s << u"=SUM()"_s;
    }
    void roundTripsThroughText() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        const auto compiled = compileFormula(text, {9, 9});
        QVERIFY2(compiled.ok(), qPrintable(compiled.error().text()));
        QCOMPARE(decompileFormula(compiled.value(), {9, 9}).value_or(u"<none>"_s), shown);
    }

    void refusesBadFormulas_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown function") << u"=FOO(1)"_s;
        QTest::newRow("unclosed parenthesis") << u"=SUM(A1"_s;
        QTest::newRow("unknown name") << u"=Итого"_s;
        QTest::newRow("trailing operator") << u"=A1+"_s;
        // ROUND takes exactly two arguments, so a wrong count is caught when compiling and not
        // left to evaluation.
        QTest::newRow("wrong argument count") << u"=ROUND(A1)"_s;
        QTest::newRow("off the sheet") << u"=A65537"_s;
        QTest::newRow("empty") << u"="_s;
    }
    void refusesBadFormulas() {
        QFETCH(QString, text);
        const auto compiled = compileFormula(text, {0, 0});
        QVERIFY(!compiled.ok());
        // Just the start of the message is compared, so the rest is free to carry details.
        QVERIFY(compiled.error().message.startsWith(u"Не удаётся разобрать формулу"_s));
    }

    void r1c1OffTheSheetIsRefused() {
        // From row 6 the offset -8 leads to row -2, which has no stored form, so compiling must
        // fail.
        QVERIFY(!compileFormula(u"=R[-8]C"_s, {6, 5}, FormulaNotation::R1C1).ok());
    }

    // Tokens without a text form yield an empty optional, not partial text. In the second case
    // 0x24 needs four bytes of row and column but gets two.
    void unknownTokensDecompileToNothing() {
        // ptgName: a defined name the decompiler cannot resolve without the workbook.
        QVERIFY(!decompileFormula(bytes({0x23, 1, 0, 0, 0}), {0, 0}));
        // A truncated token.
        QVERIFY(!decompileFormula(bytes({0x24, 1, 0}), {0, 0}));
    }

    void evaluatesSums() {
        Workbook book;
        Worksheet& sheet = book.addSheet(u"Лист4"_s);
        // Column F of a totals block: day total in row 11, night total in row 16.
        sheet.setNumber(10, 5, 3);
        sheet.setNumber(15, 5, 2);
        // Entering the formula also computes it: the value 3 + 2 = 5 is read below without a call
        // to recalculate. The text comes back in A1 notation although it was entered as R1C1.
        QVERIFY(setFormulaText(sheet, 16, 5, u"=SUM(R[-6]C,R[-1]C)", FormulaNotation::R1C1).ok());
        QCOMPARE(formulaText(sheet, 16, 5), u"=SUM(F11,F16)"_s);
        QCOMPARE(sheet.value(16, 5), CellValue::fromNumber(5));

        // Texts, booleans and empty cells of an area are skipped; an error propagates.
        sheet.setNumber(6, 0, 1.5);
        sheet.setText(7, 0, u"12"_s);
        sheet.setBoolean(8, 0, true);
        sheet.setNumber(9, 0, 2);
        // A7:A11 covers row indexes 6 to 10. The sum is 1.5 + 2 = 3.5: the text "12" is skipped
        // although it looks like a number, and so is TRUE.
        QVERIFY(setFormulaText(sheet, 11, 0, u"=SUM(A7:A11)").ok());
        QCOMPARE(sheet.value(11, 0), CellValue::fromNumber(3.5));
        sheet.setError(10, 0, ErrorCode::DivZero);
        // The count takes in both formulas of the sheet, A12 and F17, although nothing that F17
        // reads has changed.
        QCOMPARE(recalculate(sheet), 2);
        QCOMPARE(sheet.value(11, 0), CellValue::fromError(ErrorCode::DivZero));

        // Arguments given as values are converted; a non-number text is an error.
        QCOMPARE(evaluateFormula(sheet, compileFormula(u"=SUM(1,\"2\",TRUE)", {0, 0}).value(), {0, 0}),
                 std::optional(CellValue::fromNumber(4)));
        QCOMPARE(evaluateFormula(sheet, compileFormula(u"=SUM(1,\"x\")", {0, 0}).value(), {0, 0}),
                 std::optional(CellValue::fromError(ErrorCode::Value)));
        // Division by zero is a result in its own right: the optional holds an error value and is
        // not empty.
        QCOMPARE(evaluateFormula(sheet, compileFormula(u"=1/0", {0, 0}).value(), {0, 0}),
                 std::optional(CellValue::fromError(ErrorCode::DivZero)));
    }

    void recalculationFollowsDependencies() {
        Workbook book;
        Worksheet& sheet = book.addSheet(u"Лист3"_s);
        // G10 depends on G9, which is computed later in row order.
        QVERIFY(setFormulaText(sheet, 0, 6, u"=SUM(G2:G3)").ok());
        QVERIFY(setFormulaText(sheet, 1, 6, u"=G3*2").ok());
        sheet.setNumber(2, 6, 5);
        // G1 sums G2:G3 and G2 doubles G3. With G3 = 5, G2 must become 10 before G1 can reach 15,
        // so a single pass from the top row down would add an outdated G2.
        QCOMPARE(recalculate(sheet), 2);
        QCOMPARE(sheet.value(1, 6), CellValue::fromNumber(10));
        QCOMPARE(sheet.value(0, 6), CellValue::fromNumber(15));
    }

    void unknownFormulasKeepTheirCachedValue() {
        Workbook book;
        Worksheet& sheet = book.addSheet(u"Лист1"_s);
        Formula f;
        // The tokens are set directly because compileFormula refuses names it doesn't know.
        f.tokens = bytes({0x23, 1, 0, 0, 0}); // a defined name
        f.cached = CellValue::fromNumber(42);
        sheet.setFormula(0, 0, f);
        // A formula that can't be evaluated isn't counted, and its cached 42 must stay, being the
        // sole result available for display.
        QCOMPARE(recalculate(sheet), 0);
        QCOMPARE(sheet.value(0, 0), CellValue::fromNumber(42));
        QCOMPARE(formulaText(sheet, 0, 0), QString());
        QCOMPARE(displayText(sheet, 0, 0), u"42"_s);
    }

    void circularReferencesDoNotHang() {
        Workbook book;
        Worksheet& sheet = book.addSheet(u"Лист1"_s);
        QVERIFY(setFormulaText(sheet, 0, 0, u"=B1+1").ok());
        QVERIFY(setFormulaText(sheet, 0, 1, u"=A1+1").ok());
        // The cycle has no right answer, so the test asks just that the call returns and leaves a
        // number in A1.
        recalculate(sheet);
        QVERIFY(sheet.value(0, 0).isNumber());
    }

    void garbageTokensAreHandledSafely() {
        // Tokens come from files; whatever they hold, reading them must not crash or loop.
        Workbook book;
        Worksheet& sheet = book.addSheet(u"Лист1"_s);
        sheet.setNumber(0, 0, 1);
        // A fixed seed makes the byte sequences the same on each run, so a failure can be
        // reproduced.
        quint32 seed = 12345;
        for (int round = 0; round < 5000; ++round) {
            QByteArray tokens;
            // Gives 1 to 24 bytes, so tokens are often cut off in the middle of their operands.
            const int length = 1 + static_cast<int>(seed % 24);
            for (int k = 0; k < length; ++k) {
                // Unsigned arithmetic wraps at 32 bits by definition; with a signed type the
                // overflow would be undefined.
                seed = seed * 1103515245u + 12345u;
                // Takes bits 16 to 23, because the low bits of such a generator repeat after short
                // periods.
                tokens.append(static_cast<char>(seed >> 16));
            }
            (void)decompileFormula(tokens, {3, 3});
            (void)evaluateFormula(sheet, tokens, {3, 3});
            (void)moveFormula(tokens, 5, -2);
        }
    }

    void movingShiftsRelativeReferencesOnly() {
        const QByteArray tokens = compileFormula(u"=SUM(F7:F9)+$A$1+F$2", {9, 5}).value();
        const QByteArray moved = moveFormula(tokens, 2, 1);
        QCOMPARE(decompileFormula(moved, {11, 6}).value(), u"=SUM(G9:G11)+$A$1+G$2"_s);
        // Moving a reference above row 1 gives #REF!, as spreadsheets do.
        const QByteArray up = moveFormula(compileFormula(u"=F7", {7, 5}).value(), -8, 0);
        QCOMPARE(decompileFormula(up, {0, 5}).value(), u"=#REF!"_s);
    }
};

QTEST_GUILESS_MAIN(TestWorkbookFormula)
#include "tst_WorkbookFormula.moc"
