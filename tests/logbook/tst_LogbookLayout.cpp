// A new logbook read back by readers we did not write: xlrd cell by cell, LibreOffice as a whole.
#include "base/MainWindowControl.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "logbook/EnsureLogbook.h"
#include "logbook/LogbookLayout.h"
#include "support/IndependentReaders.h"
#include "workbook/biff/XlsReader.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

// The header block as the paper logbook has it: area, caption, wrapped, rotation.
struct Area {
    // Either a range such as "A1:A6", which must be merged, or a single cell such as "G6", which
    // must not be.
    QString range;
    // Expected in the area's top left cell and compared exactly, including the spaces.
    QString caption;
    // Expected on each cell of the area, not just on the one holding the caption.
    bool wrap;
    // In degrees, as xlrd reports it: 90 is text reading upwards, 0 is level text.
    int rotation;
};

// The two spaces between the abbreviations belong to the expected text.
const QString kUnits = u"ч.  м."_s;

// The areas must cover A1:U6 completely and without overlap; everySheet_header() checks both.
// There are 27 of them, four being the single cells G6 to J6, which leaves the 23 merges that
// later tests count on.
const QList<Area> kHeader = {
    {u"A1:A6"_s, u"Число месяца"_s, true, 90},
    {u"B1:B6"_s, u"Тип самолёта"_s, true, 90},
    {u"C1:C6"_s, u"Время суток"_s, true, 90},
    {u"D1:D6"_s, u"С какого сидения выполнен полёт"_s, true, 90},
    {u"E1:E6"_s, u"Номер упражнения и краткое содержание задания"_s, true, 0},
    {u"F1:F6"_s, u"Количество полётов"_s, true, 90},
    {u"G1:J1"_s, u"Налёт"_s, false, 0},
    {u"G2:G5"_s, u"общий"_s, false, 90},
    {u"H2:H5"_s, u"в закрытой кабине"_s, true, 90},
    {u"I2:J2"_s, u"в СМУ"_s, false, 0},
    {u"I3:I5"_s, u"всего"_s, false, 90},
    {u"J3:J5"_s, u"в облаках"_s, false, 90},
    {u"G6"_s, kUnits, false, 0},
    {u"H6"_s, kUnits, false, 0},
    {u"I6"_s, kUnits, false, 0},
    {u"J6"_s, kUnits, false, 0},
    {u"K1:K6"_s, u"Высота полёта, км (макс./мин.)"_s, true, 90},
    {u"L1:N6"_s, u"Метеорологические условия в период полёта"_s, true, 90},
    {u"O1:O6"_s, u"Взлётов при взлётном минимуме погоды"_s, true, 90},
    {u"P1:S1"_s, u"Применение посадочных систем"_s, true, 0},
    // The last word begins with a Latin "c".
    {u"P2:P6"_s, u"Наименование системы и способ упр. "_s + QChar(0x63) + u"амолётом"_s, true, 90},
    {u"Q2:S2"_s, u"количество"_s, false, 0},
    {u"Q3:Q6"_s, u"заходов"_s, false, 90},
    {u"R3:R6"_s, u"посадок"_s, false, 90},
    {u"S3:S6"_s, u"в т.ч.при уст. миним. погоды"_s, true, 90},
    {u"T1:T6"_s, u"Оценка боевого применения"_s, true, 90},
    {u"U1:U6"_s, u"Оценка за полёт"_s, true, 90},
};

// COLINFO widths of A-U: 2.29 characters are 21 px at a 7 px digit, stored as 256 * 21 / 7 = 768.
const QList<int> kWidthUnits = {768, 1609, 731,  987, 5888, 987, 1243, 1243, 1243, 1243, 1426,
                                695, 1317, 1061, 805, 1719, 695, 805,  987,  951,  805};

// Number format and horizontal alignment (1 left, 2 centre, 3 right) of the record columns A-U.
const QList<QPair<QString, int>> kRecordColumns = {
    {u"dd"_s, 3},     {u"@"_s, 1},      {u"General"_s, 2}, {u"@"_s, 2},      {u"@"_s, 1},   {u"0"_s, 3},
    {u"[h]:mm"_s, 3}, {u"[h]:mm"_s, 3}, {u"[h]:mm"_s, 3},  {u"[h]:mm"_s, 3}, {u"0.0"_s, 3}, {u"0"_s, 2},
    {u"0"_s, 2},      {u"0.0"_s, 2},    {u"0"_s, 2},       {u"@"_s, 1},      {u"0"_s, 2},   {u"0"_s, 2},
    {u"0"_s, 2},      {u"0"_s, 2},      {u"0"_s, 2},
};

