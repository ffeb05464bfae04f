/*
 * Exercises the workbook model through its editing functions and reads the result back from cells,
 * formats, merges and rules. Most tests build their own workbook, apply edits and compare exact
 * outcomes, while the merge index is also tested alone, at size and against a simple list that
 * serves as reference. The copy, paste and clearing tests share one helper that formats a two-row
 * block, and their merge counts follow from the 20 areas it makes. Rows and columns given as
 * numbers count from 0, so (6, 12) is M7.
 */
#include "workbook/edit/CellEditing.h"
#include "workbook/edit/SheetClipboard.h"
#include "workbook/edit/SheetFormatting.h"
#include "workbook/formula/ConditionalFormatting.h"
#include "workbook/formula/FormulaEvaluator.h"
#include "workbook/formula/PrintArea.h"
#include "workbook/model/Workbook.h"

#include <QTest>

#include <random>

using namespace Qt::StringLiterals;
using namespace skyledger::xls;

// The workbook model: formats, merges, clipboard, conditional formats, widths.
class TestWorkbookModel : public QObject {
    Q_OBJECT

private:
    // A record block like the logbook's rows 7-8: A-U merged two rows high except M, formats,
    // a line under M7, a formula in F and a row height.
    static void formatRecordBlock(Worksheet& sheet) {
        // Columns A to U without M give 20 areas, the number behind the merge counts of 20, 40 and
        // 41 in the tests that use this block.
        for (int c = 0; c <= 20; ++c)
            if (c != 12) merge(sheet, CellRange(6, c, 7, c));
        setNumberFormat(sheet, a1(u"F7:F8"), u"0"_s);
        setNumberFormat(sheet, a1(u"G7:J8"), u"[h]:mm"_s);
        setFont(sheet, a1(u"A7:U8"), FontChange{.name = u"Arial Cyr"_s, .points = 8});
        setBorder(sheet, a1(u"M7"), BorderEdge::Bottom, BorderStyle::Medium);
        setVerticalAlignment(sheet, a1(u"M7"), VAlign::Bottom);
        setRowHeight(sheet, 6, 7, 15);
    }

private slots:
    void formatsAreSharedAndDeduplicated() {
        Workbook book;
        Worksheet& sheet = book.addSheet(u"Лист1"_s);
        // A new workbook already has formats, so the test counts from this size and not from zero.
        const int before = book.formats().size();
        setFont(sheet, a1(u"A1:D6"), FontChange{.name = u"Arial Cyr"_s, .points = 8});
        setFont(sheet, a1(u"E1:E6"), FontChange{.name = u"Arial Cyr"_s, .points = 8});
        // Two calls with the same font change over different cells add one format between them,
        // not one per call or per cell.
        QCOMPARE(book.formats().size(), before + 1);
        QCOMPARE(sheet.formatId(0, 0), sheet.formatId(5, 4));
        QCOMPARE(sheet.format(3, 2).font.name, u"Arial Cyr"_s);
        // Heights are kept in twips, 20 to the point: 8 points are 160.
        QCOMPARE(sheet.format(3, 2).font.heightTwips, 160);
        // Bold is judged by the weight.
        setFont(sheet, a1(u"E7"), FontChange{.points = 12, .bold = true});
        // E7 lies outside both ranges formatted above, so it still has the default font. The
        // change names no font, and a field left unset keeps its old value: the name stays Arial.
        QVERIFY(sheet.format(6, 4).font.bold());
        QCOMPARE(sheet.format(6, 4).font.weight, 700);
        QCOMPARE(sheet.format(6, 4).font.name, u"Arial"_s);
    }

