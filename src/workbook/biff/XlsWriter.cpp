#include "workbook/biff/XlsWriter.h"

#include "workbook/biff/BiffRecordIds.h"
#include "workbook/biff/BiffStreamWriter.h"
#include "workbook/biff/CompoundFile.h"
#include "workbook/biff/XlsAnchors.h"
#include "workbook/biff/XlsOtherStreams.h"

#include <functional>

#include <QHash>

#include <array>
#include <cmath>
#include <cstring>
#include <map>

using namespace Qt::StringLiterals;

namespace skyledger::xls {

namespace {

constexpr int kStyleSlots = 15; // style XFs before the default cell XF
constexpr int kFirstCustomFormat = 164;
constexpr int kMaxMergesPerRecord = 1026;
constexpr int kRowsPerBlock = 32;

// The cell slots of every sheet, for sizing what the file is made in.
qsizetype cellSlotCount(const Workbook& book) {
    qsizetype cells = 0;
    for (int s = 0; s < book.sheetCount(); ++s)
        for (int r = 0; r < book.sheet(s).rowCount(); ++r)
            cells += qsizetype(book.sheet(s).rowCells(r).size());
    return cells;
}

// Raw records of one substream sorted by where they go back.
class RawPlaces {
public:
    RawPlaces(const std::vector<RawRecord>& records, quint32 placeCount) : places_(placeCount) {
        for (const RawRecord& r : records) {
            if (r.anchor == anchor::OtherStream) continue;
            if (r.anchor == anchor::WholeSubstream)
                whole_.push_back(&r);
            else if (auto cell = anchor::cellOf(r.anchor))
                cells_[{cell->first, cell->second}].push_back(&r);
            else
                places_[std::min(r.anchor, placeCount - 1)].push_back(&r);
        }
    }
    const std::vector<const RawRecord*>& at(quint32 place) const { return places_[place]; }
    const std::vector<const RawRecord*>& whole() const { return whole_; }
    const std::vector<const RawRecord*>* atCell(int row, int col) const {
        const auto it = cells_.find({row, col});
        return it == cells_.end() ? nullptr : &it->second;
    }
    bool any(quint32 place, quint16 type) const {
        for (const RawRecord* r : places_[place])
            if (r->type == type) return true;
        return false;
    }
    bool hasCellRecords() const { return !cells_.empty(); }
    bool empty() const {
        for (const auto& p : places_)
            if (!p.empty()) return false;
        return whole_.empty() && cells_.empty();
    }

private:
    std::vector<std::vector<const RawRecord*>> places_;
    std::vector<const RawRecord*> whole_;
    std::map<std::pair<int, int>, std::vector<const RawRecord*>> cells_;
};

QByteArray body(const std::function<void(ByteWriter&)>& fill) {
    QByteArray data;
    ByteWriter w(data);
    fill(w);
    return data;
}

// A short record body built on the stack: the records written once per cell or row (cells, ROW)
// make no allocation of their own.
template <int N> class SmallBody {
public:
    void u8(unsigned v) {
        Q_ASSERT(size_ < N);
        data_[size_++] = char(v & 0xFF);
    }
    void u16(unsigned v) {
        u8(v);
        u8(v >> 8);
    }
    void u32(quint32 v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void f64(double value) {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i)
            u8(unsigned((bits >> (8 * i)) & 0xFF));
    }
    QByteArrayView view() const { return QByteArrayView(data_, size_); }

private:
    char data_[N];
    int size_ = 0;
};

// The RK form of a number when it has one that gives back exactly the same value.
std::optional<quint32> rkEncode(double value) {
    if (std::isfinite(value)) {
        if (value == std::floor(value) && value >= -536870912.0 && value <= 536870911.0)
            return (quint32(qint32(value)) << 2) | 0x02;
        const double hundred = value * 100;
        if (hundred == std::floor(hundred) && hundred >= -536870912.0 && hundred <= 536870911.0 &&
            double(qint32(hundred)) / 100 == value)
            return (quint32(qint32(hundred)) << 2) | 0x03;
    }
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    if ((bits & 0x3FFFFFFFFull) == 0) return quint32(bits >> 32);
    return std::nullopt;
}

class WorkbookWriter {
public:
    // With a drain the stream goes to it as it is made (see BiffStreamWriter).
    explicit WorkbookWriter(const Workbook& book, ByteSink* drain = nullptr) : book_(book), out_(drain) {}

    // The stream, to the drain; its first failure is the result.
    Status write() {
        collectFonts();
        collectNumberFormats();
        collectStrings();
        out_.reserve(estimateSize());
        writeGlobals();
        for (int i = 0; i < book_.sheetCount(); ++i) {
            out_.patch32(sheetOffsetFields_[size_t(i)], quint32(out_.pos()));
            writeSheet(i);
        }
        return out_.finish();
    }

private:
    // --- shared tables ---------------------------------------------------------------------------
    const Font& defaultFont() const {
        return book_.styleFormats.empty() ? book_.formats().defaultFormat().font
                                          : book_.styleFormats.front().font;
    }

    void addFont(const Font& font) {
        if (fontIndex_.contains(font)) return;
        const quint16 index = quint16(fonts_.size() < 4 ? fonts_.size() : fonts_.size() + 1);
        fontIndex_.insert(font, index);
        fonts_.push_back(font);
    }