// Line styles and alignments are the numbers the XLS format stores, which xlrd passes on
// unchanged.
constexpr int kThick = 5;
constexpr int kMedium = 2;
// The colour index of an automatic border line. Fonts have another number for automatic, 0x7FFF,
// which checkLogbookFont() uses.
constexpr int kAutomatic = 64;
// Horizontal and vertical alignment are numbered separately, so 2 means centre in the one and
// bottom in the other.
constexpr int kHCentre = 2, kVTop = 0, kVCentre = 1, kVBottom = 2;

// Takes a 0-based column and works for A to Z only, which is enough for a logbook that ends at
// column V.
QString col(int c) {
    return QChar(u'A' + c);
}
// Mixes two bases on purpose of its callers: the column is 0-based, the row is the 1-based number
// seen on screen. ref(12, 7) is "M7".
QString ref(int c, int row) {
    return col(c) + QString::number(row);
}

// Both corners are inclusive, with columns 0-based and rows 1-based, the same convention as ref().
struct Box {
    int c1, r1, c2, r2;
};
// "L1:N6" becomes {11, 1, 13, 6}. A single cell has no colon, so the first and last part are the
// same string and both corners coincide: "G6" becomes {6, 6, 6, 6}.
Box box(const QString& range) {
    const QStringList parts = range.split(u':');
    // Reads one letter and then the row number, so column names of two letters are outside its
    // range.
    const auto corner = [](const QString& a) {
        return QPair<int, int>(a.at(0).unicode() - u'A', a.mid(1).toInt());
    };
    const auto a = corner(parts.first());
    const auto b = corner(parts.last());
    return {a.first, a.second, b.first, b.second};
}

// Builds the expected value in the same form line() returns, so the two can be compared directly
// and a failure prints both numbers.
QList<int> pair(int style, int colour) {
    return {style, colour};
}
// An edge missing from the style reads as 0, 0, the same as an edge that is not drawn. Tests that
// expect no line therefore also check that the cell exists, or check its font, where that
// difference matters.
QList<int> line(const QJsonObject& style, const QString& edge) {
    const QJsonArray a = style[u"borders"_s].toObject()[edge].toArray();
    return {a.at(0).toInt(), a.at(1).toInt()};
}

// xlrd's view of one XF, in the shape the checks below read.
QJsonObject styleOf(const QJsonArray& xfs, const QJsonValue& xfIndex) {
    // Columns and rows may come without a format of their own. They get an empty object, which
    // normalise() relies on to tell a plain row from a formatted one.
    if (!xfIndex.isDouble()) return {};
    const QJsonObject xf = xfs.at(xfIndex.toInt()).toObject();
    const QJsonObject f = xf[u"font"_s].toObject();
    const QJsonObject a = xf[u"alignment"_s].toObject();
    const QJsonObject b = xf[u"borders"_s].toObject();
    // Reduces an edge to [line style, colour index], the order in which line() reads it back.
    const auto edge = [&](const QString& name) {
        const QJsonObject e = b[name].toObject();
        return QJsonArray{e[u"line_style"_s].toInt(), e[u"colour_index"_s].toInt()};
    };
    // The XF index is left out, so two cells with equal formatting compare equal even when they
    // use different XF records. Fill and protection are not carried over, so no check based on
    // this object covers them.
    return {
        {u"format"_s, xf[u"number_format"_s]},
        {u"font"_s, QJsonObject{{u"name"_s, f[u"name"_s]},
                                {u"height"_s, f[u"height"_s]},
                                {u"weight"_s, f[u"weight"_s]},
                                {u"italic"_s, f[u"italic"_s]},
                                {u"underline"_s, f[u"underline_type"_s]},
                                {u"colour"_s, f[u"colour_index"_s]},
                                {u"struck_out"_s, f[u"struck_out"_s]},
                                {u"escapement"_s, f[u"escapement"_s]},
                                {u"outline"_s, f[u"outline"_s]},
                                {u"shadow"_s, f[u"shadow"_s]}}},
        {u"halign"_s, a[u"hor_align"_s]},
        {u"valign"_s, a[u"vert_align"_s]},
        {u"rotation"_s, a[u"rotation"_s]},
        {u"wrap"_s, a[u"text_wrapped"_s]},
        {u"indent"_s, a[u"indent_level"_s]},
        {u"shrink"_s, a[u"shrink_to_fit"_s]},
        {u"borders"_s, QJsonObject{{u"left"_s, edge(u"left"_s)},
                                   {u"right"_s, edge(u"right"_s)},
                                   {u"top"_s, edge(u"top"_s)},
                                   {u"bottom"_s, edge(u"bottom"_s)}}},
        {u"diag_down"_s, b[u"diag"_s].toObject()[u"down"_s]},
        {u"diag_up"_s, b[u"diag"_s].toObject()[u"up"_s]},
    };
}

