/*
 * Writes the workbook-wide records that come ahead of the sheets. collectSharedStrings first
 * merges the sheets' texts into one table, with a map per sheet from its own string numbers to the
 * shared ones; writeGlobals then writes the records in a fixed order, with those kept from a file
 * that was read put back between them. Both need a FormatTables already built from the same
 * workbook, since font indexes and XF numbers come from it. The positions returned let the sheet
 * offsets be filled in later.
 */
#include "workbook/biff/XlsGlobalsWriter.h"

#include "workbook/biff/BiffRecordBody.h"
#include "workbook/biff/BiffRecordIds.h"
#include "workbook/biff/XlsAnchors.h"
#include "workbook/biff/XlsRawPlaces.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace skyledger::xls {

namespace {

namespace g = anchor::globals;

// Adds one sheet's texts to the shared table and returns how many cells use a text. Two cells
// sharing one string count as two references but add one entry. In the map, UINT32_MAX means not
// met yet; a string that no cell uses keeps that value and stays out of the table.
quint32 addSheetStrings(const Worksheet& sheet, const FormatTables& formats, const Workbook& book,
                        QHash<QString, quint32>& plain, SharedStrings& out, std::vector<quint32>& map) {
    quint32 references = 0;
    map.assign(size_t(sheet.strings().size()), UINT32_MAX);
    for (int r = 0; r < sheet.rowCount(); ++r) {
        for (const Cell& cell : sheet.rowCells(r)) {
            if (!cell.exists() || cell.kind != CellKind::Text) continue;
            // Counted before the early exits below, because repeated texts count as references
            // too.
            ++references;
            quint32& slot = map[cell.index];
            if (slot != UINT32_MAX) continue;
            const QString& text = sheet.strings().text(cell.index);
            const std::vector<TextRun>& runs = sheet.strings().runs(cell.index);
            // The lookup in plain goes by text alone, so a string with runs must bypass it:
            // sharing an entry with equal plain text would lose its formatting.
            if (runs.empty()) {
                const auto it = plain.constFind(text);
                if (it != plain.constEnd()) {
                    slot = *it;
                    continue;
                }
                slot = quint32(out.strings.size());
                plain.insert(text, slot);
                out.strings.append(BiffString{text, {}});
            } else {
                BiffString rich{text, {}};
                // A run names its font by number in the workbook's font table; the file needs the
                // FONT index, which differs in order and skips 4.
                for (const TextRun& run : runs)
                    rich.runs.append(RichRun{run.firstChar, formats.fontIndex(book.fonts().at(run.font))});
                slot = quint32(out.strings.size());
                out.strings.append(rich);
            }
        }
    }
    return references;
}

// The globals in the writer's fixed record order, each passed-through record back at its place.
class GlobalsWriter {
public:
    // With no kept records at all, none_of is true and the workbook counts as fresh; records
    // anchored to another stream do not change that.
    GlobalsWriter(const Workbook& book, FormatTables& formats, BiffStreamWriter& out)
        : book_(book), formats_(formats), out_(out), raws_(book.records, g::Count),
          fresh_(std::none_of(book.records.begin(), book.records.end(),
                              [](const RawRecord& r) { return r.anchor != anchor::OtherStream; })) {}

    // The kept records of each place follow the group the place is named after. Those of AfterXfs
    // are not in this list because writeXfsAndStyles has to look at them before it writes.
    std::vector<qsizetype> write(const SharedStrings& strings) {
        out_.record(rec::Bof, bofBody(0x0005));
        writeFileSharing();
        writeRaws(out_, raws_.at(g::AfterBof));
        writeWindow1();
        writeRaws(out_, raws_.at(g::AfterWindow1));
        writeCalculation();
        writeRaws(out_, raws_.at(g::AfterDateMode));
        formats_.writeFonts(out_);
        writeRaws(out_, raws_.at(g::AfterFonts));
        formats_.writeNumberFormats(out_);
        writeRaws(out_, raws_.at(g::AfterFormats));
        writeXfsAndStyles();
        writePalette();
        writeRaws(out_, raws_.at(g::AfterPalette));
        std::vector<qsizetype> offsets = writeBoundSheets();
        writeRaws(out_, raws_.at(g::AfterSheets));
        writeExternSheet();
        writeRaws(out_, raws_.at(g::AfterExternSheet));
        writeNames();
        writeRaws(out_, raws_.at(g::AfterNames));
        out_.sharedStrings(strings.strings, strings.references);
        writeRaws(out_, raws_.at(g::AfterSst));
        out_.record(rec::Eof, {});
        return offsets;
    }

private:
    void writeFileSharing();
    void writeWindow1();
    void writeCalculation();
    void writeXfsAndStyles();
    void writePalette();
    std::vector<qsizetype> writeBoundSheets();
    void writeExternSheet();
    void writeNames();
    QByteArray nameRecord(const DefinedName& name) const;

