/*
 * Prints the non-empty cells of one sheet, from the logbook or from a file given with --file. The
 * source decides the reader: the logbook must load whole, while another file is salvaged as far as
 * possible. Both readers return a SalvagedWorkbook, so the code after them is shared. The area is
 * typed or measured, then cut to the rows and cells that are stored, and each cell is printed at
 * once or collected for JSON.
 */
#include "cli/CliCommands.h"

#include "base/AppInfo.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/edit/CellEditing.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace skyledger::cli {

namespace {

using namespace skyledger::xls;

// Works on the evaluated value, so a formula comes out as the type of its result; an empty value
// becomes null.
QJsonValue jsonValue(const CellValue& value) {
    switch (value.kind) {
    case ValueKind::Number:
        return value.number;
    case ValueKind::Text:
        return value.text;
    case ValueKind::Boolean:
        return value.boolean();
    case ValueKind::Error:
        return errorText(value.error());
    case ValueKind::Empty:
        break;
    }
    return QJsonValue();
}

// Works on the cell itself, unlike jsonValue: a formula whose result is 5 has the kind `formula`
// beside the value 5.
QString kindName(const Cell& cell) {
    switch (cell.kind) {
    case CellKind::Number:
        return u"number"_s;
    case CellKind::Text:
        return u"text"_s;
    case CellKind::Boolean:
        return u"boolean"_s;
    case CellKind::Error:
        return u"error"_s;
    case CellKind::Formula:
        return u"formula"_s;
    case CellKind::Empty:
        break;
    }
    return {};
}

// The block of cells that hold anything, when no range is given.
CellRange usedRange(const Worksheet& sheet) {
    // A last row of -1 means that nothing has been found yet. If it stays so, the loops of runDump
    // do not run even once, and an empty sheet gives an empty dump.
    CellRange range(0, 0, -1, -1);
    for (int r = 0; r < sheet.rowCount(); ++r) {
        const std::vector<Cell>& cells = sheet.rowCells(r);
        for (int c = 0; c < int(cells.size()); ++c) {
            if (!cells[size_t(c)].exists() || cells[size_t(c)].isEmpty()) continue;
            if (range.lastRow < 0) {
                // The first filled cell replaces the starting range; merging with it instead would
                // keep column 0 in each result. Rows are visited downwards, so the first row is
                // final from here on. With C2 and B4 filled, the range starts as C2 and ends as
                // B2:C4.
                range = CellRange(r, c);
                continue;
            }
            range.lastRow = r;
            range.firstCol = std::min(range.firstCol, c);
            range.lastCol = std::max(range.lastCol, c);
        }
    }
    return range;
}

// Wraps an all-or-nothing load in the type that salvaging returns, with an empty list of problems,
// so a logbook that loads is never reported as damaged.
Result<SalvagedWorkbook> strictly(const QString& path) {
    Result<Workbook> book = loadWorkbook(path);
    if (!book) return book.error();
    return SalvagedWorkbook{std::move(book.value()), {}};
}

// The non-empty cells of a sheet as the viewer shows them.
int runDump(CliContext& ctx, const CommandLine& line) {
    const bool anyFile = line.isSet(u"file"_s);
    const QString path = anyFile ? line.value(u"file"_s) : QDir(ctx.programDir).filePath(logbookFileName());
    const QStringList words = line.arguments();
    std::optional<CellRange> range;
    if (words.size() == 2) {
        // Read before the book is opened, so a mistyped range is refused as a wrong argument
        // whatever the state of the file.
        range = parseRangeA1(words[1]);
        if (!range)
            return line.refuseArguments(ctx, u"Диапазон «%1» не читается (пример: A1:U17)."_s.arg(words[1]));
    }

    // Any file (--file) is shown as far as it can be read, and said to be incomplete when damaged; the
    // logbook itself is read as every other command reads it.
    const Result<SalvagedWorkbook> salvaged = anyFile ? salvageWorkbook(path) : strictly(path);
    if (!salvaged) {
        ctx.err << salvaged.error().text() << Qt::endl;
        return ExitRefused;
    }
    // Points into `salvaged`, which therefore has to stay alive until the last cell is printed.
    const Workbook* book = &salvaged->book;
    const QStringList& problems = salvaged->problems;
    // Damage does not stop the dump. The notes go to the error stream, which keeps the output
    // stream to cells or JSON alone.
    if (!problems.isEmpty()) {
        ctx.err
            << u"Книга «%1» повреждена; показано только то, что удалось прочитать, и оно может быть неполным:"_s
                   .arg(QDir::toNativeSeparators(path))
            << Qt::endl;
        for (const QString& problem : problems)
            ctx.err << u"  — "_s << problem << Qt::endl;
    }
    const Worksheet* sheet = book->sheet(words[0]);
    if (!sheet) {
        ctx.err << u"В книге «%1» нет листа «%2»."_s.arg(QDir::toNativeSeparators(path), words[0])
                << Qt::endl;
        return ExitRefused;
    }
    const CellRange area = range ? *range : usedRange(*sheet);

    QJsonArray cells;
    // A typed range may reach past the stored rows, and rowCells() must not be asked for those:
    // A1:U17 on a sheet of 10 rows ends at index 9, not 16.
    const int lastRow = std::min(area.lastRow, sheet->rowCount() - 1);
    for (int r = std::max(0, area.firstRow); r <= lastRow; ++r) {
        const std::vector<Cell>& row = sheet->rowCells(r);
        // Rows differ in length, so the column limit is worked out for each. A row of 5 cells
        // stops at index 4; an empty one gives -1 and is skipped. The size is made an int before 1
        // is taken off, since an unsigned 0 would wrap around.
        const int lastCol = std::min<int>(area.lastCol, int(row.size()) - 1);
        for (int c = std::max(0, area.firstCol); c <= lastCol; ++c) {
            const Cell& cell = row[size_t(c)];
            if (!cell.exists() || cell.isEmpty()) continue;
            const QString ref = cellAddress(r, c);
            const QString shown = displayText(*sheet, r, c);
            if (!ctx.json) {
                ctx.out << ref << u'\t' << shown << Qt::endl;
                continue;
            }
            QJsonObject entry{{u"ref"_s, ref},
                              {u"kind"_s, kindName(cell)},
                              {u"value"_s, jsonValue(sheet->value(r, c))},
                              {u"display"_s, shown},
                              {u"format"_s, sheet->format(r, c).numberFormat}};
            // The key is present for formula cells only; other cells leave it out instead of
            // holding null.
            if (cell.kind == CellKind::Formula) entry.insert(u"formula"_s, formulaText(*sheet, r, c));
            cells.append(entry);
        }
    }
    if (ctx.json)
        ctx.out << QString::fromUtf8(
                       QJsonDocument(QJsonObject{{u"sheet"_s, sheet->name}, {u"cells"_s, cells}})
                           .toJson(QJsonDocument::Compact))
                << Qt::endl;
    // A salvaged book ends with ExitRefused although its cells were printed, so a script can tell
    // a partial dump from a full one.
    return problems.isEmpty() ? ExitOk : ExitRefused;
}

} // namespace

// The minimum of one word is what lets runDump use `words[0]` as the sheet name without a check.
Command dumpCommand() {
    return {.name = u"dump"_s,
            .synopsis = u"[--file ПУТЬ] ЛИСТ [ДИАПАЗОН]"_s,
            .summary = u"показать ячейки листа"_s,
            .options = {QCommandLineOption(u"file"_s, u"любая книга .xls вместо аэротетради"_s, u"ПУТЬ"_s)},
            .arguments = {{u"ЛИСТ"_s, u"имя листа (Лист1)"_s},
                          {u"ДИАПАЗОН"_s, u"ячейки, например A1:U17 (без него — все)"_s}},
            .minArguments = 1,
            .maxArguments = 2,
            .run = runDump};
}

} // namespace skyledger::cli
