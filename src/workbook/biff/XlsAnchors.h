#pragma once

#include <QtGlobal>

#include <optional>

// Where a passed-through record goes when a workbook is written again (RawRecord::anchor). The reader
// notes, for each record it does not interpret, the last place in the writer's fixed record order that
// it had passed; the writer puts the record back right after that place, so records keep their order
// relative to each other and to the records that are regenerated.
namespace skyledger::xls::anchor {

// Places in the globals substream.
namespace globals {
inline constexpr quint32 AfterBof = 0;
inline constexpr quint32 AfterWindow1 = 1;
inline constexpr quint32 AfterDateMode = 2;
inline constexpr quint32 AfterFonts = 3;
inline constexpr quint32 AfterFormats = 4;
inline constexpr quint32 AfterXfs = 5; // STYLE records are passed through here
inline constexpr quint32 AfterPalette = 6;
inline constexpr quint32 AfterSheets = 7; // SUPBOOK, EXTERNNAME
inline constexpr quint32 AfterExternSheet = 8;
inline constexpr quint32 AfterNames = 9; // MSODRAWINGGROUP
inline constexpr quint32 AfterSst = 10;
inline constexpr quint32 Count = 11;
} // namespace globals

// Places in a worksheet substream.
namespace sheet {
inline constexpr quint32 AfterBof = 0;
inline constexpr quint32 AfterDefaultRowHeight = 1;
inline constexpr quint32 AfterDefColWidth = 2;
inline constexpr quint32 AfterColumns = 3;
inline constexpr quint32 AfterDimensions = 4;
inline constexpr quint32 AfterCells = 5; // drawings, comments
inline constexpr quint32 AfterWindow2 = 6;
inline constexpr quint32 AfterPane = 7;
inline constexpr quint32 AfterSelection = 8;
inline constexpr quint32 AfterMerges = 9;
inline constexpr quint32 AfterConditionalFormats = 10;
inline constexpr quint32 Count = 11;
} // namespace sheet

// A substream the model does not interpret at all (chart sheet, macro sheet, VB module): every record
// from its BOF to its EOF, written back as it was.
inline constexpr quint32 WholeSubstream = 0xFFFFFFFE;

// Another stream or storage of the compound file (document properties, a VBA project, ...), kept in
// the workbook's records so that a rewrite keeps it (see XlsOtherStreams.h for the layout).
inline constexpr quint32 OtherStream = 0xFFFFFFFD;

// Records that belong to one formula cell and follow its FORMULA record: ARRAY, TABLE, a SHRFMLA whose
// formulas were kept shared, and (as type FORMULA) the extra data after a formula's tokens.
inline constexpr quint32 CellFlag = 0x80000000;
inline constexpr quint32 atCell(int row, int col) {
    return CellFlag | (quint32(row) << 8) | quint32(col);
}
inline std::optional<std::pair<int, int>> cellOf(quint32 value) {
    if (value == WholeSubstream || value == OtherStream || !(value & CellFlag)) return std::nullopt;
    return std::pair<int, int>{int((value >> 8) & 0xFFFF), int(value & 0xFF)};
}

} // namespace skyledger::xls::anchor