    void collectFonts() {
        // The first four fonts are the default font and its bold, italic and bold italic forms.
        Font base = defaultFont();
        fonts_.push_back(base);
        fontIndex_.insert(base, 0);
        for (int variant = 1; variant < 4; ++variant) {
            Font f = base;
            f.setBold(variant & 1);
            f.italic = variant & 2;
            fonts_.push_back(f);
            if (!fontIndex_.contains(f)) fontIndex_.insert(f, quint16(variant));
        }
        for (const CellFormat& f : book_.styleFormats)
            addFont(f.font);
        for (int id = 0; id < book_.formats().size(); ++id)
            addFont(book_.formats().at(quint16(id)).font);
        for (int id = 0; id < book_.fonts().size(); ++id)
            addFont(book_.fonts().at(quint16(id)));
    }

    quint16 numberFormatId(const QString& format) {
        // A built-in format spelt differently ("GENERAL", a local currency) keeps its spelling in a
        // FORMAT record of its own.
        if (const auto builtin = builtinNumberFormatId(format);
            builtin && format == builtinNumberFormat(*builtin))
            return quint16(*builtin);
        const auto it = customFormatIds_.constFind(format);
        if (it != customFormatIds_.constEnd()) return *it;
        const quint16 id = quint16(kFirstCustomFormat + customFormats_.size());
        customFormatIds_.insert(format, id);
        customFormats_.push_back(format);
        return id;
    }

    void collectNumberFormats() {
        for (const CellFormat& f : book_.styleFormats)
            numberFormatId(f.numberFormat);
        for (int id = 0; id < book_.formats().size(); ++id)
            numberFormatId(book_.formats().at(quint16(id)).numberFormat);
    }

    int styleCount() const { return std::max<int>(kStyleSlots, int(book_.styleFormats.size())); }
    static quint16 styleXf(int style) { return quint16(style < kStyleSlots ? style : style + 1); }
    quint16 cellXf(quint16 id) const {
        if (id >= book_.formats().size()) id = 0;
        return quint16(id == 0 ? kStyleSlots : styleCount() + id);
    }

    // Every text cell's string goes into the shared string table once; rich texts each get their own.
    void collectStrings() {
        sheetStrings_.resize(size_t(book_.sheetCount()));
        QHash<QString, quint32> plain;
        for (int s = 0; s < book_.sheetCount(); ++s) {
            const Worksheet& sheet = book_.sheet(s);
            std::vector<quint32>& map = sheetStrings_[size_t(s)];
            map.assign(size_t(sheet.strings().size()), UINT32_MAX);
            for (int r = 0; r < sheet.rowCount(); ++r) {
                for (const Cell& cell : sheet.rowCells(r)) {
                    if (!cell.exists() || cell.kind != CellKind::Text) continue;
                    ++stringReferences_;
                    quint32& slot = map[cell.index];
                    if (slot != UINT32_MAX) continue;
                    const QString& text = sheet.strings().text(cell.index);
                    const std::vector<TextRun>& runs = sheet.strings().runs(cell.index);
                    if (runs.empty()) {
                        const auto it = plain.constFind(text);
                        if (it != plain.constEnd()) {
                            slot = *it;
                            continue;
                        }
                        slot = quint32(strings_.size());
                        plain.insert(text, slot);
                        strings_.append(BiffString{text, {}});
                    } else {
                        BiffString rich{text, {}};
                        for (const TextRun& run : runs)
                            rich.runs.append(
                                RichRun{run.firstChar, fontIndex_.value(book_.fonts().at(run.font), 0)});
                        slot = quint32(strings_.size());
                        strings_.append(rich);
                    }
                }
            }
        }
    }

    qsizetype estimateSize() const {
        // With room for the compound file around the stream, which is built in the same buffer.
        const qsizetype stream = 16384 + cellSlotCount(book_) * 14 + strings_.size() * 16;
        return stream + stream / 64 + 8192;
    }

    // --- globals ---------------------------------------------------------------------------------
    void record(quint16 type, const QByteArray& data) { out_.record(type, data); }
    void u16Record(quint16 type, unsigned value) {
        record(type, body([&](ByteWriter& w) { w.u16(value); }));
    }
    void writeRaws(const std::vector<const RawRecord*>& raws) {
        for (const RawRecord* r : raws)
            out_.record(r->type, r->data);
    }

    static QByteArray bof(quint16 kind) {
        return body([&](ByteWriter& w) {
            w.u16(0x0600);
            w.u16(kind);
            w.u16(0x0DBB); // build
            w.u16(0x07CC); // year
            w.u32(0x00000041);
            w.u32(0x00000006);
        });
    }