    void columnFormatCoversTheWholeSheet() {
        Workbook book;
        Worksheet& sheet = book.addSheet(u"Лист2"_s);
        // U4 is made before the column is formatted, so the border has to reach a cell that
        // already exists as well as the column's default.
        sheet.setNumber(3, 20, 1);
        setBorder(sheet, a1(u"U:U"), BorderEdge::Right, BorderStyle::Thick);
        QCOMPARE(sheet.format(3, 20).right.style, BorderStyle::Thick);    // an existing cell
        QCOMPARE(sheet.format(5000, 20).right.style, BorderStyle::Thick); // any later row
        QCOMPARE(sheet.format(5000, 19).right.style, BorderStyle::None);
        QVERIFY(sheet.columnInfo(20).present);
        // A cell made later in the column takes the column's format.
        sheet.setText(100, 20, u"5"_s);
        QCOMPARE(sheet.format(100, 20).right.style, BorderStyle::Thick);
        // Whole rows formatted after the column keep the line where they cross it.
        setNumberFormat(sheet, a1(u"7:8"), u"0"_s);
        // U7 must carry both changes: the line from the column and the number format from the row.
        // A row format that simply took the place of the column's would lose the line.
        QCOMPARE(sheet.format(6, 20).right.style, BorderStyle::Thick);
        QCOMPARE(sheet.format(6, 20).numberFormat, u"0"_s);
        QCOMPARE(sheet.format(6, 3).numberFormat, u"0"_s);
    }

    void richTextRuns() {
        Workbook book;
        Worksheet& sheet = book.addSheet(u"Лист1"_s);
        sheet.setText(0, 0, u"Налёт общий"_s);
        // Starts at character 0 and takes 5, which is the first word. The space at index 5 opens
        // the second run, which goes back to the plain font.
        setFontOfCharacters(sheet, 0, 0, 0, 5, FontChange{.bold = true});
        const auto& runs = sheet.textRuns(*sheet.cell(0, 0));
        QCOMPARE(runs.size(), size_t(2));
        QCOMPARE(runs[0].firstChar, 0);
        QVERIFY(book.fonts().at(runs[0].font).bold());
        QCOMPARE(runs[1].firstChar, 5);
        QVERIFY(!book.fonts().at(runs[1].font).bold());
        QCOMPARE(sheet.value(0, 0).text, u"Налёт общий"_s);
        // Making the rest bold too leaves one run from the start.
        setFontOfCharacters(sheet, 0, 0, 5, 6, FontChange{.bold = true});
        // Characters 5 to 10 are now bold like 0 to 4. Neighbouring runs with the same font must
        // be joined, otherwise two would remain.
        QCOMPARE(sheet.textRuns(*sheet.cell(0, 0)).size(), size_t(1));
    }

    void mergeIndexFindsAreasAndRefusesOverlaps() {
        MergeIndex index;
        QVERIFY(index.add(a1(u"A1:A6")));
        QVERIFY(index.add(a1(u"G1:J1")));
        QVERIFY(index.add(a1(u"L1:N6")));
        QVERIFY(index.add(a1(u"A7:A200"))); // taller than the per-row index holds
        // The two share just the cell J1, and that is enough for a refusal.
        QVERIFY(!index.add(a1(u"J1:K2")));  // overlaps G1:J1
        QVERIFY(!index.add(a1(u"A100:B100")));
        QVERIFY(!index.add(a1(u"C3"))); // a single cell is no merge
        // The three refused areas leave nothing behind in the count.
        QCOMPARE(index.count(), 4);
        QCOMPARE(*index.areaAt(3, 12), a1(u"L1:N6"));
        QCOMPARE(*index.areaAt(150, 0), a1(u"A7:A200"));
        // G2 lies right below G1:J1, so the lookup must respect the area's last row.
        QVERIFY(!index.areaAt(1, 6));
        // Only A1:A6 is touched: G1:J1 ends above row 5 and L1:N6 begins right of column H.
        QCOMPARE(index.intersecting(a1(u"A5:H6")).size(), size_t(1));
        QCOMPARE(index.intersecting(a1(u"A1:Z300")).size(), size_t(4));
        QVERIFY(index.remove(a1(u"G1:J1")));
        QVERIFY(!index.remove(a1(u"G1:J1")));
        // Refused earlier because of J1; with G1:J1 gone the same area fits. It ends at K, next to
        // L1:N6 without touching it.
        QVERIFY(index.add(a1(u"J1:K2")));
        // The block takes in the last row of A1:A6 and the first of A7:A200. An area goes as a
        // whole even when only one of its cells is hit.
        QCOMPARE(index.removeIntersecting(a1(u"A6:B7")), 2);
        // Areas are listed in the order they were added, and removals must not disturb it.
        QCOMPARE(index.areas(), (std::vector<CellRange>{a1(u"L1:N6"), a1(u"J1:K2")}));
    }

