/*
 * Gathers a workbook's fonts and number formats into numbered tables, then writes them and the XF
 * records that refer to them. The constructor fills the tables, so the numbers are settled before
 * the records go out. The XF records look their numbers up in the same tables, and the order they
 * are written in must agree with the arithmetic in cellXf and styleXf.
 */
#include "workbook/biff/XlsFormatWriter.h"

#include "workbook/biff/BiffRecordBody.h"
#include "workbook/biff/BiffRecordIds.h"

namespace skyledger::xls {

namespace {

// FONT keeps the name's length in one byte, hence the cut at 255 characters. The option bits are
// the ones FormatReader::readFont takes apart, so the two must change together.
QByteArray fontRecord(const Font& font) {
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

} // namespace

// styleCount_ is at least 15, which keeps the default cell XF at number 15 however few styles the
// book has: 3 styles count as 15, 20 as 20.
FormatTables::FormatTables(const Workbook& book)
    : book_(book), formatCount_(book.formats().size()),
      styleCount_(std::max<int>(kStyleSlots, int(book.styleFormats.size()))) {
    collectFonts();
    collectNumberFormats();
}

const Font& FormatTables::defaultFont() const {
    return book_.styleFormats.empty() ? book_.formats().defaultFormat().font
                                      : book_.styleFormats.front().font;
}

// The index follows from the position in fonts_, so the order of calls matters: a font added when
// fonts_ holds five gets index 6.
void FormatTables::addFont(const Font& font) {
    if (fontIndex_.contains(font)) return;
    // FONT index 4 does not exist in BIFF: the fifth font read is index 5.
    const quint16 index = quint16(fonts_.size() < 4 ? fonts_.size() : fonts_.size() + 1);
    fontIndex_.insert(font, index);
    fonts_.push_back(font);
}

void FormatTables::collectFonts() {
    // The first four fonts are the default font and its bold, italic and bold italic forms.
    Font base = defaultFont();
    fonts_.push_back(base);
    fontIndex_.insert(base, 0);
    // Bit 0 of the variant is bold and bit 1 italic, so 3 gives both.
    for (int variant = 1; variant < 4; ++variant) {
        Font f = base;
        f.setBold(variant & 1);
        f.italic = variant & 2;
        fonts_.push_back(f);
        // A variant equal to an earlier font still takes its slot in fonts_, because styleXfRecord
        // picks by position; its index stays that of the first one.
        if (!fontIndex_.contains(f)) fontIndex_.insert(f, quint16(variant));
    }
    for (const CellFormat& f : book_.styleFormats)
        addFont(f.font);
    for (int id = 0; id < book_.formats().size(); ++id)
        addFont(book_.formats().at(quint16(id)).font);
    // Rich text runs take their fonts from this table; one left out here would come back from
    // fontIndex as 0, the default font.
    for (int id = 0; id < book_.fonts().size(); ++id)
        addFont(book_.fonts().at(quint16(id)));
}

quint16 FormatTables::numberFormatId(const QString& format) {
    // A built-in format spelt differently ("GENERAL", a local currency) keeps its spelling in a
    // FORMAT record of its own.
    if (const auto builtin = builtinNumberFormatId(format);
        builtin && format == builtinNumberFormat(*builtin))
        return quint16(*builtin);
    const auto it = customFormatIds_.constFind(format);
    if (it != customFormatIds_.constEnd()) return *it;
    // The second custom format gets 165. writeNumberFormats works the id out again from the
    // position, so entries must not be reordered or removed.
    const quint16 id = quint16(kFirstCustomFormat + customFormats_.size());
    customFormatIds_.insert(format, id);
    customFormats_.push_back(format);
    return id;
}

void FormatTables::collectNumberFormats() {
    for (const CellFormat& f : book_.styleFormats)
        numberFormatId(f.numberFormat);
    for (int id = 0; id < book_.formats().size(); ++id)
        numberFormatId(book_.formats().at(quint16(id)).numberFormat);
}

void FormatTables::writeFonts(BiffStreamWriter& out) const {
    for (const Font& font : fonts_)
        out.record(rec::Font, fontRecord(font));
}

void FormatTables::writeNumberFormats(BiffStreamWriter& out) const {
    for (size_t i = 0; i < customFormats_.size(); ++i)
        out.record(rec::Format, body([&](ByteWriter& w) {
                       w.u16(unsigned(kFirstCustomFormat + i));
                       appendUnicodeString(w, customFormats_[i]);
                   }));
}

QByteArray FormatTables::xfRecord(const CellFormat& f, bool style, quint16 parentXf, quint8 defaultUsed) {
    return body([&](ByteWriter& w) {
        w.u16(fontIndex(f.font));
        w.u16(numberFormatId(f.numberFormat));
        // A style XF has 0xFFF in place of a parent, so a locked one gives 0xFFF5; a locked cell
        // XF with parent 16 gives 0x0101.
        w.u16((f.locked ? 0x0001 : 0) | (f.formulaHidden ? 0x0002 : 0) | (style ? 0x0004 : 0) |
              (unsigned(style ? 0x0FFF : parentXf) << 4));
        w.u8(unsigned(f.horizontal) | (f.wrap ? 0x08 : 0) | (unsigned(f.vertical) << 4) |
             (f.justifyLast ? 0x80 : 0));
        w.u8(f.rotation);
        w.u8((f.indent & 0x0F) | (f.shrink ? 0x10 : 0) | ((f.readingOrder & 0x03) << 6));
        w.u8(f.usedAttributes ? (f.usedAttributes & 0xFC) : defaultUsed);
        // The right colour ends at bit 29, just below the two diagonal flags, so without its mask
        // a colour of 128 would set bit 30.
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

QByteArray FormatTables::styleXfRecord(int style) {
    if (size_t(style) < book_.styleFormats.size())
        return xfRecord(book_.styleFormats[size_t(style)], true, 0, 0);
    // The standard set: "Normal" and fourteen styles on the first fonts.
    CellFormat f = book_.styleFormats.empty() ? CellFormat{} : book_.styleFormats.front();
    f.font = style >= 1 && style <= 2 ? fonts_[1] : style >= 3 && style <= 4 ? fonts_[2] : fonts_[0];
    if (book_.styleFormats.empty() && style == 0) f.font = defaultFont();
    // These defaults count only when the copied style has no used attributes of its own.
    return xfRecord(f, true, 0, style == 0 ? 0 : 0xF4);
}

QByteArray FormatTables::cellXfRecord(quint16 id) {
    const CellFormat& f = book_.formats().at(id);
    const int parent = f.parentStyle < styleCount() ? f.parentStyle : 0;
    CellFormat own = f;
    // With the flags cleared, xfRecord falls back to 0xFC, which marks all six attribute groups as
    // the cell's own.
    own.usedAttributes = 0;
    return xfRecord(own, false, styleXf(parent), 0xFC);
}

// XF numbers are plain positions in this sequence. With 17 styles, styles 0-14 are XF 0-14, format
// 0 is XF 15, styles 15 and 16 are XF 16 and 17, and format 1 is XF 18, the 17 + 1 that cellXf
// returns.
void FormatTables::writeXfs(BiffStreamWriter& out) {
    const int styles = styleCount();
    for (int i = 0; i < kStyleSlots; ++i)
        out.record(rec::Xf, styleXfRecord(i));
    out.record(rec::Xf, cellXfRecord(0));
    for (int i = kStyleSlots; i < styles; ++i)
        out.record(rec::Xf, styleXfRecord(i));
    for (int id = 1; id < book_.formats().size(); ++id)
        out.record(rec::Xf, cellXfRecord(quint16(id)));
}

void FormatTables::writeNormalStyle(BiffStreamWriter& out) {
    out.record(rec::Style, body([](ByteWriter& w) {
                   w.u16(0x8000); // built-in style "Normal" on XF 0
                   w.u8(0);
                   w.u8(0xFF);
               }));
}

} // namespace skyledger::xls