    const Workbook& book_;
    FormatTables& formats_;
    BiffStreamWriter& out_;
    const RawPlaces raws_;
    const bool fresh_; // a workbook of ours, with no record read from another file
};

void GlobalsWriter::writeFileSharing() {
    u16Record(out_, rec::InterfaceHdr, 1200);
    out_.record(rec::Mms, QByteArray(2, '\0'));
    out_.record(rec::InterfaceEnd, {});
    // The record has a fixed length of 112 bytes. The name is built in a buffer of its own so that
    // its encoded size is known, and spaces fill the rest.
    out_.record(rec::WriteAccess, body([](ByteWriter& w) {
                    QByteArray name;
                    ByteWriter n(name);
                    appendUnicodeString(n, u"Skyledger"_s);
                    w.bytes(name);
                    w.bytes(QByteArray(112 - name.size(), ' '));
                }));
    u16Record(out_, rec::CodePage, 1200); // strings are written as Unicode
    u16Record(out_, rec::Dsf, 0);
    // Sheets are numbered from 1 in their present order, so three sheets give 1, 2, 3.
    out_.record(rec::TabId, body([&](ByteWriter& w) {
                    for (int i = 0; i < book_.sheetCount(); ++i)
                        w.u16(unsigned(i + 1));
                }));
    u16Record(out_, rec::FnGroupCount, 14);
    // A workbook read from a file skips these defaults, as a kept record of the same kind would
    // then stand in the stream twice.
    if (fresh_) {
        u16Record(out_, rec::WindowProtect, 0);
        u16Record(out_, rec::Protect, 0);
        u16Record(out_, rec::Password, 0);
        u16Record(out_, rec::Prot4Rev, 0);
        u16Record(out_, rec::Prot4RevPass, 0);
    }
}

void GlobalsWriter::writeWindow1() {
    out_.record(rec::Window1, body([&](ByteWriter& w) {
                    const WorkbookWindow& win = book_.window;
                    // The cast keeps the low 16 bits, so a window at -10 goes out as 0xFFF6.
                    w.u16(quint16(win.x));
                    w.u16(quint16(win.y));
                    w.u16(win.width);
                    w.u16(win.height);
                    w.u16(win.options);
                    // With three sheets an active sheet of 7 becomes 2. The inner max keeps the
                    // upper bound at 0 for a workbook without sheets, since std::clamp needs a
                    // range that is not reversed.
                    w.u16(unsigned(std::clamp(book_.activeSheet, 0, std::max(0, book_.sheetCount() - 1))));
                    w.u16(unsigned(std::max(0, book_.firstVisibleTab)));
                    w.u16(unsigned(std::max(1, book_.selectedTabCount)));
                    w.u16(win.tabRatio);
                }));
    if (fresh_) {
        u16Record(out_, rec::Backup, 0);
        u16Record(out_, rec::HideObj, 0);
    }
}

void GlobalsWriter::writeCalculation() {
    u16Record(out_, rec::DateMode, book_.date1904() ? 1 : 0);
    if (fresh_) {
        u16Record(out_, rec::Precision, 1);
        u16Record(out_, rec::RefreshAll, 0);
        u16Record(out_, rec::BookBool, 0);
    }
}

// STYLE records name XFs by number, so the XFs go first. Kept STYLE records already carry this
// writer's numbering, set by FormatReader::renumberStyleRecords, and a single one among them is
// enough to leave out the default "Normal".
void GlobalsWriter::writeXfsAndStyles() {
    formats_.writeXfs(out_);
    bool styleRecord = false;
    for (const RawRecord* r : raws_.at(g::AfterXfs))
        styleRecord = styleRecord || r->type == rec::Style;
    if (!styleRecord) FormatTables::writeNormalStyle(out_);
    writeRaws(out_, raws_.at(g::AfterXfs));
}

void GlobalsWriter::writePalette() {
    if (!book_.palette.empty())
        out_.record(rec::Palette, body([&](ByteWriter& w) {
                        w.u16(unsigned(book_.palette.size()));
                        for (quint32 rgb : book_.palette) {
                            // Colours are held as 0xRRGGBB and go out red first with a zero byte
                            // after them: 0x336699 becomes 33 66 99 00. FormatReader::readPalette
                            // expects the same order.
                            w.u8((rgb >> 16) & 0xFF);
                            w.u8((rgb >> 8) & 0xFF);
                            w.u8(rgb & 0xFF);
                            w.u8(0);
                        }
                    }));
    if (fresh_) u16Record(out_, rec::UsesElfs, 0);
}

std::vector<qsizetype> GlobalsWriter::writeBoundSheets() {
    std::vector<qsizetype> offsets;
    for (int i = 0; i < book_.sheetCount(); ++i) {
        const Worksheet& sheet = book_.sheet(i);
        QByteArray data = body([&](ByteWriter& w) {
            w.u32(0); // the sheet's BOF position, filled in when the sheet is written
            w.u8(sheet.visibility);
            w.u8(sheet.sheetType);
            appendUnicodeString(w, sheet.name.left(31), true);
        });
        // Taken before the record is written: the four bytes of type and length come first, so
        // with the stream at 1000 the offset field is at 1004. The offset has to stay the first
        // field of the body for this to hold.
        offsets.push_back(out_.pos() + 4);
        out_.record(rec::BoundSheet, data);
    }
    out_.record(rec::Country, body([](ByteWriter& w) {
                    w.u16(7);
                    w.u16(7);
                }));
    // EXTERNSHEET entries name a SUPBOOK by its position, so one has to exist before them. If the
    // kept records bring their own, another placed ahead of it would shift those positions.
    if (!book_.externSheets.empty() && !raws_.any(g::AfterSheets, 0x01AE))
        out_.record(0x01AE, body([&](ByteWriter& w) { // SUPBOOK: this workbook's own sheets
                        w.u16(unsigned(book_.sheetCount()));
                        w.u16(0x0401);
                    }));
    return offsets;
}

// Formulas refer to these entries by position, so they are written in the order held, duplicates
// included. A sheet number of -1 goes out as 0xFFFF.
void GlobalsWriter::writeExternSheet() {
    if (book_.externSheets.empty()) return;
    out_.record(rec::ExternSheet, body([&](ByteWriter& w) {
                    w.u16(unsigned(book_.externSheets.size()));
                    for (const ExternSheetRef& x : book_.externSheets) {
                        w.u16(x.supbook);
                        w.u16(quint16(x.firstSheet));
                        w.u16(quint16(x.lastSheet));
                    }
                }));
}

// Formula tokens refer to a name by its place in this sequence, so names must not be sorted or
// dropped here.
void GlobalsWriter::writeNames() {
    for (const DefinedName& name : book_.names)
        out_.record(rec::Name, nameRecord(name));
}

QByteArray GlobalsWriter::nameRecord(const DefinedName& name) const {
    return body([&](ByteWriter& w) {
        quint16 options = name.options;
        if (name.builtin) options |= 0x0020;
        w.u16(options);
        w.u8(name.shortcut);
        // A built-in name is stored as one character whose code is its number, so number 6 gives a
        // text of length 1. Other names are cut to 255 because the length field is a single byte.
        const QString text = name.builtin ? QString(QChar(char16_t(*name.builtin))) : name.name.left(255);
        w.u8(unsigned(text.size()));
        w.u16(unsigned(name.tokens.size()));
        w.u16(0);
        // The field counts sheets from 1, with 0 for the whole workbook: sheet index 2 is written
        // as 3, and an index outside the workbook becomes 0.
        const bool sheetScoped = name.sheetIndex >= 0 && name.sheetIndex < book_.sheetCount();
        w.u16(sheetScoped ? unsigned(name.sheetIndex + 1) : 0);
        // The extra bytes belong in two places: the first four before the name, the rest after the
        // tokens. Ten bytes split into 4 and 6; with fewer than four, zeros fill the first place
        // and nothing follows the tokens.
        const bool hasExtra = name.extra.size() >= 4;
        w.bytes(hasExtra ? name.extra.first(4) : QByteArray(4, '\0'));
        appendUnicodeStringBody(w, text);
        w.bytes(name.tokens);
        if (hasExtra) w.bytes(name.extra.sliced(4));
    });
}

} // namespace

// The lookup of plain texts spans all sheets, so "Total" on two sheets gets one entry that both
// maps point to, while the references of both are added up.
SharedStrings collectSharedStrings(const Workbook& book, const FormatTables& formats) {
    SharedStrings out;
    out.sheets.resize(size_t(book.sheetCount()));
    QHash<QString, quint32> plain;
    for (int s = 0; s < book.sheetCount(); ++s)
        out.references += addSheetStrings(book.sheet(s), formats, book, plain, out, out.sheets[size_t(s)]);
    return out;
}

// The result has one position per sheet, in sheet order, each that of a zero offset still to be
// overwritten with where the sheet's BOF lands.
std::vector<qsizetype> writeGlobals(const Workbook& book, FormatTables& formats, const SharedStrings& strings,
                                    BiffStreamWriter& out) {
    return GlobalsWriter(book, formats, out).write(strings);
}

} // namespace skyledger::xls