    void mergeIndexStaysCorrectUnderChurn() {
        MergeIndex index;
        for (int block = 0; block < 3000; ++block)
            for (int c = 0; c < 21; ++c)
                if (c != 12) QVERIFY(index.add(CellRange(6 + 2 * block, c, 7 + 2 * block, c)));
        QCOMPARE(index.count(), 60000);
        // Every second block goes: 1500 blocks of 20 areas, which leaves 30000 of the 60000.
        for (int block = 0; block < 3000; block += 2)
            index.removeIntersecting(CellRange(6 + 2 * block, 0, 7 + 2 * block, 255));
        QCOMPARE(index.count(), 30000);
        QVERIFY(!index.areaAt(6, 0));
        // Row 9 is the second row of block 1 (rows 8 and 9), which the step of two skipped. Its
        // neighbours on both sides are gone.
        QCOMPARE(*index.areaAt(9, 20), CellRange(8, 20, 9, 20));
        QVERIFY(!index.areaAt(8, 12));
    }

    // The index against the plainest model there is: a list of areas searched one by one. Random
    // areas (short, tall, overlapping, single cells) go in by add() and by addAll(), then are
    // looked up, searched and removed in both.
    void mergeIndexAgreesWithAPlainList() {
        // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
        // Adding, removing or reordering a pick() call changes all areas drawn after it.
        std::mt19937 random(20261217);
        const auto pick = [&](int n) { return int(random() % unsigned(n)); };
        const auto randomArea = [&] {
            // Rows start at 0 to 299 and heights reach 164, so no area goes below row 462. The
            // blocks further down rely on this when they start at row 520.
            const int r = pick(300), c = pick(250);
            const int h =
                pick(10) == 0 ? 65 + pick(100) : 1 + pick(3); // some taller than the row index keeps
            return CellRange(r, c, std::min(r + h - 1, kMaxRows - 1), std::min(c + pick(4), kMaxColumns - 1));
        };
        for (int round = 0; round < 20; ++round) {
            std::vector<CellRange> plain; // the areas kept, in order
            // The reference rules: invalid areas, single cells and anything overlapping an area
            // already kept are refused, so the first one wins.
            const auto plainAdd = [&](const CellRange& a) {
                if (!a.isValid() || a.isSingleCell()) return false;
                for (const CellRange& b : plain)
                    if (a.intersects(b)) return false;
                plain.push_back(a);
                return true;
            };
            // The first index is filled by add() and the second by addAll(); both must end up
            // equal to the plain list.
            MergeIndex one, all;
            std::vector<CellRange> batch;
            batch.reserve(400);
            for (int i = 0; i < 400; ++i)
                batch.push_back(randomArea());
            std::vector<size_t> refusedByPlain;
            for (size_t i = 0; i < batch.size(); ++i) {
                const bool kept = plainAdd(batch[i]);
                // Both sides see the areas in the same order. That matters, because an area kept
                // or refused decides the fate of later ones.
                QCOMPARE(one.add(batch[i]), kept);
                if (!kept) refusedByPlain.push_back(i);
            }
            // addAll() returns the positions of the refused areas within the batch, in ascending
            // order. An area can lose to an earlier one of the same batch, not just to those
            // already indexed.
            QCOMPARE(all.addAll(batch), refusedByPlain);
            // A second batch onto a filled index: existing areas win over new ones.
            std::vector<CellRange> more;
            more.reserve(100);
            for (int i = 0; i < 100; ++i)
                more.push_back(randomArea());
            std::vector<size_t> refusedMore;
            for (size_t i = 0; i < more.size(); ++i)
                if (!plainAdd(more[i])) refusedMore.push_back(i);
            for (const CellRange& a : more)
                one.add(a);
            QCOMPARE(all.addAll(more), refusedMore);
            // Blocks pasted one under another below everything indexed, as a logbook grows: most
            // clean, some with an area twice, a single cell, a gap of empty rows above, or a tall
            // area reaching down into them.
            int nextRow = 520;
            for (int b = 0; b < 40; ++b) {
                if (b == 12) {
                    // 88 rows in column G, beginning 3 rows below the current end, so blocks
                    // pasted later run into it.
                    const CellRange tall(nextRow + 3, 6, nextRow + 90, 6);
                    QCOMPARE(all.addAll({tall}),
                             plainAdd(tall) ? std::vector<size_t>{} : std::vector<size_t>{0});
                    one.add(tall);
                }
                if (pick(6) == 0) nextRow += 1 + pick(4);
                const int rows = 1 + pick(3);
                std::vector<CellRange> block;
                // Areas are 2 or 3 columns wide and start 3 or 4 columns apart. From c = 0 the
                // widest ends at 2 and the next begins at 3 or later, so areas of one block don't
                // overlap by themselves.
                for (int c = 0; c < 40; c += 3 + pick(2))
                    block.emplace_back(nextRow, c, nextRow + pick(rows), c + 1 + pick(2));
                // An exact repeat overlaps its first copy, so it must be reported as refused. If
                // the tall area already kept the first copy out, it keeps out the second too.
                if (pick(5) == 0) block.push_back(block[size_t(pick(int(block.size())))]);
                // Column 45 is beyond the block's other areas, so this one is refused for being a
                // single cell and not for an overlap.
                if (pick(7) == 0) block.emplace_back(nextRow, 45, nextRow, 45);
                std::vector<size_t> refusedBlock;
                for (size_t i = 0; i < block.size(); ++i) {
                    if (!plainAdd(block[i])) refusedBlock.push_back(i);
                    one.add(block[i]);
                }
                QCOMPARE(all.addAll(block), refusedBlock);
                // An area is at most this many rows high, so the next block starts below all of
                // this one.
                nextRow += rows;
            }
            for (int i = 0; i < 60; ++i) { // and removals, of exact areas and of everything in a block
                if (i % 2 == 0 && !plain.empty()) {
                    // Taken as a copy, because the erase below shifts the list's elements and a
                    // reference would then name another area.
                    const CellRange gone = plain[size_t(pick(int(plain.size())))];
                    std::erase(plain, gone);
                    QVERIFY(one.remove(gone));
                    QVERIFY(all.remove(gone));
                } else {
                    const CellRange block = randomArea();
                    const auto before = plain.size();
                    // The drop in the list's size is the number of areas hit, which
                    // removeIntersecting() has to return.
                    std::erase_if(plain, [&](const CellRange& a) { return a.intersects(block); });
                    QCOMPARE(one.removeIntersecting(block), int(before - plain.size()));
                    QCOMPARE(all.removeIntersecting(block), int(before - plain.size()));
                }
            }
            for (MergeIndex* index : {&one, &all}) {
                // Order counts here as well as content: after all the additions and removals the
                // indexes must list the areas as the plain list does.
                QCOMPARE(index->areas(), plain);
                QCOMPARE(index->count(), int(plain.size()));
                for (int probe = 0; probe < 600; ++probe) {
                    const int r = pick(720), c = pick(256);
                    std::optional<CellRange> expected;
                    // Kept areas never overlap, so at most one holds the cell and the loop needs
                    // no early exit.
                    for (const CellRange& a : plain)
                        if (a.contains(r, c)) expected = a;
                    QCOMPARE(index->areaAt(r, c), expected);
                }
                const CellRange block = randomArea();
                std::vector<CellRange> expected;
                for (const CellRange& a : plain)
                    if (a.intersects(block)) expected.push_back(a);
                QCOMPARE(index->intersecting(block), expected);
            }
        }
    }

