/*
 * Gives names to the 16-bit record types, so that code walking the stream can compare a record's
 * type with a name, as nextWithContinues does with Continue. The values are part of the file
 * format and are listed in ascending order; changing one makes files read or written wrongly.
 */
#pragma once

#include <QtGlobal>

// Record numbers of the Excel 97 (BIFF8) workbook stream, named as the file format names them.
namespace skyledger::xls::rec {

inline constexpr quint16 Formula = 0x0006;
// Ends the substream that the matching Bof began; the globals and each sheet have a pair of their
// own.
inline constexpr quint16 Eof = 0x000A;
inline constexpr quint16 CalcCount = 0x000C;
inline constexpr quint16 CalcMode = 0x000D;
inline constexpr quint16 Precision = 0x000E;
inline constexpr quint16 RefMode = 0x000F;
inline constexpr quint16 Delta = 0x0010;
inline constexpr quint16 Iteration = 0x0011;
inline constexpr quint16 Protect = 0x0012;
inline constexpr quint16 Password = 0x0013;
inline constexpr quint16 Header = 0x0014;
inline constexpr quint16 Footer = 0x0015;
inline constexpr quint16 ExternSheet = 0x0017;
inline constexpr quint16 Name = 0x0018;
inline constexpr quint16 WindowProtect = 0x0019;
inline constexpr quint16 Selection = 0x001D;
inline constexpr quint16 DateMode = 0x0022;
inline constexpr quint16 LeftMargin = 0x0026;
inline constexpr quint16 RightMargin = 0x0027;
inline constexpr quint16 TopMargin = 0x0028;
inline constexpr quint16 BottomMargin = 0x0029;
inline constexpr quint16 PrintHeaders = 0x002A;
inline constexpr quint16 PrintGridlines = 0x002B;
// Its presence means the workbook is encrypted, so the record bodies after it cannot be read as
// plain fields.
inline constexpr quint16 FilePass = 0x002F;
inline constexpr quint16 Font = 0x0031;
// Carries on the body of the record before it when that body is too long for one record, so it has
// no meaning alone.
inline constexpr quint16 Continue = 0x003C;
inline constexpr quint16 Window1 = 0x003D;
inline constexpr quint16 Backup = 0x0040;
inline constexpr quint16 Pane = 0x0041;
inline constexpr quint16 CodePage = 0x0042;
inline constexpr quint16 DefColWidth = 0x0055;
inline constexpr quint16 WriteAccess = 0x005C;
inline constexpr quint16 SaveRecalc = 0x005F;
inline constexpr quint16 ColInfo = 0x007D;
inline constexpr quint16 Guts = 0x0080;
inline constexpr quint16 WsBool = 0x0081;
inline constexpr quint16 GridSet = 0x0082;
inline constexpr quint16 HCenter = 0x0083;
inline constexpr quint16 VCenter = 0x0084;
// Holds the stream offset of its sheet's Bof, so any change of length ahead of that sheet makes
// the offset stale.
inline constexpr quint16 BoundSheet = 0x0085;
inline constexpr quint16 Country = 0x008C;
inline constexpr quint16 HideObj = 0x008D;
inline constexpr quint16 Palette = 0x0092;
inline constexpr quint16 StandardWidth = 0x0099;
inline constexpr quint16 FnGroupCount = 0x009C;
inline constexpr quint16 Setup = 0x00A1;
// One record for several neighbouring cells of a row: columns 2 to 5 take a single MulRk with four
// values.
inline constexpr quint16 MulRk = 0x00BD;
inline constexpr quint16 MulBlank = 0x00BE;
inline constexpr quint16 Mms = 0x00C1;
inline constexpr quint16 RString = 0x00D6;
inline constexpr quint16 DbCell = 0x00D7;
inline constexpr quint16 BookBool = 0x00DA;
inline constexpr quint16 Xf = 0x00E0;
inline constexpr quint16 InterfaceHdr = 0x00E1;
inline constexpr quint16 InterfaceEnd = 0x00E2;
inline constexpr quint16 MergedCells = 0x00E5;
// The strings shared by all sheets; a LabelSst cell holds only an index into this table, so the
// order of the strings matters.
inline constexpr quint16 Sst = 0x00FC;
inline constexpr quint16 LabelSst = 0x00FD;
inline constexpr quint16 ExtSst = 0x00FF;
inline constexpr quint16 TabId = 0x013D;
inline constexpr quint16 UsesElfs = 0x0160;
inline constexpr quint16 Dsf = 0x0161;
inline constexpr quint16 Prot4Rev = 0x01AF;
inline constexpr quint16 CondFmt = 0x01B0;
inline constexpr quint16 Cf = 0x01B1;
inline constexpr quint16 RefreshAll = 0x01B7;
inline constexpr quint16 Prot4RevPass = 0x01BC;
inline constexpr quint16 Excel9File = 0x01C0;
inline constexpr quint16 RecalcId = 0x01C1;
inline constexpr quint16 Dimensions = 0x0200;
inline constexpr quint16 Blank = 0x0201;
inline constexpr quint16 Number = 0x0203;
inline constexpr quint16 Label = 0x0204;
inline constexpr quint16 BoolErr = 0x0205;
// Follows a Formula whose stored result is text and carries that text; it is not a cell by itself.
inline constexpr quint16 String = 0x0207;
inline constexpr quint16 Row = 0x0208;
inline constexpr quint16 Index = 0x020B;
inline constexpr quint16 Array = 0x0221;
inline constexpr quint16 DefaultRowHeight = 0x0225;
inline constexpr quint16 Table = 0x0236;
inline constexpr quint16 Window2 = 0x023E;
// A number packed into 32 bits, two of them flags: the integer 1234 with the divide-by-100 flag
// stands for 12.34.
inline constexpr quint16 Rk = 0x027E;
inline constexpr quint16 Style = 0x0293;
inline constexpr quint16 Format = 0x041E;
inline constexpr quint16 ShrFmla = 0x04BC;
inline constexpr quint16 Bof = 0x0809;

} // namespace skyledger::xls::rec
