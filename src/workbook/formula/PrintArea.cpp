/*
 * Stores a sheet's print area and repeated title rows as built-in defined names, each holding a
 * single Area3d token, and reads the print area back. The setters share setBuiltinArea, and
 * printArea decodes the same byte layout, so the two have to change together.
 */
#include "workbook/formula/PrintArea.h"

#include "workbook/formula/FormulaTokens.h"
#include "workbook/formula/TokenBytes.h"

#include <algorithm>

namespace skyledger::xls {

namespace {

// Sets a built-in name of a sheet to one 3-d area.
void setBuiltinArea(Workbook& book, int sheetIndex, quint8 builtin, const CellRange& area) {
    // One id byte and five 16-bit fields make 11 bytes. Both rows precede both columns, unlike the
    // argument order of CellRange.
    QByteArray tokens;
    tokens.append(static_cast<char>(ptg::Area3d));
    bytes::appendU16(tokens, static_cast<quint16>(book.externSheetIndex(sheetIndex)));
    bytes::appendU16(tokens, static_cast<quint16>(area.firstRow));
    bytes::appendU16(tokens, static_cast<quint16>(area.lastRow));
    bytes::appendU16(tokens, static_cast<quint16>(area.firstCol));
    bytes::appendU16(tokens, static_cast<quint16>(area.lastCol));
    for (DefinedName& n : book.names) {
        // A matching name has only its tokens replaced, so repeated calls do not pile up
        // duplicates.
        if (n.builtin == builtin && n.sheetIndex == sheetIndex) {
            n.tokens = tokens;
            return;
        }
    }
    DefinedName n;
    n.name = builtinNameText(builtin);
    n.builtin = builtin;
    n.sheetIndex = sheetIndex;
    n.tokens = tokens;
    n.options = 0x0020; // built-in
    book.names.push_back(std::move(n));
}

} // namespace

void setPrintArea(Workbook& book, int sheetIndex, const CellRange& area) {
    setBuiltinArea(book, sheetIndex, builtin_name::PrintArea, area);
}

void setPrintTitleRows(Workbook& book, int sheetIndex, int firstRow, int lastRow) {
    // Spanning all columns is what marks the area as whole rows.
    setBuiltinArea(book, sheetIndex, builtin_name::PrintTitles,
                   CellRange(firstRow, 0, lastRow, kMaxColumns - 1));
}

bool hasBuiltinName(const Workbook& book, int sheetIndex, quint8 builtin) {
    return std::any_of(book.names.begin(), book.names.end(), [&](const DefinedName& n) {
        return n.builtin == builtin && n.sheetIndex == sheetIndex;
    });
}

std::optional<CellRange> printArea(const Workbook& book, int sheetIndex) {
    for (const DefinedName& n : book.names) {
        if (n.builtin != builtin_name::PrintArea || n.sheetIndex != sheetIndex) continue;
        // Accepts a single area of any operand class; a union of areas is longer and gives
        // nullopt. The size test comes first so that empty tokens are not indexed.
        if (n.tokens.size() != 11 || ptg::base(static_cast<quint8>(n.tokens[0])) != ptg::Area3d)
            return std::nullopt;
        const QByteArray& t = n.tokens;
        // In BIFF8 the column number is in the low eight bits, with relative flags above them,
        // hence the mask.
        return CellRange(bytes::u16At(t, 3), bytes::u16At(t, 7) & 0xFF, bytes::u16At(t, 5),
                         bytes::u16At(t, 9) & 0xFF);
    }
    return std::nullopt;
}

} // namespace skyledger::xls