    void copiesRecordRowsWithEverything() {
        Workbook book;
        Worksheet& sheet = book.addSheet(u"Лист1"_s);
        formatRecordBlock(sheet);
        sheet.setText(6, 4, u"Упр.  5 Полёт по кругу"_s);
        QVERIFY(enterText(sheet, 6, 6, u"1:05"_s).ok());
        sheet.setNumber(6, 12, 1500);
        sheet.setText(7, 12, u"---"_s);
        QVERIFY(setFormulaText(sheet, 6, 5, u"=SUM(G7,1)").ok());
        // Something already in the target is overwritten, merges included.
        sheet.setText(9, 2, u"old"_s);
        // This merge crosses the incoming B9:B10, C9:C10 and D9:D10, so it has to go before those
        // can be added.
        merge(sheet, a1(u"B9:D9"));

        copyAndPaste(sheet, a1(u"7:8"), CellRef{8, 0});

        for (int c = 0; c <= 20; ++c) {
            if (c == 12) {
                // Column M has no merge in the source, and the copy must not gain one.
                QVERIFY(!sheet.merges.areaAt(8, c));
                continue;
            }
            QVERIFY2(sheet.merges.areaAt(8, c), qPrintable(columnLetters(c)));
            QCOMPARE(*sheet.merges.areaAt(8, c), CellRange(8, c, 9, c));
        }
        QCOMPARE(sheet.value(8, 4).text, u"Упр.  5 Полёт по кругу"_s);
        // The entry was stored as a time, 65 minutes of a day, and is shown through the copied
        // [h]:mm format.
        QCOMPARE(displayText(sheet, 8, 6), u"1:05"_s);
        QCOMPARE(sheet.value(9, 12).text, u"---"_s);
        // The old text stood in C10. Its source cell C8 is empty, and an empty source cell clears
        // its target.
        QVERIFY(sheet.value(9, 2).isEmpty());
        QCOMPARE(sheet.format(8, 12).bottom.style, BorderStyle::Medium);
        QCOMPARE(sheet.format(8, 5).numberFormat, u"0"_s);
        QCOMPARE(sheet.format(9, 0).font.name, u"Arial Cyr"_s);
        QCOMPARE(sheet.rowHeightPoints(8), 15.0);
        QCOMPARE(sheet.rowHeightPoints(9), 15.0);
        // The relative reference moves down with the formula by two rows, from G7 to G9.
        QCOMPARE(formulaText(sheet, 8, 5), u"=SUM(G9,1)"_s);
        QVERIFY(recalculate(sheet) >= 1);
        // G9 holds 65 minutes as a fraction of a day, 65/1440, and the formula adds 1. The
        // recalculation above must come first, since this reads the stored result.
        QCOMPARE(sheet.value(8, 5).number, 65.0 / 1440 + 1);
        // The source is untouched.
        QCOMPARE(formulaText(sheet, 6, 5), u"=SUM(G7,1)"_s);
        // 20 source areas and 20 copies; the merge that was in the way is not among them.
        QCOMPARE(sheet.merges.count(), 40);
    }