    void writeGlobals() {
        const RawPlaces raws(book_.records, anchor::globals::Count);
        const bool fresh = std::none_of(book_.records.begin(), book_.records.end(),
                                        [](const RawRecord& r) { return r.anchor != anchor::OtherStream; });
        namespace g = anchor::globals;

        record(rec::Bof, bof(0x0005));
        u16Record(rec::InterfaceHdr, 1200);
        record(rec::Mms, QByteArray(2, '\0'));
        record(rec::InterfaceEnd, {});
        record(rec::WriteAccess, body([](ByteWriter& w) {
                   QByteArray name;
                   ByteWriter n(name);
                   appendUnicodeString(n, u"Skyledger"_s);
                   w.bytes(name);
                   w.bytes(QByteArray(112 - name.size(), ' '));
               }));
        u16Record(rec::CodePage, 1200); // strings are written as Unicode
        u16Record(rec::Dsf, 0);
        record(rec::TabId, body([&](ByteWriter& w) {
                   for (int i = 0; i < book_.sheetCount(); ++i)
                       w.u16(unsigned(i + 1));
               }));
        u16Record(rec::FnGroupCount, 14);
        if (fresh) {
            u16Record(rec::WindowProtect, 0);
            u16Record(rec::Protect, 0);
            u16Record(rec::Password, 0);
            u16Record(rec::Prot4Rev, 0);
            u16Record(rec::Prot4RevPass, 0);
        }
        writeRaws(raws.at(g::AfterBof));

        record(rec::Window1, body([&](ByteWriter& w) {
                   const WorkbookWindow& win = book_.window;
                   w.u16(quint16(win.x));
                   w.u16(quint16(win.y));
                   w.u16(win.width);
                   w.u16(win.height);
                   w.u16(win.options);
                   w.u16(unsigned(std::clamp(book_.activeSheet, 0, std::max(0, book_.sheetCount() - 1))));
                   w.u16(unsigned(std::max(0, book_.firstVisibleTab)));
                   w.u16(unsigned(std::max(1, book_.selectedTabCount)));
                   w.u16(win.tabRatio);
               }));
        if (fresh) {
            u16Record(rec::Backup, 0);
            u16Record(rec::HideObj, 0);
        }
        writeRaws(raws.at(g::AfterWindow1));

        u16Record(rec::DateMode, book_.date1904() ? 1 : 0);
        if (fresh) {
            u16Record(rec::Precision, 1);
            u16Record(rec::RefreshAll, 0);
            u16Record(rec::BookBool, 0);
        }
        writeRaws(raws.at(g::AfterDateMode));

        for (const Font& font : fonts_)
            record(rec::Font, fontRecord(font));
        writeRaws(raws.at(g::AfterFonts));

        for (size_t i = 0; i < customFormats_.size(); ++i)
            record(rec::Format, body([&](ByteWriter& w) {
                       w.u16(unsigned(kFirstCustomFormat + i));
                       appendUnicodeString(w, customFormats_[i]);
                   }));
        writeRaws(raws.at(g::AfterFormats));

        writeXfs();
        bool styleRecord = false;
        for (const RawRecord* r : raws.at(g::AfterXfs))
            styleRecord = styleRecord || r->type == rec::Style;
        if (!styleRecord)
            record(rec::Style, body([](ByteWriter& w) {
                       w.u16(0x8000); // built-in style "Normal" on XF 0
                       w.u8(0);
                       w.u8(0xFF);
                   }));
        writeRaws(raws.at(g::AfterXfs));

        if (!book_.palette.empty())
            record(rec::Palette, body([&](ByteWriter& w) {
                       w.u16(unsigned(book_.palette.size()));
                       for (quint32 rgb : book_.palette) {
                           w.u8((rgb >> 16) & 0xFF);
                           w.u8((rgb >> 8) & 0xFF);
                           w.u8(rgb & 0xFF);
                           w.u8(0);
                       }
                   }));
        if (fresh) u16Record(rec::UsesElfs, 0);
        writeRaws(raws.at(g::AfterPalette));

        for (int i = 0; i < book_.sheetCount(); ++i) {
            const Worksheet& sheet = book_.sheet(i);
            QByteArray data = body([&](ByteWriter& w) {
                w.u32(0); // the sheet's BOF position, filled in when the sheet is written
                w.u8(sheet.visibility);
                w.u8(sheet.sheetType);
                appendUnicodeString(w, sheet.name.left(31), true);
            });
            sheetOffsetFields_.push_back(out_.pos() + 4);
            record(rec::BoundSheet, data);
        }
        record(rec::Country, body([](ByteWriter& w) {
                   w.u16(7);
                   w.u16(7);
               }));
        if (!book_.externSheets.empty() && !raws.any(g::AfterSheets, 0x01AE))
            record(0x01AE, body([&](ByteWriter& w) { // SUPBOOK: this workbook's own sheets
                       w.u16(unsigned(book_.sheetCount()));
                       w.u16(0x0401);
                   }));
        writeRaws(raws.at(g::AfterSheets));

        if (!book_.externSheets.empty())
            record(rec::ExternSheet, body([&](ByteWriter& w) {
                       w.u16(unsigned(book_.externSheets.size()));
                       for (const ExternSheetRef& x : book_.externSheets) {
                           w.u16(x.supbook);
                           w.u16(quint16(x.firstSheet));
                           w.u16(quint16(x.lastSheet));
                       }
                   }));
        writeRaws(raws.at(g::AfterExternSheet));

        for (const DefinedName& name : book_.names)
            record(rec::Name, nameRecord(name));
        writeRaws(raws.at(g::AfterNames));

        out_.sharedStrings(strings_, stringReferences_);
        writeRaws(raws.at(g::AfterSst));
        record(rec::Eof, {});
    }

    static QByteArray fontRecord(const Font& font) {
        return body([&](ByteWriter& w) {
            w.u16(font.heightTwips);
            w.u16((font.boldFlag ? 0x01 : 0) | (font.italic ? 0x02 : 0) | (font.strike ? 0x08 : 0) |
                  (font.outline ? 0x10 : 0) | (font.shadow ? 0x20 : 0) | (font.condense ? 0x40 : 0) |
                  (font.extend ? 0x80 : 0));
            w.u16(font.colorIndex);
            w.u16(font.weight);
            w.u16(unsigned(font.escapement));
            w.u8(unsigned(font.underline));
            w.u8(font.family);
            w.u8(font.charset);
            w.u8(0);
            appendUnicodeString(w, font.name.left(255), true);
        });
    }