// Unlike ref(), takes the row first and counts both from 0, as the dump does: a1(6, 12) is "M7".
QString a1(int row0, int col0) {
    return QChar(u'A' + col0) + QString::number(row0 + 1);
}

// The dump of tests/tools/xlrd_dump.py with cells, columns and rows keyed by their A1 names and
// every XF resolved: {"sheet_names", "sheets": [{"name", "active", "selected", "visibility",
// "frozen", "frozen_rows", "frozen_cols", "selection", "merged": ["A1:A6"...], "columns": {"A":
// {"width", "style"}}, "rows": {"1": {"height", "custom_height", "style"}}, "cells": {"A1": {"type",
// "value", "style"}}}]}.
QJsonObject normalise(const QJsonObject& raw) {
    // The XF table belongs to the whole workbook, so the same array serves the cells, columns and
    // rows of each sheet.
    const QJsonArray xfs = raw[u"xfs"_s].toArray();
    QJsonArray sheets;
    QJsonArray names;
    for (const QJsonValue& sv : raw[u"sheets"_s].toArray()) {
        const QJsonObject s = sv.toObject();
        names.append(s[u"name"_s]);
        // Keyed by name rather than kept as lists, so the tests can look up "M7" or "U" directly,
        // and an entry the file lacks reads as empty.
        QJsonObject cells, columns, rows;
        for (const QJsonValue& c : s[u"cells"_s].toArray())
            cells.insert(a1(c[u"row"_s].toInt(), c[u"col"_s].toInt()),
                         QJsonObject{{u"type"_s, c[u"ctype"_s]},
                                     {u"value"_s, c[u"value"_s]},
                                     {u"style"_s, styleOf(xfs, c[u"xf"_s])}});
        for (const QJsonValue& c : s[u"columns"_s].toArray())
            columns.insert(QString(QChar(u'A' + c[u"col"_s].toInt())),
                           QJsonObject{{u"width"_s, c[u"width"_s]}, {u"style"_s, styleOf(xfs, c[u"xf"_s])}});
        for (const QJsonValue& r : s[u"rows"_s].toArray()) {
            // A row without a format gets a JSON null as its style instead of an empty object, and
            // otherSheets_nothingBelowHeader() tests for exactly that null.
            const QJsonObject style = styleOf(xfs, r[u"xf"_s]);
            rows.insert(QString::number(r[u"row"_s].toInt() + 1),
                        QJsonObject{{u"height"_s, r[u"height"_s]},
                                    {u"custom_height"_s, r[u"custom_height"_s]},
                                    {u"style"_s, style.isEmpty() ? QJsonValue() : QJsonValue(style)}});
        }
        QJsonArray merged;
        for (const QJsonValue& m : s[u"merged_cells"_s].toArray()) {
            // For example [0, 6, 0, 1] covers rows 0 to 5 of column 0 and becomes "A1:A6". Leaving
            // out the two subtractions would give "A1:B7".
            const QJsonArray q = m.toArray(); // half-open: first row, last row + 1, first col, last col + 1
            merged.append(a1(q.at(0).toInt(), q.at(2).toInt()) + u':' +
                          a1(q.at(1).toInt() - 1, q.at(3).toInt() - 1));
        }
        // A horizontal split lies below a number of rows and a vertical one to the right of a
        // number of columns, hence horz_split_pos becomes frozen_rows and vert_split_pos becomes
        // frozen_cols.
        const QJsonObject panes = s[u"panes"_s].toObject();
        const QJsonObject window = s[u"window"_s].toObject();
        sheets.append(QJsonObject{
            {u"name"_s, s[u"name"_s]},
            {u"visibility"_s, s[u"visibility"_s]},
            {u"active"_s, window[u"sheet_visible"_s]},
            {u"selected"_s, window[u"sheet_selected"_s]},
            {u"frozen"_s, panes[u"panes_are_frozen"_s]},
            {u"frozen_rows"_s, panes[u"horz_split_pos"_s]},
            {u"frozen_cols"_s, panes[u"vert_split_pos"_s]},
            {u"selection"_s, s[u"selection"_s]},
            {u"merged"_s, merged},
            {u"columns"_s, columns},
            {u"rows"_s, rows},
            {u"cells"_s, cells},
        });
    }
    // The names are kept in an array of their own because their order is the tab order, which is
    // itself under test.
    return {{u"sheet_names"_s, names}, {u"sheets"_s, sheets}};
}
} // namespace