    void copiesABlockWithoutRowHeights() {
        Workbook book;
        Worksheet& sheet = book.addSheet(u"Лист1"_s);
        formatRecordBlock(sheet);
        merge(sheet, a1(u"V7:V8"));
        copyAndPaste(sheet, a1(u"A7:U8"), CellRef{8, 0});
        // The 20 source areas, their 20 copies and V7:V8, which lies outside the copied columns.
        QCOMPARE(sheet.merges.count(), 41);
        QVERIFY(!sheet.merges.areaAt(8, 21)); // V9:V10 stays two cells
        // A:U is not a whole-row range, so row 9 keeps the default height and does not take the 15
        // points of row 7.
        QCOMPARE(sheet.rowHeightPoints(8), 12.75);
        QCOMPARE(sheet.format(9, 7).numberFormat, u"[h]:mm"_s);
        QCOMPARE(sheet.format(8, 12).vertical, VAlign::Bottom);
    }

    void pastesAcrossSheets() {
        Workbook book;
        Worksheet& flights = book.addSheet(u"Лист1"_s);
        Worksheet& selection = book.addSheet(u"Лист2"_s);
        formatRecordBlock(flights);
        flights.setText(6, 1, u"Л-39"_s);
        // The target cell is in column D, but whole rows were copied, so the paste starts at
        // column A: B7 arrives in B11, not E11.
        pasteBlock(selection, copyBlock(flights, a1(u"7:8")), CellRef{10, 3});
        QCOMPARE(selection.value(10, 1).text, u"Л-39"_s);
        QVERIFY(selection.merges.areaAt(11, 1));
        QCOMPARE(selection.rowHeightPoints(11), 15.0);
    }