    QByteArray xfRecord(const CellFormat& f, bool style, quint16 parentXf, quint8 defaultUsed) {
        return body([&](ByteWriter& w) {
            w.u16(fontIndex_.value(f.font, 0));
            w.u16(numberFormatId(f.numberFormat));
            w.u16((f.locked ? 0x0001 : 0) | (f.formulaHidden ? 0x0002 : 0) | (style ? 0x0004 : 0) |
                  (unsigned(style ? 0x0FFF : parentXf) << 4));
            w.u8(unsigned(f.horizontal) | (f.wrap ? 0x08 : 0) | (unsigned(f.vertical) << 4) |
                 (f.justifyLast ? 0x80 : 0));
            w.u8(f.rotation);
            w.u8((f.indent & 0x0F) | (f.shrink ? 0x10 : 0) | ((f.readingOrder & 0x03) << 6));
            w.u8(f.usedAttributes ? (f.usedAttributes & 0xFC) : defaultUsed);
            w.u32(quint32(f.left.style) | (quint32(f.right.style) << 4) | (quint32(f.top.style) << 8) |
                  (quint32(f.bottom.style) << 12) | (quint32(f.left.color & 0x7F) << 16) |
                  (quint32(f.right.color & 0x7F) << 23) | (f.diagonalDown ? 0x40000000u : 0) |
                  (f.diagonalUp ? 0x80000000u : 0));
            w.u32(quint32(f.top.color & 0x7F) | (quint32(f.bottom.color & 0x7F) << 7) |
                  (quint32(f.diagonal.color & 0x7F) << 14) | (quint32(f.diagonal.style) << 21) |
                  (quint32(f.fillPattern & 0x3F) << 26));
            w.u16((f.patternColor & 0x7F) | ((f.patternBackground & 0x7F) << 7));
        });
    }

    void writeXfs() {
        const int styles = styleCount();
        auto style = [&](int i) {
            if (size_t(i) < book_.styleFormats.size())
                return xfRecord(book_.styleFormats[size_t(i)], true, 0, 0);
            // The standard set: "Normal" and fourteen styles on the first fonts.
            CellFormat f = book_.styleFormats.empty() ? CellFormat{} : book_.styleFormats.front();
            f.font = i >= 1 && i <= 2 ? fonts_[1] : i >= 3 && i <= 4 ? fonts_[2] : fonts_[0];
            if (book_.styleFormats.empty() && i == 0) f.font = defaultFont();
            return xfRecord(f, true, 0, i == 0 ? 0 : 0xF4);
        };
        auto cell = [&](quint16 id) {
            const CellFormat& f = book_.formats().at(id);
            const int parent = f.parentStyle < styles ? f.parentStyle : 0;
            CellFormat own = f;
            own.usedAttributes = 0;
            return xfRecord(own, false, styleXf(parent), 0xFC);
        };
        for (int i = 0; i < kStyleSlots; ++i)
            record(rec::Xf, style(i));
        record(rec::Xf, cell(0));
        for (int i = kStyleSlots; i < styles; ++i)
            record(rec::Xf, style(i));
        for (int id = 1; id < book_.formats().size(); ++id)
            record(rec::Xf, cell(quint16(id)));
    }

    QByteArray nameRecord(const DefinedName& name) const {
        return body([&](ByteWriter& w) {
            quint16 options = name.options;
            if (name.builtin) options |= 0x0020;
            w.u16(options);
            w.u8(name.shortcut);
            const QString text = name.builtin ? QString(QChar(char16_t(*name.builtin))) : name.name.left(255);
            w.u8(unsigned(text.size()));
            w.u16(unsigned(name.tokens.size()));
            w.u16(0);
            const bool sheetScoped = name.sheetIndex >= 0 && name.sheetIndex < book_.sheetCount();
            w.u16(sheetScoped ? unsigned(name.sheetIndex + 1) : 0);
            const bool hasExtra = name.extra.size() >= 4;
            w.bytes(hasExtra ? name.extra.first(4) : QByteArray(4, '\0'));
            appendUnicodeStringBody(w, text);
            w.bytes(name.tokens);
            if (hasExtra) w.bytes(name.extra.sliced(4));
        });
    }