// initTestCase() makes one logbook on disk and reads it into dump_; most tests only look things up
// in that dump, so they don't depend on each other's order. progressStepsFollowThePhases() formats
// a sheet in memory instead, and the checks of the active sheet and of the LibreOffice export go
// back to the file at path_.
class tst_LogbookLayout : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // The logbook written by initTestCase(); it lies in dir_ and is removed together with it.
    QString path_;
    // The normalised dump, filled once and only read afterwards.
    QJsonObject dump_;

    // A missing sheet gives an empty object, which then fails the caller's first check for
    // something that must be present.
    QJsonObject sheet(const QString& name) const {
        for (const QJsonValue& s : dump_[u"sheets"_s].toArray())
            if (s[u"name"_s].toString() == name) return s.toObject();
        return {};
    }
    // A cell that the file doesn't store comes back empty, so its type reads as "" and not as
    // "blank". The tests use this to tell a formatted empty cell from no cell at all.
    static QJsonObject cell(const QJsonObject& sheet, const QString& ref) {
        return sheet[u"cells"_s].toObject()[ref].toObject();
    }
    static QJsonObject style(const QJsonObject& sheet, const QString& ref) {
        return cell(sheet, ref)[u"style"_s].toObject();
    }
    // Returned as a set because the order in which merges are stored doesn't matter, only whether
    // a range is among them.
    static QSet<QString> merges(const QJsonObject& sheet) {
        QSet<QString> out;
        for (const QJsonValue& m : sheet[u"merged"_s].toArray())
            out.insert(m.toString());
        return out;
    }
    // A failed QVERIFY2 leaves only this helper, not the test that called it. The failure is still
    // recorded, and `where` names the cell, since the line number would be the same for each of
    // them.
    static void checkLogbookFont(const QJsonObject& style, const QString& where) {
        const QJsonObject font = style[u"font"_s].toObject();
        QVERIFY2(font[u"name"_s].toString() == u"Arial Cyr"_s, qPrintable(where));
        // Heights are in twentieths of a point, so 160 is 8 pt.
        QVERIFY2(font[u"height"_s].toInt() == 160, qPrintable(where));
        QVERIFY2(font[u"weight"_s].toInt() == 400, qPrintable(where)); // regular judged by weight
        QVERIFY2(!font[u"italic"_s].toBool() && !font[u"struck_out"_s].toBool(), qPrintable(where));
        QVERIFY2(font[u"underline"_s].toInt() == 0 && font[u"escapement"_s].toInt() == 0, qPrintable(where));
        QVERIFY2(!font[u"outline"_s].toBool() && !font[u"shadow"_s].toBool(), qPrintable(where));
        QVERIFY2(font[u"colour"_s].toInt() == 0x7FFF, qPrintable(where)); // automatic
    }

    // Shared by the _data functions: one data row per sheet, labelled with its name, so a failure
    // shows which sheet is wrong.
    static void sheetRows(const QStringList& names) {
        QTest::addColumn<QString>("name");
        for (const QString& n : names)
            QTest::newRow(qPrintable(n)) << n;
    }