    void clearAndDelete() {
        Workbook book;
        Worksheet& sheet = book.addSheet(u"Лист4"_s);
        formatRecordBlock(sheet);
        sheet.setNumber(6, 5, 3);
        // Clearing removes the value but keeps formats and merges; the deletion further down takes
        // those as well.
        clearContents(sheet, a1(u"A7:U17"));
        QVERIFY(sheet.value(6, 5).isEmpty());
        QCOMPARE(sheet.format(6, 5).numberFormat, u"0"_s);
        QCOMPARE(sheet.merges.count(), 20);
        sheet.setNumber(6, 5, 3);
        deleteRange(sheet, a1(u"A7:U17"));
        QVERIFY(sheet.value(6, 5).isEmpty());
        QCOMPARE(sheet.format(6, 5).numberFormat, u"General"_s);
        QCOMPARE(sheet.merges.count(), 0);
        // M7 existed for its border and alignment alone. Deleting drops the cell itself, not just
        // what it held.
        QVERIFY(!sheet.hasCell(6, 12));
    }

    void conditionalFormatReplacement() {
        Workbook book;
        Worksheet& sheet = book.addSheet(u"Лист4"_s);
        for (const auto* text : {u"F7:F17", u"F7:J17", u"O7:O17", u"Q7:S17"}) {
            const CellRange range = a1(text);
            auto rule = cellValueRule(ConditionOperator::Equal, u"0", range.topLeft(), kWhiteColor, false);
            QVERIFY(rule.ok());
            replaceConditionalFormat(sheet, range, rule.value());
        }
        // Four ranges leave three formats: F7:J17 covers F7:F17 completely, so the older one
        // disappears instead of staying beside it.
        QCOMPARE(sheet.conditionalFormats.size(), size_t(3));
        QCOMPARE(sheet.conditionalFormats[0].ranges, std::vector<CellRange>{a1(u"F7:J17")});
        QCOMPARE(sheet.conditionalFormats[1].ranges, std::vector<CellRange>{a1(u"O7:O17")});
        QCOMPARE(sheet.conditionalFormats[2].ranges, std::vector<CellRange>{a1(u"Q7:S17")});
        const ConditionalRule& rule = sheet.conditionalFormats[0].rules.at(0);
        QCOMPARE(rule.op, ConditionOperator::Equal);
        QCOMPARE(rule.fontColor, std::optional<quint16>(9)); // white in the default palette
        QCOMPARE(rule.fontStrike, std::optional<bool>(false));
        QCOMPARE(rule.formula1.toHex(), QByteArray("1e0000"));
        QCOMPARE(conditionalRulesAt(sheet, 10, 8).size(), size_t(1));
        QVERIFY(conditionalRulesAt(sheet, 10, 13).empty());

        // Zero totals (and empty ones) are drawn white and not struck; others keep their font.
        sheet.setNumber(16, 5, 0);
        sheet.setNumber(16, 6, 65.0 / 1440);
        QCOMPARE(displayFont(sheet, 16, 5).colorIndex, kWhiteColor);
        // H17 was never given a value, and an empty cell counts as equal to 0 for the rule.
        QCOMPARE(displayFont(sheet, 16, 7).colorIndex, kWhiteColor);
        QCOMPARE(displayFont(sheet, 16, 6).colorIndex, kFontAutomaticColor);
        QCOMPARE(displayFont(sheet, 16, 13).colorIndex, kFontAutomaticColor); // N has no rule

        // Deleting part of a range keeps the rest of it.
        deleteConditionalFormats(sheet, a1(u"F7:J10"));
        // Rows 7 to 10 are cut off the top of F7:J17, and the rule goes on applying to rows 11 to
        // 17.
        QCOMPARE(sheet.conditionalFormats[0].ranges, std::vector<CellRange>{a1(u"F11:J17")});
    }