    // --- sheets ----------------------------------------------------------------------------------
    void writeSheet(int index) {
        const Worksheet& sheet = book_.sheet(index);
        const RawPlaces raws(sheet.records, anchor::sheet::Count);
        if (!raws.whole().empty()) {
            writeRaws(raws.whole());
            return;
        }
        namespace s = anchor::sheet;
        const bool fresh = raws.empty();

        // Rows that get a ROW record with the extent of their cells, and the extent of the sheet's.
        std::vector<RowSpan> rows;
        rows.reserve(size_t(sheet.rowCount()));
        int firstRow = -1, lastRow = -1, firstCol = kMaxColumns, lastCol = -1;
        for (int r = 0; r < sheet.rowCount(); ++r) {
            const std::vector<Cell>& cells = sheet.rowCells(r);
            int rowFirst = -1, rowLast = -1;
            for (int c = 0; c < int(cells.size()) && c < kMaxColumns; ++c)
                if (cells[size_t(c)].exists()) {
                    if (rowFirst < 0) rowFirst = c;
                    rowLast = c;
                }
            const RowInfo* info = sheet.rowInfo(r);
            if (rowFirst >= 0) {
                if (firstRow < 0) firstRow = r;
                lastRow = r;
                firstCol = std::min(firstCol, rowFirst);
                lastCol = std::max(lastCol, rowLast);
            }
            if (rowFirst >= 0 || (info && rowInfoNeedsRecord(*info))) rows.push_back({r, rowFirst, rowLast});
        }
        // One DBCELL per group of rows that has any, so INDEX lists exactly the DBCELLs written.
        int blockCount = 0;
        for (size_t k = 0; k < rows.size(); ++k)
            blockCount += k == 0 || rows[k].row / kRowsPerBlock != rows[k - 1].row / kRowsPerBlock;

        record(rec::Bof, bof(0x0010));
        const qsizetype indexAt = out_.placeholder(rec::Index, 16 + 4 * qsizetype(blockCount));
        if (fresh) {
            u16Record(rec::CalcMode, 1);
            u16Record(rec::CalcCount, 100);
            u16Record(rec::RefMode, 1);
            u16Record(rec::Iteration, 0);
            record(rec::Delta, body([](ByteWriter& w) { w.f64(0.001); }));
            u16Record(rec::SaveRecalc, 1);
            u16Record(rec::PrintHeaders, 0);
            u16Record(rec::PrintGridlines, 0);
            u16Record(rec::GridSet, 1);
            record(rec::Guts, QByteArray(8, '\0'));
        }
        writeRaws(raws.at(s::AfterBof));
        record(rec::DefaultRowHeight, body([&](ByteWriter& w) {
                   w.u16(sheet.defaultRowOptions);
                   w.u16(sheet.defaultRowHeightTwips);
               }));
        if (fresh) u16Record(rec::WsBool, 0x04C1);
        writeRaws(raws.at(s::AfterDefaultRowHeight));
        const qsizetype defColWidthAt = out_.pos();
        u16Record(rec::DefColWidth, sheet.defaultColumnWidth);
        writeRaws(raws.at(s::AfterDefColWidth));
        writeColumns(sheet);
        if (sheet.standardWidthUnits) u16Record(rec::StandardWidth, *sheet.standardWidthUnits);
        writeRaws(raws.at(s::AfterColumns));
        record(rec::Dimensions, body([&](ByteWriter& w) {
                   const bool any = firstRow >= 0;
                   w.u32(any ? quint32(firstRow) : 0);
                   w.u32(any ? quint32(lastRow + 1) : 0);
                   w.u16(any ? unsigned(firstCol) : 0);
                   w.u16(any ? unsigned(lastCol + 1) : 0);
                   w.u16(0);
               }));
        writeRaws(raws.at(s::AfterDimensions));

        std::vector<quint32> dbCells;
        writeCellTable(index, sheet, rows, raws, dbCells);
        writeRaws(raws.at(s::AfterCells));

        const bool active = index == book_.activeSheet;
        record(rec::Window2, body([&](ByteWriter& w) {
                   const SheetView& v = sheet.view;
                   const bool frozen = sheet.panes.frozen;
                   w.u16((v.showFormulas ? 0x0001 : 0) | (v.showGridlines ? 0x0002 : 0) |
                         (v.showHeadings ? 0x0004 : 0) | (frozen ? 0x0008 : 0) | (v.showZeros ? 0x0010 : 0) |
                         (v.defaultGridColor ? 0x0020 : 0) | (v.rightToLeft ? 0x0040 : 0) |
                         (v.showOutlineSymbols ? 0x0080 : 0) | (frozen ? 0x0100 : 0) |
                         (v.tabSelected || active ? 0x0200 : 0) | (active ? 0x0400 : 0) |
                         (v.pageBreakPreview ? 0x0800 : 0));
                   w.u16(unsigned(v.firstVisible.row));
                   w.u16(unsigned(v.firstVisible.col));
                   w.u32(v.gridColorIndex);
                   w.u16(v.zoomPageBreakPreview);
                   w.u16(v.zoomNormal);
                   w.u32(0);
               }));
        if (sheet.view.zoomPercent != 100 && sheet.view.zoomPercent != 0)
            record(0x00A0, body([&](ByteWriter& w) {
                       w.u16(sheet.view.zoomPercent);
                       w.u16(100);
                   }));
        writeRaws(raws.at(s::AfterWindow2));
        const quint8 pane = writePane(sheet);
        writeRaws(raws.at(s::AfterPane));
        writeSelections(sheet, pane);
        writeRaws(raws.at(s::AfterSelection));
        writeMerges(sheet);
        writeRaws(raws.at(s::AfterMerges));
        writeConditionalFormats(sheet);
        writeRaws(raws.at(s::AfterConditionalFormats));
        record(rec::Eof, {});

        // INDEX: the rows with cells and where each row block's DBCELL is.
        QByteArray indexBody = body([&](ByteWriter& w) {
            w.u32(0);
            w.u32(firstRow >= 0 ? quint32(firstRow) : 0);
            w.u32(firstRow >= 0 ? quint32(lastRow + 1) : 0);
            w.u32(quint32(defColWidthAt));
            for (int i = 0; i < blockCount; ++i)
                w.u32(i < int(dbCells.size()) ? dbCells[size_t(i)] : 0);
        });
        patchBytes(indexAt, indexBody);
    }

    void patchBytes(qsizetype at, const QByteArray& data) {
        for (qsizetype i = 0; i + 3 < data.size(); i += 4) {
            const quint32 v = quint32(quint8(data[i])) | (quint32(quint8(data[i + 1])) << 8) |
                              (quint32(quint8(data[i + 2])) << 16) | (quint32(quint8(data[i + 3])) << 24);
            out_.patch32(at + i, v);
        }
    }

    // A row that gets a ROW record, with its first and last cell's columns (-1 for none).
    struct RowSpan {
        int row;
        int firstCol;
        int lastCol;
    };

    static bool rowInfoNeedsRecord(const RowInfo& info) {
        return info.present || info.customHeight || info.hidden || info.hasFormat || info.outlineLevel ||
               info.heightTwips;
    }

    void writeColumns(const Worksheet& sheet) {
        int c = 0;
        while (c < kMaxColumns) {
            const ColumnInfo& info = sheet.columnInfo(c);
            if (!info.present) {
                ++c;
                continue;
            }
            int last = c;
            while (last + 1 < kMaxColumns) {
                const ColumnInfo& next = sheet.columnInfo(last + 1);
                if (!next.present || next.widthUnits != info.widthUnits || next.format != info.format ||
                    next.hidden != info.hidden || next.outlineLevel != info.outlineLevel ||
                    next.collapsed != info.collapsed)
                    break;
                ++last;
            }
            record(rec::ColInfo, body([&](ByteWriter& w) {
                       w.u16(unsigned(c));
                       w.u16(unsigned(last));
                       w.u16(info.widthUnits);
                       w.u16(cellXf(info.format));
                       w.u16((info.hidden ? 0x0001 : 0) | 0x0002 | (unsigned(info.outlineLevel & 0x07) << 8) |
                             (info.collapsed ? 0x1000 : 0));
                       w.u16(0);
                   }));
            c = last + 1;
        }
    }