private slots:
    void initTestCase() {
        // A skip in initTestCase() skips the whole class, including the tests that don't use xlrd.
        if (!test::xlrdAvailable()) QSKIP("python3-xlrd is not installed");
        QVERIFY(dir_.isValid());
        SharedState state;
        ScriptedDialogs dialogs;
        RecordingProgress progress;
        RecordingMainWindow mainWindow;
        // The folder is new and empty, so the logbook is created from nothing here and not merely
        // found and checked.
        const auto made = ensureLogbook(dir_.path(), state, dialogs, progress, mainWindow);
        QVERIFY2(made.ok(), qPrintable(made.error().text()));
        path_ = dir_.filePath(u"Skyledger.xls"_s);
        QString error;
        const QJsonObject raw = test::xlrdDump(path_, &error);
        QVERIFY2(!raw.isEmpty(), qPrintable(error));
        // xlrd supplies formats, merges and column widths only when it is told to load formatting.
        // Without this check a dump lacking them would show up as many misleading failures further
        // down.
        QVERIFY(raw[u"formatting_info"_s].toBool());
        dump_ = normalise(raw);
    }

    void sheetsInTabOrderWithLastActive() {
        // The variant conversion turns the JSON array into a string list, which can be compared
        // together with its order.
        const QStringList names = dump_[u"sheet_names"_s].toVariant().toStringList();
        QCOMPARE(names, (QStringList{u"Лист4"_s, u"Лист3"_s, u"Лист2"_s, u"Лист1"_s}));
        const QJsonArray sheets = dump_[u"sheets"_s].toArray();
        for (int i = 0; i < sheets.size(); ++i) {
            // Active and selected must both hold for the first tab only. Were several sheets
            // selected, a spreadsheet program would treat them as a group and apply the user's
            // typing to all of them.
            QCOMPARE(sheets.at(i)[u"active"_s].toBool(), i == 0);
            QCOMPARE(sheets.at(i)[u"selected"_s].toBool(), i == 0);
            // 0 means visible; hidden sheets have other values.
            QCOMPARE(sheets.at(i)[u"visibility"_s].toInt(), 0);
        }
        // The active sheet as the workbook window records it (xlrd does not read WINDOW1).
        const auto book = xls::loadWorkbook(path_);
        QVERIFY2(book.ok(), qPrintable(book.error().text()));
        // An index in tab order, so 0 is the leftmost sheet, Лист4.
        QCOMPARE(book->activeSheet, 0);
        QCOMPARE(book->sheet(0).name, u"Лист4"_s);
    }

    void everySheet_widthsAndHeights_data() { sheetRows({u"Лист1"_s, u"Лист2"_s, u"Лист3"_s, u"Лист4"_s}); }
    // Goes through the 21 columns A to U and then the first ten rows, checking set sizes as well
    // as the absence of a size where the default should apply.
    void everySheet_widthsAndHeights() {
        QFETCH(QString, name);
        const QJsonObject s = sheet(name);
        const QJsonObject columns = s[u"columns"_s].toObject();
        for (int c = 0; c < kWidthUnits.size(); ++c) {
            // Checked before the width, because a missing column would otherwise just read as
            // width 0 and not say what is wrong.
            QVERIFY2(columns.contains(col(c)), qPrintable(col(c)));
            QCOMPARE(columns[col(c)][u"width"_s].toInt(), kWidthUnits.at(c));
        }
        QVERIFY2(!columns.contains(u"V"_s), "column V keeps the default width");
        const QJsonObject rows = s[u"rows"_s].toObject();
        // Row numbers with heights in twips, twentieths of a point: 390 is 19.5 pt and 420 is 21
        // pt. Row 2 is not listed because it keeps the default height.
        const QList<QPair<int, int>> heights = {{1, 390}, {3, 420}, {4, 390}, {5, 390}};
        for (const auto& [row, twips] : heights) {
            QCOMPARE(rows[QString::number(row)][u"height"_s].toInt(), twips);
            QVERIFY(rows[QString::number(row)][u"custom_height"_s].toBool());
        }
        // A row that the dump doesn't mention reads as false here, so both a row without a record
        // and one without a set height pass.
        for (int row : {2, 6, 7, 8, 9, 10})
            QVERIFY2(!rows[QString::number(row)][u"custom_height"_s].toBool(),
                     qPrintable(QString::number(row)));
    }

    void everySheet_header_data() { sheetRows({u"Лист1"_s, u"Лист2"_s, u"Лист3"_s, u"Лист4"_s}); }
    // Walks each area cell by cell and collects the addresses in `covered`. An address met twice
    // fails at once, and the total at the end shows that none was left out.
    void everySheet_header() {
        QFETCH(QString, name);
        const QJsonObject s = sheet(name);
        const QSet<QString> merged = merges(s);
        QSet<QString> covered;
        for (const Area& area : kHeader) {
            const Box b = box(area.range);
            const bool single = b.c1 == b.c2 && b.r1 == b.r2;
            // The two sides must differ: a larger area has to be merged (true against false) and a
            // single cell must not be (false against true). So "A1:A6" is required among the
            // merges and "G6" is refused.
            QVERIFY2(merged.contains(area.range) != single, qPrintable(area.range));
            QCOMPARE(cell(s, ref(b.c1, b.r1))[u"type"_s].toString(), u"text"_s);
            QCOMPARE(cell(s, ref(b.c1, b.r1))[u"value"_s].toString(), area.caption);
            for (int r = b.r1; r <= b.r2; ++r) {
                for (int c = b.c1; c <= b.c2; ++c) {
                    const QString at = ref(c, r);
                    QVERIFY2(!covered.contains(at), qPrintable(at));
                    covered.insert(at);
                    // The rest of a merged area must be stored as blank cells, since each one
                    // carries its own format and an outer edge is drawn from the cells along it.
                    if (at != ref(b.c1, b.r1)) QCOMPARE(cell(s, at)[u"type"_s].toString(), u"blank"_s);
                    const QJsonObject st = style(s, at);
                    checkLogbookFont(st, at);
                    QCOMPARE(st[u"halign"_s].toInt(), kHCentre);
                    // Column 4 is E, the wide one for the exercise text; it alone is centred
                    // vertically, the others sit at the bottom.
                    QCOMPARE(st[u"valign"_s].toInt(), c == 4 ? kVCentre : kVBottom);
                    QCOMPARE(st[u"wrap"_s].toBool(), area.wrap);
                    QCOMPARE(st[u"rotation"_s].toInt(), area.rotation);
                    QCOMPARE(st[u"indent"_s].toInt(), 0);
                    QVERIFY(!st[u"shrink"_s].toBool());
                    // Only the header's lower edge and column U's right edge are drawn.
                    QCOMPARE(line(st, u"bottom"_s), r == 6 ? pair(kThick, kAutomatic) : pair(0, 0));
                    QCOMPARE(line(st, u"right"_s), c == 20 ? pair(kThick, kAutomatic) : pair(0, 0));
                    QCOMPARE(line(st, u"left"_s), pair(0, 0));
                    QCOMPARE(line(st, u"top"_s), pair(0, 0));
                    QVERIFY(!st[u"diag_down"_s].toBool() && !st[u"diag_up"_s].toBool());
                }
            }
        }
        // 126 cells. As no address was accepted twice, reaching this number means the areas fill
        // the header exactly.
        QCOMPARE(covered.size(), 21 * 6); // every cell of A1:U6 belongs to one area
        for (int r = 1; r <= 6; ++r)      // column V has no header
            QVERIFY(cell(s, ref(21, r)).isEmpty() || cell(s, ref(21, r))[u"type"_s].toString() == u"blank"_s);
    }

    void everySheet_panesAndColumnU_data() { sheetRows({u"Лист1"_s, u"Лист2"_s, u"Лист3"_s, u"Лист4"_s}); }
    // The view settings live in the sheet, not in the cells, so they are checked on each of the
    // four sheets.
    void everySheet_panesAndColumnU() {
        QFETCH(QString, name);
        const QJsonObject s = sheet(name);
        QVERIFY(s[u"frozen"_s].toBool());
        // Six rows are the header. Twelve columns are A to L, which makes M7 the first cell that
        // scrolls both ways.
        QCOMPARE(s[u"frozen_rows"_s].toInt(), 6);
        QCOMPARE(s[u"frozen_cols"_s].toInt(), 12);
        // The edge of column U is the column's own format, so rows never written show it too.
        const QJsonObject u = s[u"columns"_s].toObject()[u"U"_s][u"style"_s].toObject();
        QCOMPARE(line(u, u"right"_s), pair(kThick, kAutomatic));
        QCOMPARE(line(u, u"bottom"_s), pair(0, 0));
        // Three samples, among them T right beside U, to show that the thick edge hasn't spread to
        // other columns.
        for (const QString& other : {u"A"_s, u"M"_s, u"T"_s}) {
            const QJsonObject st = s[u"columns"_s].toObject()[other][u"style"_s].toObject();
            QCOMPARE(line(st, u"right"_s), pair(0, 0));
        }

        // Rows 1-7 selected with M7 active, in the bottom-right pane where M7 lies.
        const QJsonArray selection = s[u"selection"_s].toArray();
        QVERIFY(!selection.isEmpty());
        // Guards against a loop that checks nothing: without an entry for pane 0 the test has to
        // fail.
        bool found = false;
        for (const QJsonValue& sel : selection) {
            // A frozen sheet may store a selection for each pane. Pane 0 is the bottom right one;
            // the others are not examined.
            if (sel[u"pane"_s].toInt() != 0) continue;
            found = true;
            // 0-based, so row 6 and column 12 are M7.
            QCOMPARE(sel[u"active_row"_s].toInt(), 6);
            QCOMPARE(sel[u"active_col"_s].toInt(), 12);
            // Here the last row and column are included, unlike in the merge lists: rows 0 to 6
            // and columns 0 to 255, the full width of an XLS sheet.
            QCOMPARE(sel[u"ranges"_s].toArray(), (QJsonArray{QJsonArray{0, 6, 0, 255}}));
        }
        QVERIFY(found);
    }

    void otherSheets_nothingBelowHeader_data() { sheetRows({u"Лист2"_s, u"Лист3"_s, u"Лист4"_s}); }
    void otherSheets_nothingBelowHeader() {
        QFETCH(QString, name);
        const QJsonObject s = sheet(name);
        // The 27 areas of kHeader less the four single cells G6 to J6.
        QCOMPARE(merges(s).size(), 23); // the header's areas only
        const QJsonObject cells = s[u"cells"_s].toObject();
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            // Drops the one column letter, so "U12" gives 12.
            const int row = it.key().mid(1).toInt();
            if (row <= 6) continue;
            // Below the header only column U may have cells, carrying nothing but its edge.
            QVERIFY2(it.key().startsWith(u'U'), qPrintable(it.key()));
            QCOMPARE(it.value()[u"type"_s].toString(), u"blank"_s);
        }
        const QJsonObject rows = s[u"rows"_s].toObject();
        // A null style means the row has no format of its own; a row below the header that had one
        // would show formatting where nothing was recorded.
        for (auto it = rows.begin(); it != rows.end(); ++it)
            if (it.key().toInt() > 6) QVERIFY2(it.value()[u"style"_s].isNull(), qPrintable(it.key()));
    }

    // A record takes two rows, so the blocks start at rows 7 and 9. The test checks each block
    // against kRecordColumns, then column M and column V, which differ from the rest, and last
    // that the blocks match and nothing else lies below them.
    void flightSheet_recordBlocks() {
        const QJsonObject s = sheet(u"Лист1"_s);
        const QSet<QString> merged = merges(s);
        for (int first : {7, 9}) {
            const int second = first + 1;
            for (int c = 0; c <= 20; ++c) {
                const QString top = ref(c, first), bottom = ref(c, second);
                const QString area = top + u':' + bottom;
                // Each column joins its two rows into one cell, except column 12, M, which keeps
                // an upper and a lower value.
                QCOMPARE(merged.contains(area), c != 12);
                // Both halves are checked, since the lower cell of a merge keeps a format of its
                // own as well.
                for (const QString& at : {top, bottom}) {
                    QCOMPARE(cell(s, at)[u"type"_s].toString(), u"blank"_s);
                    const QJsonObject st = style(s, at);
                    checkLogbookFont(st, at);
                    QCOMPARE(st[u"format"_s].toString(), kRecordColumns.at(c).first);
                    QCOMPARE(st[u"halign"_s].toInt(), kRecordColumns.at(c).second);
                    QVERIFY(!st[u"wrap"_s].toBool());
                    QCOMPARE(st[u"rotation"_s].toInt(), 0);
                    QCOMPARE(line(st, u"right"_s), c == 20 ? pair(kThick, kAutomatic) : pair(0, 0));
                    QCOMPARE(line(st, u"left"_s), pair(0, 0));
                    // M has its own alignment and its middle line, which are checked after the
                    // loop.
                    if (c != 12) {
                        QCOMPARE(st[u"valign"_s].toInt(), kVCentre);
                        QCOMPARE(line(st, u"top"_s), pair(0, 0));
                        QCOMPARE(line(st, u"bottom"_s), pair(0, 0));
                    }
                }
            }
            // M: upper boundary at the bottom, lower at the top, a medium line between them.
            const QJsonObject mTop = style(s, ref(12, first)), mBottom = style(s, ref(12, second));
            QCOMPARE(mTop[u"valign"_s].toInt(), kVBottom);
            QCOMPARE(mBottom[u"valign"_s].toInt(), kVTop);
            // The line between the two halves is stored on both cells, as bottom edge of the one
            // and top edge of the other, and both must agree.
            QCOMPARE(line(mTop, u"bottom"_s), pair(kMedium, kAutomatic));
            QCOMPARE(line(mBottom, u"top"_s), pair(kMedium, kAutomatic));
            QCOMPARE(line(mTop, u"top"_s), pair(0, 0));
            QCOMPARE(line(mBottom, u"bottom"_s), pair(0, 0));
        }
        // Column V: merged in the first block only, centred at the bottom.
        QVERIFY(merged.contains(u"V7:V8"_s));
        // Looks through all merges, so a range that merely ends at V10 is caught as well as one
        // starting at V9.
        for (const QString& m : merged)
            QVERIFY2(!m.startsWith(u"V9"_s) && !m.contains(u"V10"_s), qPrintable(m));
        const QJsonObject v7 = style(s, u"V7"_s);
        QCOMPARE(v7[u"format"_s].toString(), u"General"_s);
        QCOMPARE(v7[u"halign"_s].toInt(), kHCentre);
        QCOMPARE(v7[u"valign"_s].toInt(), kVBottom);
        // 23 in the header, 20 columns in each of two blocks (A to U without M) and V7:V8, 64 in
        // total. An exact count also rules out merges that no other check looks for.
        QCOMPARE(merged.size(), 23 + 2 * 20 + 1);

        // The second block is the first one copied, cell for cell.
        for (int c = 0; c <= 20; ++c)
            for (int dr : {0, 1}) {
                // dr pairs upper with upper and lower with lower: row 7 with 9, and row 8 with 10.
                QJsonObject a = style(s, ref(c, 7 + dr)), b = style(s, ref(c, 9 + dr));
                a.remove(u"xf"_s);
                b.remove(u"xf"_s);
                QVERIFY2(a == b, qPrintable(ref(c, 9 + dr)));
            }

        // Nothing but blanks below the header, and nothing below row 10 but column U's cells.
        const QJsonObject cells = s[u"cells"_s].toObject();
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            const int row = it.key().mid(1).toInt();
            if (row <= 6) continue;
            QCOMPARE(it.value()[u"type"_s].toString(), u"blank"_s);
            // Column U may go on below the blocks because its right edge runs down the whole
            // sheet.
            if (row > 10) QVERIFY2(it.key().startsWith(u'U'), qPrintable(it.key()));
        }
    }

    // The progress counter moves 12 times for the header, then (Лист1 only) 11 times while the
    // first record block is formatted and once after it has been copied; it is never reset.
    void progressStepsFollowThePhases_data() {
        // `steps` is the number of counter moves expected in all: 24 is 12 + 11 + 1 for Лист1,
        // while Лист3 has the header's 12 only.
        QTest::addColumn<int>("sheetNumber");
        QTest::addColumn<int>("steps");
        QTest::newRow("Лист1") << 1 << 24;
        QTest::newRow("Лист3") << 3 << 12;
    }
    // Formats a sheet in memory and takes a snapshot of its merges at each value shown, which ties
    // the counter to the work done by that moment and not just to the right total.
    void progressStepsFollowThePhases() {
        QFETCH(int, sheetNumber);
        QFETCH(int, steps);
        xls::Workbook book;
        xls::Worksheet& sheet = book.addSheet(u"Лист"_s + QString::number(sheetNumber));
        // What the sheet looks like each time a value is shown: is A7 merged, is A9 merged.
        struct Watch : Progress {
            // Has to be set before formatting starts, because setValue() reads through it without
            // a check.
            const xls::Worksheet* sheet = nullptr;
            QList<int> values;
            // Grows together with `values`, so the same index in both lists means the same step.
            QList<QPair<bool, bool>> seen;
            void setStatus(const QString&) override {}
            void setVisible(bool) override {}
            void setRange(int, int) override {}
            void setValue(int value) override {
                values << value;
                seen << qMakePair(sheet->merges.areaAt(6, 0).has_value(),
                                  sheet->merges.areaAt(8, 0).has_value());
            }
        } watch;
        watch.sheet = &sheet;
        // Starts at 40 rather than 0 so that a reset of the counter would show: the first value
        // must be 41, carrying on from what the caller had.
        Int16 step(40);
        formatLogbookSheet(sheet, sheetNumber, step, watch);
        QCOMPARE(step.value(), 40 + steps);
        // One value shown for each step, none left out and none repeated.
        QCOMPARE(watch.values.size(), steps);
        for (int i = 0; i < steps; ++i)
            QCOMPARE(watch.values.at(i), 41 + i);
        // Index 11 is the twelfth step.
        QCOMPARE(watch.seen.at(11), qMakePair(false, false)); // the header's last step: no record block yet
        if (sheetNumber == 1) {
            // Index 22 is step 23, the header's 12 plus the block's 11: A7 is merged by then, A9
            // is not.
            QCOMPARE(watch.seen.at(22),
                     qMakePair(true, false)); // the record block's last step: not copied yet
            // The last step is shown only after the copy, when the second block's merge at A9
            // exists too.
            QCOMPARE(watch.seen.at(23), qMakePair(true, true));
        }
    }

    void libreOfficeRendersIt() {
        if (!test::libreOfficeAvailable()) QSKIP("LibreOffice is not installed");
        QTemporaryDir out;
        QString pdf, error;
        QVERIFY2(test::libreOfficeConvert(path_, u"pdf"_s, out.path(), &pdf, &error), qPrintable(error));
        // Only shows that LibreOffice opened the file and produced more than a nearly empty PDF;
        // the layout itself is checked through the dump.
        QVERIFY(QFileInfo(pdf).size() > 1000);
        // The variable holds the path to copy the PDF to, for looking at it by eye, since `out` is
        // deleted when the test ends. QFile::copy() doesn't overwrite, so a file already at that
        // path stays as it is.
        if (qEnvironmentVariableIsSet("SKYLEDGER_KEEP_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("SKYLEDGER_KEEP_PDF"));
    }
};

QTEST_GUILESS_MAIN(tst_LogbookLayout)
#include "tst_LogbookLayout.moc"