    void columnWidthConversions_data() {
        QTest::addColumn<double>("characters");
        QTest::addColumn<int>("units");
        QTest::newRow("2.29") << 2.29 << 768;
        QTest::newRow("22.29") << 22.29 << 5888;
        QTest::newRow("2") << 2.0 << 695;
        QTest::newRow("4.43") << 4.43 << 1317;
        QTest::newRow("8.43") << 8.43 << 2341;
    }
    void columnWidthConversions() {
        QFETCH(double, characters);
        QFETCH(int, units);
        QCOMPARE(int(columnWidthToUnits(characters)), units);
        // The way back must give the two-decimal figure itself, 768 to 2.29, so the result has to
        // be rounded; QCOMPARE allows doubles only a tiny relative difference.
        QCOMPARE(columnWidthFromUnits(static_cast<quint16>(units)), characters);
    }

    void panesAndSelection() {
        Workbook book;
        Worksheet& sheet = book.addSheet(u"Лист1"_s);
        select(sheet, a1(u"1:7"), CellRef{6, 12});
        freezePanes(sheet, CellRef{6, 12});
        QCOMPARE(sheet.panes.freezeCell(), std::optional(CellRef{6, 12}));
        // The cell given is the first one that scrolls: freezing at (6, 12) holds the 6 rows above
        // and the 12 columns to its left.
        QCOMPARE(sheet.panes.frozenRows, 6);
        QCOMPARE(sheet.panes.frozenCols, 12);
        // Freezing comes after the selection and must leave both the selected rows and the active
        // cell as they were.
        QCOMPARE(selectedRange(sheet), a1(u"1:7"));
        QCOMPARE(activeCell(sheet), (CellRef{6, 12}));
    }

    void sheetsAndPrintArea() {
        Workbook book;
        book.addSheet(u"Лист1"_s);
        book.addSheet(u"Лист2"_s, 0);
        book.addSheet(u"Лист3"_s, 0);
        book.addSheet(u"Лист4"_s, 0);
        QCOMPARE(book.sheet(0).name, u"Лист4"_s);
        // Each later sheet was inserted at position 0 and pushed the first one back, to index 3.
        // The lookup also ignores letter case.
        QCOMPARE(book.sheetIndex(u"лист1"), 3);
        setPrintArea(book, 0, a1(u"A1:U17"));
        QCOMPARE(printArea(book, 0), std::optional(a1(u"A1:U17")));
        setPrintArea(book, 0, a1(u"A1:U18"));
        // Setting the area again replaces the defined name and reuses the sheet reference, so
        // there is still one of each.
        QCOMPARE(book.names.size(), size_t(1));
        QCOMPARE(book.names[0].name, u"Print_Area"_s);
        QCOMPARE(book.externSheets.size(), size_t(1));
        // Moving the workbook keeps its sheets working with their formats.
        Workbook moved = std::move(book);
        // A sheet reaches the shared formats without being handed the workbook, so its link must
        // follow the move. A link left on the old object would fail here.
        setNumberFormat(*moved.sheet(u"Лист1"), a1(u"A1"), u"0"_s);
        QCOMPARE(moved.sheet(u"Лист1")->format(0, 0).numberFormat, u"0"_s);
    }
};

QTEST_GUILESS_MAIN(TestWorkbookModel)
#include "tst_WorkbookModel.moc"