    void writeCellTable(int sheetIndex, const Worksheet& sheet, const std::vector<RowSpan>& rows,
                        const RawPlaces& raws, std::vector<quint32>& dbCells) {
        size_t i = 0;
        // Where each row's first cell starts, for the DBCELL offsets: at most a block's rows.
        std::vector<qsizetype> rowStarts;
        rowStarts.reserve(kRowsPerBlock);
        while (i < rows.size()) {
            const int block = rows[i].row / kRowsPerBlock;
            size_t end = i;
            while (end < rows.size() && rows[end].row / kRowsPerBlock == block)
                ++end;
            const qsizetype firstRowRecord = out_.pos();
            for (size_t k = i; k < end; ++k)
                writeRowRecord(sheet, rows[k]);
            rowStarts.clear();
            for (size_t k = i; k < end; ++k) {
                rowStarts.push_back(out_.pos());
                writeRowCells(sheetIndex, sheet, rows[k].row, raws);
            }
            const qsizetype dbCellAt = out_.pos();
            dbCells.push_back(quint32(dbCellAt));
            record(rec::DbCell, body([&](ByteWriter& w) {
                       w.u32(quint32(dbCellAt - firstRowRecord));
                       qsizetype previous = firstRowRecord + 20; // the end of the first ROW record
                       for (qsizetype start : rowStarts) {
                           w.u16(unsigned(start - previous));
                           previous = start;
                       }
                   }));
            i = end;
        }
    }

    void writeRowRecord(const Worksheet& sheet, const RowSpan& span) {
        const int r = span.row, first = span.firstCol, last = span.lastCol;
        const RowInfo* info = sheet.rowInfo(r);
        const RowInfo plain;
        const RowInfo& row = info ? *info : plain;
        SmallBody<16> w;
        w.u16(unsigned(r));
        w.u16(first >= 0 ? unsigned(first) : 0);
        w.u16(first >= 0 ? unsigned(last + 1) : 0);
        if (row.defaultHeightFlag)
            w.u16(0x8000 | row.heightTwips);
        else
            w.u16(row.heightTwips ? row.heightTwips : sheet.defaultRowHeightTwips);
        w.u16(0);
        w.u16(0);
        w.u16((row.outlineLevel & 0x07) | (row.collapsed ? 0x0010 : 0) | (row.hidden ? 0x0020 : 0) |
              (row.customHeight ? 0x0040 : 0) | (row.hasFormat ? 0x0080 : 0) | 0x0100);
        w.u16(row.hasFormat ? cellXf(row.format) : kStyleSlots);
        out_.record(rec::Row, w.view());
    }

    void writeRowCells(int sheetIndex, const Worksheet& sheet, int r, const RawPlaces& raws) {
        const std::vector<Cell>& cells = sheet.rowCells(r);
        const int count = std::min<int>(int(cells.size()), kMaxColumns);
        int c = 0;
        while (c < count) {
            const Cell& cell = cells[size_t(c)];
            if (!cell.exists()) {
                ++c;
                continue;
            }
            const quint16 xf = cellXf(cell.format);
            switch (cell.kind) {
            case CellKind::Empty: {
                int last = c;
                while (last + 1 < count && cells[size_t(last + 1)].exists() &&
                       cells[size_t(last + 1)].kind == CellKind::Empty)
                    ++last;
                if (last == c) {
                    out_.record(rec::Blank, cellHead(r, c, xf).view());
                } else {
                    // At most 256 columns: 6 bytes and two per cell fit on the stack.
                    SmallBody<6 + 2 * kMaxColumns> w;
                    w.u16(unsigned(r));
                    w.u16(unsigned(c));
                    for (int k = c; k <= last; ++k)
                        w.u16(cellXf(cells[size_t(k)].format));
                    w.u16(unsigned(last));
                    out_.record(rec::MulBlank, w.view());
                }
                c = last + 1;
                continue;
            }
            case CellKind::Number:
                if (const auto rk = rkEncode(cell.number)) {
                    auto w = cellHead(r, c, xf);
                    w.u32(*rk);
                    out_.record(rec::Rk, w.view());
                } else {
                    auto w = cellHead(r, c, xf);
                    w.f64(cell.number);
                    out_.record(rec::Number, w.view());
                }
                break;
            case CellKind::Text: {
                auto w = cellHead(r, c, xf);
                w.u32(sheetStrings_[size_t(sheetIndex)][cell.index]);
                out_.record(rec::LabelSst, w.view());
                break;
            }
            case CellKind::Boolean:
            case CellKind::Error: {
                auto w = cellHead(r, c, xf);
                w.u8(unsigned(quint8(cell.number)));
                w.u8(cell.kind == CellKind::Error ? 1 : 0);
                out_.record(rec::BoolErr, w.view());
                break;
            }
            case CellKind::Formula:
                writeFormula(sheet, r, c, xf, sheet.formulaOf(cell), raws);
                break;
            }
            ++c;
        }
    }

    // The row, column and XF that begin every cell record, with room for the longest value (NUMBER).
    static SmallBody<14> cellHead(int r, int c, quint16 xf) {
        SmallBody<14> w;
        w.u16(unsigned(r));
        w.u16(unsigned(c));
        w.u16(xf);
        return w;
    }

