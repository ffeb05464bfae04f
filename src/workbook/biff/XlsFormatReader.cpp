#include "workbook/biff/XlsFormatReader.h"

#include "workbook/biff/BiffRecordStream.h"

using namespace Qt::StringLiterals;

namespace skyledger::xls {

namespace {

BorderLine border(quint32 style, quint32 color) {
    BorderLine line;
    line.style = style <= 13 ? BorderStyle(style) : BorderStyle::Thin;
    line.color = quint8(color & 0x7F);
    return line;
}

// Where style number `style` goes when written: styles 0-14 first, the default cell format at
// 15 (where every reader expects it), then the remaining styles.
int styleXfNumber(int style) {
    return style < 15 ? style : style + 1;
}

} // namespace

void FormatReader::readFont(ByteReader& in) {
    Font font;
    font.heightTwips = in.u16();
    const quint16 options = in.u16();
    font.colorIndex = in.u16();
    // Writers disagree on the old bold bit (LibreOffice leaves it clear): the weight decides, the
    // bit is kept for the readers that look at it.
    font.weight = in.u16();
    const quint16 escapement = in.u16();
    font.escapement = escapement <= 2 ? Escapement(escapement) : Escapement::None;
    const quint8 underline = in.u8();
    font.underline =
        (underline <= 2 || underline == 0x21 || underline == 0x22) ? Underline(underline) : Underline::Single;
    font.family = in.u8();
    font.charset = in.u8();
    in.u8();
    font.name = readUnicodeString(in, true);
    font.boldFlag = options & 0x01;
    font.italic = options & 0x02;
    font.strike = options & 0x08;
    font.outline = options & 0x10;
    font.shadow = options & 0x20;
    font.condense = options & 0x40;
    font.extend = options & 0x80;
    fonts_.push_back(font);
}

void FormatReader::readFormat(ByteReader& in) {
    const quint16 id = in.u16();
    numberFormats_.insert(id, readUnicodeString(in));
}

void FormatReader::readXf(ByteReader& in) {
    XfRecord xf;
    xf.font = in.u16();
    xf.format = in.u16();
    xf.typeProtection = in.u16();
    xf.alignment = in.u8();
    xf.rotation = in.u8();
    xf.indent = in.u8();
    xf.used = in.u8();
    xf.border1 = in.u32();
    xf.border2 = in.u32();
    xf.colors = in.u16();
    xfs_.push_back(xf);
}

void FormatReader::readPalette(ByteReader& in, Workbook& book) {
    const quint16 count = in.u16();
    book.palette.clear();
    for (quint16 i = 0; i < count && i < 56; ++i) {
        const quint32 r = in.u8();
        const quint32 g = in.u8();
        const quint32 b = in.u8();
        in.u8();
        book.palette.push_back((r << 16) | (g << 8) | b);
    }
}

const Font& FormatReader::fontAt(quint16 index) const {
    static const Font fallback;
    // Font index 4 does not exist in the file format: the fifth FONT record is number 5.
    const size_t i = index < 4 ? index : size_t(index) - 1;
    if (index == 4 || i >= fonts_.size()) return fonts_.empty() ? fallback : fonts_.front();
    return fonts_[i];
}

void FormatReader::throwUnknownXf(quint16 xf) const {
    throw BiffError(u"ссылка на формат ячейки №%1, а в книге их %2"_s.arg(xf).arg(xfFormat_.size()));
}

QString FormatReader::numberFormatText(quint16 id) const {
    const auto it = numberFormats_.constFind(id);
    if (it != numberFormats_.constEnd()) return *it;
    const QString builtin = builtinNumberFormat(id);
    if (!builtin.isEmpty()) return builtin;
    return u"General"_s;
}

CellFormat FormatReader::toFormat(const XfRecord& xf) const {
    CellFormat f;
    f.font = fontAt(xf.font);
    f.numberFormat = numberFormatText(xf.format);
    f.locked = xf.typeProtection & 0x0001;
    f.formulaHidden = xf.typeProtection & 0x0002;
    f.horizontal = HAlign(xf.alignment & 0x07);
    f.wrap = xf.alignment & 0x08;
    const quint8 vertical = (xf.alignment >> 4) & 0x07;
    f.vertical = vertical <= 4 ? VAlign(vertical) : VAlign::Bottom;
    f.justifyLast = xf.alignment & 0x80;
    f.rotation = xf.rotation;
    f.indent = xf.indent & 0x0F;
    f.shrink = xf.indent & 0x10;
    f.readingOrder = (xf.indent >> 6) & 0x03;
    f.usedAttributes = xf.used & 0xFC;
    f.left = border(xf.border1 & 0x0F, (xf.border1 >> 16) & 0x7F);
    f.right = border((xf.border1 >> 4) & 0x0F, (xf.border1 >> 23) & 0x7F);
    f.top = border((xf.border1 >> 8) & 0x0F, xf.border2 & 0x7F);
    f.bottom = border((xf.border1 >> 12) & 0x0F, (xf.border2 >> 7) & 0x7F);
    f.diagonal = border((xf.border2 >> 21) & 0x0F, (xf.border2 >> 14) & 0x7F);
    f.diagonalDown = xf.border1 & 0x40000000;
    f.diagonalUp = xf.border1 & 0x80000000;
    f.fillPattern = quint8((xf.border2 >> 26) & 0x3F);
    f.patternColor = quint8(xf.colors & 0x7F);
    f.patternBackground = quint8((xf.colors >> 7) & 0x7F);
    return f;
}

CellFormat FormatReader::cellFormat(size_t i) const {
    CellFormat f = toFormat(xfs_[i]);
    const quint16 parent = xfs_[i].parent();
    f.parentStyle = quint16(parent < xfStyle_.size() && xfStyle_[parent] >= 0 ? xfStyle_[parent] : 0);
    // The writer marks every attribute of a cell format as its own (what it shows is in the
    // XF itself), so the flags as read are not kept for cell formats.
    f.usedAttributes = 0;
    return f;
}

// XF 15, or the first cell XF when that is a style or missing; xfs_.size() for none.
size_t FormatReader::defaultCellXf() const {
    size_t defaultXf = 15;
    if (defaultXf < xfs_.size() && !xfs_[defaultXf].isStyle()) return defaultXf;
    for (size_t i = 0; i < xfs_.size(); ++i)
        if (!xfs_[i].isStyle()) return i;
    return xfs_.size();
}

// STYLE records name style XFs by number; the writer puts the styles at new numbers.
void FormatReader::renumberStyleRecords(Workbook& book) const {
    for (qsizetype at : styleRecords_) {
        QByteArray& body = book.records[size_t(at)].data;
        if (body.size() < 2) continue;
        const quint16 field = quint16(quint8(body[0]) | (quint8(body[1]) << 8));
        const quint16 xf = field & 0x0FFF;
        const int style = xf < xfStyle_.size() && xfStyle_[xf] >= 0 ? xfStyle_[xf] : 0;
        const quint16 renumbered = quint16((field & 0xF000) | quint16(styleXfNumber(style)));
        body[0] = char(renumbered & 0xFF);
        body[1] = char(renumbered >> 8);
    }
}

void FormatReader::build(Workbook& book) {
    xfStyle_.assign(xfs_.size(), -1);
    for (size_t i = 0; i < xfs_.size(); ++i) {
        if (!xfs_[i].isStyle()) continue;
        xfStyle_[i] = int(book.styleFormats.size());
        CellFormat style = toFormat(xfs_[i]);
        style.parentStyle = 0;
        book.styleFormats.push_back(style);
    }
    const size_t defaultXf = defaultCellXf();
    if (defaultXf < xfs_.size()) book.formats().setDefault(cellFormat(defaultXf));
    xfFormat_.assign(xfs_.size(), 0);
    for (size_t i = 0; i < xfs_.size(); ++i)
        if (!xfs_[i].isStyle() && i != defaultXf) xfFormat_[i] = book.formats().intern(cellFormat(i));
    renumberStyleRecords(book);
}

} // namespace skyledger::xls