    void cellRecord(quint16 type, int r, int c, quint16 xf, const QByteArray& rest) {
        QByteArray data;
        data.reserve(6 + rest.size());
        ByteWriter w(data);
        w.u16(unsigned(r));
        w.u16(unsigned(c));
        w.u16(xf);
        w.bytes(rest);
        out_.record(type, data);
    }

    void writeFormula(const Worksheet&, int r, int c, quint16 xf, const Formula& formula,
                      const RawPlaces& raws) {
        const std::vector<const RawRecord*>* cellRaws = raws.atCell(r, c);
        QByteArray extra;
        if (cellRaws)
            for (const RawRecord* raw : *cellRaws)
                if (raw->type == rec::Formula) extra += raw->data;
        const CellValue& cached = formula.cached;
        const bool stringResult = cached.kind == ValueKind::Text && !cached.text.isEmpty();
        const bool shared = !formula.tokens.isEmpty() && quint8(formula.tokens[0]) == 0x01;
        cellRecord(rec::Formula, r, c, xf, body([&](ByteWriter& w) {
                       switch (cached.kind) {
                       case ValueKind::Number:
                           w.f64(cached.number);
                           break;
                       case ValueKind::Boolean:
                       case ValueKind::Error:
                           w.u8(cached.kind == ValueKind::Boolean ? 1 : 2);
                           w.u8(0);
                           w.u8(unsigned(quint8(cached.number)));
                           w.u8(0);
                           w.u8(0);
                           w.u8(0);
                           w.u16(0xFFFF);
                           break;
                       case ValueKind::Text:
                       case ValueKind::Empty:
                           w.u8(stringResult ? 0 : 3);
                           w.zeros(5);
                           w.u16(0xFFFF);
                           break;
                       }
                       w.u16(shared ? formula.flags : (formula.flags & ~kFormulaShared));
                       w.u32(0);
                       w.u16(unsigned(formula.tokens.size()));
                       w.bytes(formula.tokens);
                       w.bytes(extra);
                   }));
        if (cellRaws)
            for (const RawRecord* raw : *cellRaws)
                if (raw->type != rec::Formula) out_.record(raw->type, raw->data);
        if (stringResult)
            record(rec::String, body([&](ByteWriter& w) { appendUnicodeString(w, cached.text); }));
    }

    quint8 writePane(const Worksheet& sheet) {
        const PaneLayout& p = sheet.panes;
        if (!p.frozen && !p.split) return 3;
        quint8 active = p.activePane;
        quint16 x = p.splitXTwips, y = p.splitYTwips;
        int top = p.scrollTopLeft.row, left = p.scrollTopLeft.col;
        if (p.frozen) {
            x = quint16(p.frozenCols);
            y = quint16(p.frozenRows);
            active = p.frozenRows > 0 && p.frozenCols > 0 ? 0
                     : p.frozenRows > 0                   ? 2
                     : p.frozenCols > 0                   ? 1
                                                          : 3;
            top = std::max(top, p.frozenRows);
            left = std::max(left, p.frozenCols);
        }
        record(rec::Pane, body([&](ByteWriter& w) {
                   w.u16(x);
                   w.u16(y);
                   w.u16(unsigned(top));
                   w.u16(unsigned(left));
                   w.u8(active);
                   w.u8(0);
               }));
        return active;
    }

    void writeSelections(const Worksheet& sheet, quint8 pane) {
        auto write = [&](const PaneSelection& s) {
            record(rec::Selection, body([&](ByteWriter& w) {
                       const size_t count = std::min<size_t>(s.ranges.size(), 1000);
                       w.u8(s.pane);
                       w.u16(unsigned(s.active.row));
                       w.u16(unsigned(std::min(s.active.col, kMaxColumns - 1)));
                       w.u16(unsigned(count == 0 ? 0 : std::min<int>(s.activeRange, int(count) - 1)));
                       w.u16(unsigned(std::max<size_t>(count, 1)));
                       if (count == 0) {
                           w.u16(unsigned(s.active.row));
                           w.u16(unsigned(s.active.row));
                           w.u8(unsigned(std::min(s.active.col, kMaxColumns - 1)));
                           w.u8(unsigned(std::min(s.active.col, kMaxColumns - 1)));
                       }
                       for (size_t i = 0; i < count; ++i) {
                           const CellRange& r = s.ranges[i];
                           w.u16(unsigned(r.firstRow));
                           w.u16(unsigned(r.lastRow));
                           w.u8(unsigned(std::clamp(r.firstCol, 0, kMaxColumns - 1)));
                           w.u8(unsigned(std::clamp(r.lastCol, 0, kMaxColumns - 1)));
                       }
                   }));
        };
        if (!sheet.selections.empty()) {
            for (const PaneSelection& s : sheet.selections)
                write(s);
            return;
        }
        PaneSelection s;
        s.pane = pane;
        if (sheet.panes.frozen) s.active = CellRef{sheet.panes.frozenRows, sheet.panes.frozenCols};
        write(s);
    }

    // MERGEDCELLS records of up to kMaxMergesPerRecord areas each, filled as the index is walked.
    void writeMerges(const Worksheet& sheet) {
        // A record's body is built on the stack: a logbook has 200,000 areas.
        std::array<CellRange, kMaxMergesPerRecord> batch;
        size_t filled = 0;
        const auto flush = [&] {
            SmallBody<2 + 8 * kMaxMergesPerRecord> w;
            w.u16(unsigned(filled));
            for (size_t k = 0; k < filled; ++k) {
                w.u16(unsigned(batch[k].firstRow));
                w.u16(unsigned(batch[k].lastRow));
                w.u16(unsigned(batch[k].firstCol));
                w.u16(unsigned(batch[k].lastCol));
            }
            out_.record(rec::MergedCells, w.view());
            filled = 0;
        };
        sheet.merges.forEachArea([&](const CellRange& area) {
            batch[filled++] = area;
            if (filled == batch.size()) flush();
        });
        if (filled > 0) flush();
    }

    void writeConditionalFormats(const Worksheet& sheet) {
        for (size_t i = 0; i < sheet.conditionalFormats.size(); ++i) {
            const ConditionalFormat& format = sheet.conditionalFormats[i];
            if (format.ranges.empty() || format.rules.empty()) continue;
            CellRange bound = format.ranges.front();
            for (const CellRange& r : format.ranges) {
                bound.firstRow = std::min(bound.firstRow, r.firstRow);
                bound.firstCol = std::min(bound.firstCol, r.firstCol);
                bound.lastRow = std::max(bound.lastRow, r.lastRow);
                bound.lastCol = std::max(bound.lastCol, r.lastCol);
            }
            // Excel 97 shows three rules per area; later versions and LibreOffice write and read more.
            const size_t ruleCount = format.rules.size();
            record(rec::CondFmt, body([&](ByteWriter& w) {
                       w.u16(unsigned(ruleCount));
                       w.u16(format.options ? format.options : unsigned((i + 1) << 1));
                       auto ref = [&w](const CellRange& r) {
                           w.u16(unsigned(r.firstRow));
                           w.u16(unsigned(r.lastRow));
                           w.u16(unsigned(r.firstCol));
                           w.u16(unsigned(r.lastCol));
                       };
                       ref(bound);
                       const size_t count = std::min<size_t>(format.ranges.size(), 1000);
                       w.u16(unsigned(count));
                       for (size_t k = 0; k < count; ++k)
                           ref(format.ranges[k]);
                   }));
            for (size_t k = 0; k < ruleCount; ++k)
                record(rec::Cf, ruleRecord(format.rules[k]));
        }
    }

    static QByteArray ruleRecord(const ConditionalRule& rule) {
        return rule.raw.isEmpty() ? conditionalRuleBody(rule) : rule.raw;
    }

    const Workbook& book_;
    BiffStreamWriter out_;
    std::vector<Font> fonts_;
    QHash<Font, quint16> fontIndex_;
    QHash<QString, quint16> customFormatIds_;
    std::vector<QString> customFormats_;
    QList<BiffString> strings_;
    quint32 stringReferences_ = 0;
    std::vector<std::vector<quint32>> sheetStrings_;
    std::vector<qsizetype> sheetOffsetFields_;
};

} // namespace

QByteArray conditionalRuleBody(const ConditionalRule& rule) {
    return body([&](ByteWriter& w) {
        w.u8(unsigned(rule.kind));
        w.u8(unsigned(rule.op));
        w.u16(unsigned(rule.formula1.size()));
        w.u16(unsigned(rule.formula2.size()));
        // Differential formatting with only a font part: every other part is "not changed".
        w.u32(0x843FFFFF);
        w.u16(0x8002);
        w.zeros(64);       // no font name
        w.u32(0xFFFFFFFF); // height unchanged
        w.u32(rule.fontStrike.value_or(false) ? 0x80 : 0);
        w.u16(0xFFFF); // weight unchanged
        w.u16(0xFFFF); // escapement unchanged
        w.u8(0xFF);    // underline unchanged
        w.u8(0);
        w.u8(0);
        w.u8(0);
        w.u32(rule.fontColor ? quint32(*rule.fontColor) : 0xFFFFFFFF);
        w.u32(0);
        w.u32(0x1A | (rule.fontStrike ? 0 : 0x80)); // italic, outline, shadow unchanged
        w.u32(1);                                   // escapement unchanged
        w.u32(1);                                   // underline unchanged
        w.u32(1);                                   // weight unchanged
        w.u32(0);
        w.u32(0);
        w.u32(0);
        w.u16(1);
        w.bytes(rule.formula1);
        w.bytes(rule.formula2);
    });
}

Status writeWorkbook(const Workbook& book, ByteSink& sink) {
    QList<CfbEntry> entries;
    QByteArray rootClsid;
    for (const RawRecord& record : book.records) {
        std::optional<CfbEntry> entry = otherStreamEntry(record);
        if (!entry) continue;
        if (entry->path.isEmpty())
            rootClsid = entry->clsid;
        else
            entries.append(*entry);
    }
    return CompoundFile::write(
        sink, u"Workbook"_s, [&book](ByteSink& to) { return WorkbookWriter(book, &to).write(); },
        std::move(entries), rootClsid);
}

QByteArray writeWorkbook(const Workbook& book) {
    // Room for the whole file at once: grown a piece at a time, it would be moved again and again.
    MemorySink sink;
    sink.reserve(65536 + cellSlotCount(book) * 16);
    // Nothing in memory fails but the memory itself, which throws.
    (void)writeWorkbook(book, sink);
    return sink.take();
}

Status writeWorkbook(const Workbook& book, QIODevice& device) {
    QByteArray bytes;
    try {
        bytes = writeWorkbook(book);
    } catch (const std::bad_alloc&) {
        return Error{u"Не хватило памяти, чтобы записать книгу."_s, {}};
    }
    qsizetype written = 0;
    while (written < bytes.size()) {
        const qint64 n = device.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            return Error{u"Не удалось записать книгу: запись на диск прервалась (нет места на диске или "
                         u"устройство недоступно)."_s,
                         device.errorString()};
        written += qsizetype(n);
    }
    return Status::success();
}

} // namespace skyledger::xls
