#include "workbook/biff/XlsReader.h"

#include "base/BoundedFile.h"

#include "workbook/biff/BiffKnownRecords.h"
#include "workbook/biff/BiffRecordIds.h"
#include "workbook/biff/BiffRecordStream.h"
#include "workbook/biff/CompoundFile.h"
#include "workbook/biff/XlsAnchors.h"
#include "workbook/biff/XlsOtherStreams.h"
#include "workbook/biff/XlsSharedFormula.h"
#include "workbook/biff/XlsWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <array>
#include <functional>
#include <map>
#include <new>

using namespace Qt::StringLiterals;

namespace skyledger::xls {

namespace {

// What a BOF record says about the file's format.
enum class BofVersion { Biff8, Biff5OrOlder };

// The fields of one XF record as stored.
struct XfRecord {
    quint16 font = 0;
    quint16 format = 0;
    quint16 typeProtection = 0;
    quint8 alignment = 0x20;
    quint8 rotation = 0;
    quint8 indent = 0;
    quint8 used = 0;
    quint32 border1 = 0;
    quint32 border2 = 0;
    quint16 colors = 0;

    bool isStyle() const { return typeProtection & 0x0004; }
    quint16 parent() const { return typeProtection >> 4; }
};

// A sheet as BOUNDSHEET lists it.
struct SheetEntry {
    quint32 offset = 0;
    quint8 state = 0;
    quint8 type = 0;
    QString name;
};

// A shared formula (SHRFMLA) waiting for the cells that use it.
struct SharedFormula {
    CellRange range;
    QByteArray tokens;
    QByteArray record; // the SHRFMLA body, kept when the formulas cannot be expanded
    int firstRow = 0;
    int firstCol = 0;
    bool expandable = true;
};

Error damaged(const QString& detail) {
    return Error{u"Файл книги Excel повреждён и не может быть прочитан."_s, detail};
}

Error biff5Error() {
    return Error{u"Формат Excel 5.0/95 (BIFF5) и более старые форматы не поддерживаются. Откройте файл в "
                 u"Excel или LibreOffice и сохраните его как «Книга Excel 97–2003 (.xls)»."_s,
                 {}};
}

Error encryptedError() {
    return Error{u"Файл защищён паролем (зашифрован); программа не расшифровывает такие файлы. Снимите "
                 u"пароль в Excel или LibreOffice и сохраните файл заново."_s,
                 u"запись FILEPASS"_s};
}

BofVersion bofVersion(const BiffRecord& bof) {
    if (bof.type != rec::Bof) return BofVersion::Biff5OrOlder; // BIFF2-4 use other BOF numbers
    ByteReader in(bof.data);
    const quint16 version = in.remaining() >= 2 ? in.u16() : 0;
    if (version == 0x0600 && bof.data.size() >= 8) return BofVersion::Biff8;
    return BofVersion::Biff5OrOlder;
}

quint16 bofSubstreamType(const BiffRecord& bof) {
    ByteReader in(bof.data);
    in.u16();
    return in.u16();
}

// A problem of a damaged file and where it was met. A strict read stops at the first one; a salvage
// read notes it and goes on with what can still be read.
struct DamageFound {
    QString text;
};

QString globalsPlace(qsizetype offset) {
    return u"общие сведения книги, смещение %1 в потоке книги"_s.arg(offset);
}

QString sheetPlace(const QString& sheet, qsizetype offset) {
    return u"лист «%1», смещение %2 в потоке книги"_s.arg(sheet).arg(offset);
}

QString recordName(quint16 type) {
    return u"0x%1"_s.arg(uint(type), 4, 16, QChar(u'0'));
}

// Body lengths of the records whose length the file format fixes (0: not fixed). A table, because
// every record of a sheet is looked up in it.
constexpr std::array<quint8, 0x300> kFixedLengths = [] {
    std::array<quint8, 0x300> lengths{};
    lengths[rec::Number] = 14;
    lengths[rec::Rk] = 10;
    lengths[rec::LabelSst] = 10;
    lengths[rec::Blank] = 6;
    lengths[rec::BoolErr] = 8;
    lengths[rec::Row] = 16;
    lengths[rec::Dimensions] = 14;
    lengths[rec::Xf] = 20;
    return lengths;
}();

[[noreturn]] void throwWrongLength(const BiffRecord& r) {
    throw BiffError(u"запись %1 длиной %2 байт вместо %3"_s.arg(recordName(r.type))
                        .arg(r.data.size())
                        .arg(kFixedLengths[r.type]));
}

// Refuses a record whose length the format fixes at another.
inline void checkFixedLength(const BiffRecord& r) {
    if (r.type < kFixedLengths.size() && kFixedLengths[r.type] != 0 && r.data.size() != kFixedLengths[r.type])
        [[unlikely]]
        throwWrongLength(r);
}

// Reads one workbook stream into the model.
class WorkbookStreamReader {
public:
    WorkbookStreamReader(QByteArrayView stream, bool salvage) : stream_(stream), salvage_(salvage) {}

    const QStringList& problems() const { return problems_; }

    // Notes a problem (`text` names it and its place); a strict read ends here.
    void flaw(const QString& text) {
        if (!salvage_) throw DamageFound{text};
        problems_.append(text);
    }

    Result<Workbook> read() {
        BiffRecordStream records(stream_);
        if (records.atEnd()) return damaged(u"поток книги пуст"_s);
        const BiffRecord bof = records.next();
        if (bof.type != rec::Bof && bof.type != 0x0009 && bof.type != 0x0209 && bof.type != 0x0409)
            return damaged(u"поток книги не начинается с записи BOF"_s);
        if (bofVersion(bof) != BofVersion::Biff8) return biff5Error();
        if (bofSubstreamType(bof) != 0x0005)
            return damaged(u"первая часть книги — не общие сведения книги (BOF типа 0x%1)"_s.arg(
                uint(bofSubstreamType(bof)), 4, 16, QChar(u'0')));
        if (auto error = readGlobals(records)) return *error;
        buildFormats();
        readSheets();
        // Adding sheets moves sheet numbers held elsewhere in the model, so these come after the sheets.
        book_.activeSheet = std::clamp(activeSheet_, 0, std::max(0, book_.sheetCount() - 1));
        book_.externSheets = std::move(externSheets_);
        for (DefinedName& name : pendingNames_) {
            if (name.sheetIndex >= book_.sheetCount()) name.sheetIndex = -1;
            book_.names.push_back(std::move(name));
        }
        return std::move(book_);
    }

private:
    // --- globals ---------------------------------------------------------------------------------
    // Reads up to the globals' EOF. A record that cannot be where it is (one running past the stream,
    // an unknown record number, a second BOF) means the reader lost its place: the globals end there.
    std::optional<Error> readGlobals(BiffRecordStream& records) {
        quint32 place = anchor::globals::AfterBof;
        while (true) {
            const qsizetype at = records.pos();
            if (records.atEnd()) {
                flaw(u"общие сведения книги обрываются без записи EOF (%1)"_s.arg(globalsPlace(at)));
                return std::nullopt;
            }
            const quint16 type = *records.peekType();
            if (!isKnownRecordType(type)) {
                flaw(u"запись с неизвестным номером %1 (%2)"_s.arg(recordName(type), globalsPlace(at)));
                return std::nullopt;
            }
            if (type == rec::Bof) {
                flaw(u"запись BOF внутри общих сведений книги (%1)"_s.arg(globalsPlace(at)));
                return std::nullopt;
            }
            BiffRecord r;
            std::vector<QByteArrayView> fragments;
            try {
                if (type == rec::Sst || type == rec::Name)
                    fragments = records.nextWithContinues(r);
                else
                    r = records.next();
            } catch (const BiffError& e) {
                flaw(u"%1 (%2)"_s.arg(e.detail(), globalsPlace(at)));
                return std::nullopt;
            }
            if (r.type == rec::Eof) {
                globalsEnd_ = records.pos();
                return std::nullopt;
            }
            if (r.type == rec::FilePass) return encryptedError();
            try {
                checkFixedLength(r);
                readGlobalRecord(r, fragments, place);
            } catch (const BiffError& e) {
                flaw(u"%1 (%2)"_s.arg(e.detail(), globalsPlace(at)));
            }
        }
    }

    void readGlobalRecord(const BiffRecord& r, std::vector<QByteArrayView>& fragments, quint32& place) {
        auto reach = [&place](quint32 p) { place = std::max(place, p); };
        ByteReader in(r.data);
        switch (r.type) {
        case rec::Sst: {
            bool exact = false;
            sst_ = readSharedStringTable(std::move(fragments), &exact);
            reach(anchor::globals::AfterSst);
            if (!exact)
                throw BiffError(u"таблица строк (SST) объявляет не столько строк, сколько в ней записано "
                                u"(прочитано %1)"_s.arg(sst_.size()));
            return;
        }
        case rec::Name: {
            QByteArray joined;
            for (QByteArrayView part : fragments)
                joined.append(part);
            readName(joined);
            reach(anchor::globals::AfterNames);
            return;
        }
        case rec::CodePage:
            book_.codepage = in.u16();
            return;
        case rec::DateMode:
            book_.setDate1904(in.u16() == 1);
            reach(anchor::globals::AfterDateMode);
            return;
        case rec::Window1:
            readWindow1(in);
            reach(anchor::globals::AfterWindow1);
            return;
        case rec::Font:
            fonts_.push_back(readFont(in));
            reach(anchor::globals::AfterFonts);
            return;
        case rec::Format: {
            const quint16 id = in.u16();
            numberFormats_.insert(id, readUnicodeString(in));
            reach(anchor::globals::AfterFormats);
            return;
        }
        case rec::Xf:
            xfs_.push_back(readXf(in));
            reach(anchor::globals::AfterXfs);
            return;
        case rec::Palette:
            readPalette(in);
            reach(anchor::globals::AfterPalette);
            return;
        case rec::BoundSheet:
            readBoundSheet(in);
            reach(anchor::globals::AfterSheets);
            return;
        case rec::ExternSheet:
            readExternSheet(in);
            reach(anchor::globals::AfterExternSheet);
            return;
        // Regenerated by the writer from the model, so not kept.
        case rec::InterfaceHdr:
        case rec::Mms:
        case rec::InterfaceEnd:
        case rec::WriteAccess:
        case rec::Dsf:
        case rec::Excel9File:
        case rec::TabId:
        case rec::FnGroupCount:
        case rec::Country:
        case rec::RecalcId:
        case rec::ExtSst:
            return;
        case rec::Style:
            styleRecords_.push_back(book_.records.size());
            [[fallthrough]];
        default:
            book_.records.push_back(RawRecord{r.type, QByteArray(r.data.data(), r.data.size()), place});
            return;
        }
    }

    void readWindow1(ByteReader& in) {
        book_.window.x = qint16(in.u16());
        book_.window.y = qint16(in.u16());
        book_.window.width = in.u16();
        book_.window.height = in.u16();
        book_.window.options = in.u16();
        activeSheet_ = in.u16();
        book_.firstVisibleTab = in.u16();
        book_.selectedTabCount = in.u16();
        book_.window.tabRatio = in.u16();
    }

    static Font readFont(ByteReader& in) {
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
        font.underline = (underline <= 2 || underline == 0x21 || underline == 0x22) ? Underline(underline)
                                                                                    : Underline::Single;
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
        return font;
    }

    static XfRecord readXf(ByteReader& in) {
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
        return xf;
    }

    void readPalette(ByteReader& in) {
        const quint16 count = in.u16();
        book_.palette.clear();
        for (quint16 i = 0; i < count && i < 56; ++i) {
            const quint32 r = in.u8();
            const quint32 g = in.u8();
            const quint32 b = in.u8();
            in.u8();
            book_.palette.push_back((r << 16) | (g << 8) | b);
        }
    }

    void readBoundSheet(ByteReader& in) {
        SheetEntry entry;
        entry.offset = in.u32();
        entry.state = in.u8() & 0x03;
        entry.type = in.u8();
        entry.name = readUnicodeString(in, true);
        sheetEntries_.push_back(entry);
    }

    void readExternSheet(ByteReader& in) {
        const quint16 count = in.u16();
        externSheets_.clear();
        for (quint16 i = 0; i < count; ++i) {
            ExternSheetRef ref;
            ref.supbook = in.u16();
            ref.firstSheet = qint16(in.u16());
            ref.lastSheet = qint16(in.u16());
            externSheets_.push_back(ref);
        }
    }

    void readName(QByteArrayView data) {
        ByteReader in(data);
        DefinedName name;
        name.options = in.u16();
        name.shortcut = in.u8();
        const quint8 nameLength = in.u8();
        const quint16 tokenLength = in.u16();
        in.u16();
        const quint16 itab = in.u16();
        const QByteArrayView counts = in.bytes(4);
        if (nameLength > 0) {
            const quint8 options = in.u8();
            const bool wide = options & 0x01;
            const QByteArrayView chars = in.bytes(qsizetype(nameLength) * (wide ? 2 : 1));
            for (quint8 i = 0; i < nameLength; ++i)
                name.name.append(QChar(char16_t(
                    wide ? (quint8(chars[2 * i]) | (quint8(chars[2 * i + 1]) << 8)) : quint8(chars[i]))));
        }
        if (name.options & 0x0020) {
            name.builtin = name.name.isEmpty() ? 0 : quint8(name.name.at(0).unicode());
            name.name = builtinNameText(*name.builtin);
        }
        name.tokens = in.bytes(tokenLength).toByteArray();
        const QByteArrayView rest = in.rest();
        if (!rest.isEmpty() || counts != QByteArrayView("\0\0\0\0", 4))
            name.extra = counts.toByteArray() + rest.toByteArray();
        name.sheetIndex = int(itab) - 1;
        pendingNames_.push_back(std::move(name));
    }

    // --- formats ---------------------------------------------------------------------------------
    const Font& fontAt(quint16 index) const {
        static const Font fallback;
        // Font index 4 does not exist in the file format: the fifth FONT record is number 5.
        const size_t i = index < 4 ? index : size_t(index) - 1;
        if (index == 4 || i >= fonts_.size()) return fonts_.empty() ? fallback : fonts_.front();
        return fonts_[i];
    }

    QString numberFormatText(quint16 id) const {
        const auto it = numberFormats_.constFind(id);
        if (it != numberFormats_.constEnd()) return *it;
        const QString builtin = builtinNumberFormat(id);
        if (!builtin.isEmpty()) return builtin;
        return u"General"_s;
    }

    static BorderLine border(quint32 style, quint32 color) {
        BorderLine line;
        line.style = style <= 13 ? BorderStyle(style) : BorderStyle::Thin;
        line.color = quint8(color & 0x7F);
        return line;
    }

    CellFormat toFormat(const XfRecord& xf) const {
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

    // Style XFs become the workbook's styles and cell XFs entries of the format table; the default
    // cell XF (number 15) becomes the table's default.
    void buildFormats() {
        xfStyle_.assign(xfs_.size(), -1);
        for (size_t i = 0; i < xfs_.size(); ++i) {
            if (!xfs_[i].isStyle()) continue;
            xfStyle_[i] = int(book_.styleFormats.size());
            CellFormat style = toFormat(xfs_[i]);
            style.parentStyle = 0;
            book_.styleFormats.push_back(style);
        }
        auto cellFormat = [this](size_t i) {
            CellFormat f = toFormat(xfs_[i]);
            const quint16 parent = xfs_[i].parent();
            f.parentStyle = quint16(parent < xfStyle_.size() && xfStyle_[parent] >= 0 ? xfStyle_[parent] : 0);
            // The writer marks every attribute of a cell format as its own (what it shows is in the
            // XF itself), so the flags as read are not kept for cell formats.
            f.usedAttributes = 0;
            return f;
        };
        size_t defaultXf = 15;
        if (defaultXf >= xfs_.size() || xfs_[defaultXf].isStyle()) {
            defaultXf = xfs_.size();
            for (size_t i = 0; i < xfs_.size(); ++i)
                if (!xfs_[i].isStyle()) {
                    defaultXf = i;
                    break;
                }
        }
        if (defaultXf < xfs_.size()) book_.formats().setDefault(cellFormat(defaultXf));
        xfFormat_.assign(xfs_.size(), 0);
        for (size_t i = 0; i < xfs_.size(); ++i)
            if (!xfs_[i].isStyle() && i != defaultXf) xfFormat_[i] = book_.formats().intern(cellFormat(i));
        // STYLE records name style XFs by number; the writer puts the styles at new numbers.
        for (qsizetype at : styleRecords_) {
            QByteArray& body = book_.records[size_t(at)].data;
            if (body.size() < 2) continue;
            const quint16 field = quint16(quint8(body[0]) | (quint8(body[1]) << 8));
            const quint16 xf = field & 0x0FFF;
            const int style = xf < xfStyle_.size() && xfStyle_[xf] >= 0 ? xfStyle_[xf] : 0;
            const quint16 renumbered = quint16((field & 0xF000) | quint16(styleXfNumber(style)));
            body[0] = char(renumbered & 0xFF);
            body[1] = char(renumbered >> 8);
        }
    }

    quint16 formatOf(quint16 xf) const {
        if (xf >= xfFormat_.size()) [[unlikely]]
            throwUnknownXf(xf);
        return xfFormat_[xf];
    }
    [[noreturn]] void throwUnknownXf(quint16 xf) const {
        throw BiffError(u"ссылка на формат ячейки №%1, а в книге их %2"_s.arg(xf).arg(xfFormat_.size()));
    }

    // --- sheets ----------------------------------------------------------------------------------
    // Reads the sheets in tab order. Each sheet's records must end (with its EOF) exactly where the
    // next sheet in the stream begins, and nothing but padding may follow the last one: a sheet that
    // ends early or late lost its place in the stream somewhere.
    void readSheets() {
        std::vector<quint32> starts;
        for (const SheetEntry& entry : sheetEntries_)
            starts.push_back(entry.offset);
        std::sort(starts.begin(), starts.end());
        if (std::adjacent_find(starts.begin(), starts.end()) != starts.end())
            flaw(u"два листа указаны по одному смещению в потоке книги"_s);
        if (globalsEnd_ && !starts.empty() && *globalsEnd_ != starts.front())
            flaw(u"общие сведения книги кончаются на смещении %1, а первый лист начинается на смещении %2"_s
                     .arg(*globalsEnd_)
                     .arg(starts.front()));
        for (const SheetEntry& entry : sheetEntries_) {
            const std::optional<qsizetype> end = readSheet(entry);
            if (!end) continue;
            const auto next = std::upper_bound(starts.begin(), starts.end(), entry.offset);
            if (next != starts.end()) {
                if (*end != qsizetype(*next))
                    flaw(u"лист «%1» кончается на смещении %2, а следующий лист начинается на смещении %3"_s
                             .arg(entry.name)
                             .arg(*end)
                             .arg(*next));
            } else if (stream_.sliced(*end).count('\0') != stream_.size() - *end) {
                flaw(u"за последним листом в потоке книги лишние данные (%1)"_s.arg(
                    sheetPlace(entry.name, *end)));
            }
        }
    }

    // Reads one sheet; returns where its records end, or nullopt when they could not be read to the end.
    std::optional<qsizetype> readSheet(const SheetEntry& entry) {
        Worksheet& sheet = book_.addSheet(entry.name);
        sheet.visibility = entry.state;
        sheet.sheetType = entry.type;
        if (entry.offset >= quint32(stream_.size())) {
            flaw(u"данные листа «%1» указаны по смещению %2, за концом потока книги (%3 байт)"_s
                     .arg(entry.name)
                     .arg(entry.offset)
                     .arg(stream_.size()));
            return std::nullopt;
        }
        BiffRecordStream records(stream_, entry.offset);
        BiffRecord bof;
        try {
            bof = records.next();
        } catch (const BiffError& e) {
            flaw(u"%1 (%2)"_s.arg(e.detail(), sheetPlace(entry.name, entry.offset)));
            return std::nullopt;
        }
        if (bof.type != rec::Bof) {
            flaw(u"данные листа не начинаются с записи BOF (%1)"_s.arg(sheetPlace(entry.name, entry.offset)));
            return std::nullopt;
        }
        const quint16 kind = bofVersion(bof) == BofVersion::Biff8 ? bofSubstreamType(bof) : 0;
        if (entry.type != 0 || kind != 0x0010) return keepWholeSubstream(sheet, bof, records);
        SheetReader reader(*this, sheet);
        return reader.read(records);
    }

    // The next record of a substream, or nullopt (with the problem noted) when the stream runs out or
    // the reader has lost its place.
    Q_ALWAYS_INLINE std::optional<BiffRecord> nextRecord(BiffRecordStream& records, const QString& sheet) {
        const qsizetype at = records.pos();
        if (records.atEnd()) [[unlikely]]
            return lostPlace(u"данные листа обрываются без записи EOF"_s, sheet, at);
        const quint16 type = *records.peekType();
        if (!isKnownRecordType(type)) [[unlikely]]
            return lostPlace(u"запись с неизвестным номером %1"_s.arg(recordName(type)), sheet, at);
        try {
            BiffRecord r = records.next();
            // A record of the later versions' range repeats its own number first (the BOF excepted): one
            // that does not is another record whose number was damaged, and would be passed through
            // unread, taking a cell's value with it.
            if ((type & 0xFF00) == 0x0800 && type != rec::Bof &&
                (r.data.size() < 2 || quint16(quint8(r.data[0]) | (quint8(r.data[1]) << 8)) != type))
                [[unlikely]]
                return lostPlace(u"запись %1 не начинается со своего номера"_s.arg(recordName(type)), sheet,
                                 at);
            return r;
        } catch (const BiffError& e) {
            return lostPlace(e.detail(), sheet, at);
        }
    }

    // Notes where the reader lost its place in a sheet's records (out of line: the record loop stays small).
    Q_NEVER_INLINE std::nullopt_t lostPlace(const QString& problem, const QString& sheet, qsizetype at) {
        flaw(u"%1 (%2)"_s.arg(problem, sheetPlace(sheet, at)));
        return std::nullopt;
    }

    std::optional<qsizetype> keepWholeSubstream(Worksheet& sheet, const BiffRecord& bof,
                                                BiffRecordStream& records) {
        auto keep = [&sheet](const BiffRecord& r) {
            sheet.records.push_back(
                RawRecord{r.type, QByteArray(r.data.data(), r.data.size()), anchor::WholeSubstream});
        };
        keep(bof);
        int depth = 1;
        while (depth > 0) {
            const std::optional<BiffRecord> r = nextRecord(records, sheet.name);
            if (!r) {
                sheet.records.push_back(RawRecord{rec::Eof, {}, anchor::WholeSubstream});
                return std::nullopt;
            }
            keep(*r);
            if (r->type == rec::Bof)
                ++depth;
            else if (r->type == rec::Eof)
                --depth;
        }
        return records.pos();
    }

    class SheetReader {
    public:
        SheetReader(WorkbookStreamReader& book, Worksheet& sheet) : book_(book), sheet_(sheet) {}

        std::optional<qsizetype> read(BiffRecordStream& records) {
            const std::optional<qsizetype> end = readRecords(records);
            indexMerges();
            return end;
        }

    private:
        std::optional<qsizetype> readRecords(BiffRecordStream& records) {
            while (true) {
                const std::optional<BiffRecord> r = book_.nextRecord(records, sheet_.name);
                if (!r) return std::nullopt;
                if (r->type == rec::Eof) {
                    finish(r->offset);
                    return records.pos();
                }
                try {
                    if (r->type == rec::Bof) {
                        if (!keepEmbeddedSubstream(*r, records)) return std::nullopt;
                        continue;
                    }
                    checkFixedLength(*r);
                    handle(*r, records);
                } catch (const BiffError& e) {
                    book_.flaw(u"%1 (%2)"_s.arg(e.detail(), sheetPlace(sheet_.name, r->offset)));
                }
            }
        }

        void reach(quint32 p) { place_ = std::max(place_, p); }
        void keep(const BiffRecord& r, quint32 where) {
            sheet_.records.push_back(RawRecord{r.type, QByteArray(r.data.data(), r.data.size()), where});
        }

        // A chart embedded in the sheet is a BOF..EOF substream of its own, passed through whole.
        bool keepEmbeddedSubstream(const BiffRecord& bof, BiffRecordStream& records) {
            keep(bof, place_);
            int depth = 1;
            while (depth > 0) {
                const std::optional<BiffRecord> r = book_.nextRecord(records, sheet_.name);
                if (!r) return false;
                keep(*r, place_);
                if (r->type == rec::Bof)
                    ++depth;
                else if (r->type == rec::Eof)
                    --depth;
            }
            return true;
        }

        // Checks a cell record at `row`, columns `firstCol`..`lastCol`, against what the sheet declared:
        // its DIMENSIONS, INDEX, its block of rows, the order of the cells in a block, and cells met
        // before. Real writers keep to all of it (Gnumeric's DIMENSIONS end one short: tolerated).
        void checkCell(int row, int firstCol, int lastCol) {
            if (firstCol > lastCol) throw BiffError(u"запись ячеек без ячеек"_s);
            if (lastCol >= kMaxColumns)
                throw BiffError(
                    u"ячейка %1 за последним столбцом листа"_s.arg(cellAddress(row, kMaxColumns - 1)));
            if (dims_ && (row < dims_->firstRow || row > dims_->lastRow || firstCol < dims_->firstCol ||
                          lastCol > dims_->lastCol))
                throw BiffError(u"ячейка %1 вне размеров листа, объявленных записью DIMENSIONS"_s.arg(
                    cellAddress(row, firstCol)));
            if (index_ && (row < index_->firstRow || row >= index_->lastRow))
                throw BiffError(u"ячейка %1 вне строк, названных индексом строк (INDEX)"_s.arg(
                    cellAddress(row, firstCol)));
            if (usesRows_) {
                // Gnumeric leaves out the ROW records of plain rows (a block may have none), so a cell's
                // row need not have one; but it never lies above the rows of its block.
                if (inBlock_ && row < blockRows_.front())
                    throw BiffError(
                        u"ячейка %1 вне блока строк, в котором записана"_s.arg(cellAddress(row, firstCol)));
                if (lastCell_ && std::pair(row, firstCol) <= *lastCell_)
                    throw BiffError(u"ячейка %1 записана после ячейки %2, не по порядку"_s.arg(
                        cellAddress(row, firstCol), cellAddress(lastCell_->first, lastCell_->second)));
                lastCell_ = std::pair(row, lastCol);
            }
            for (int c = firstCol; c <= lastCol; ++c)
                if (sheet_.hasCell(row, c))
                    throw BiffError(u"ячейка %1 записана в файле дважды"_s.arg(cellAddress(row, c)));
        }

        // A ROW record opens a block of rows when none is open; the cells that follow belong to them.
        void rowRecord(qsizetype offset, int row) {
            usesRows_ = true;
            if (!inBlock_) {
                blockRows_.clear();
                inBlock_ = true;
                blockStart_ = offset;
                lastCell_.reset();
            }
            blockRows_.push_back(row);
        }

        // DBCELL closes a block: it points back at the block's first ROW record, and a block holds at
        // most 32 rows in ascending order, below those of the block before.
        void dbCell(const BiffRecord& r) {
            ++dbCells_;
            ByteReader in(r.data);
            const quint32 back = in.u32();
            if (in.remaining() % 2 != 0)
                throw BiffError(u"запись DBCELL неверной длины %1"_s.arg(r.data.size()));
            if (!inBlock_) return; // Excel writes one for a block of rows without ROW records too
            inBlock_ = false;
            lastCell_.reset();
            if (r.offset - qsizetype(back) != blockStart_)
                throw BiffError(
                    u"индекс блока строк (DBCELL) указывает на смещение %1, а блок начинается на %2"_s
                        .arg(r.offset - qsizetype(back))
                        .arg(blockStart_));
            if (blockRows_.size() > 32 || !std::is_sorted(blockRows_.begin(), blockRows_.end()) ||
                std::adjacent_find(blockRows_.begin(), blockRows_.end()) != blockRows_.end())
                throw BiffError(u"записи ROW блока строк не идут по возрастанию (строки %1…%2)"_s
                                    .arg(blockRows_.front() + 1)
                                    .arg(blockRows_.back() + 1));
            if (blockRows_.front() <= previousBlockEnd_)
                throw BiffError(u"блок строк %1…%2 идёт после блока, кончившегося строкой %3"_s
                                    .arg(blockRows_.front() + 1)
                                    .arg(blockRows_.back() + 1)
                                    .arg(previousBlockEnd_ + 1));
            previousBlockEnd_ = blockRows_.back();
        }

        void readIndex(ByteReader& in) {
            if ((in.size() - 16) % 4 != 0 || in.size() < 16)
                throw BiffError(u"запись INDEX неверной длины %1"_s.arg(in.size()));
            in.u32();
            RowSpan span;
            span.firstRow = int(in.u32());
            span.lastRow = int(std::min<quint32>(in.u32(), kMaxRows));
            indexBlocks_ = int((in.size() - 16) / 4);
            index_ = span;
        }

        void readDimensions(ByteReader& in) {
            Dimensions d;
            d.firstRow = int(std::min<quint32>(in.u32(), kMaxRows));
            d.lastRow = int(std::min<quint32>(in.u32(), kMaxRows));
            d.firstCol = in.u16();
            d.lastCol = in.u16();
            dims_ = d;
            sheet_.reserveRows(d.lastRow); // one past the last row
        }

        void finish(qsizetype eofOffset) {
            if (indexBlocks_ && *indexBlocks_ != dbCells_)
                book_.flaw(u"индекс строк (INDEX) называет %1 блоков строк, а записей DBCELL %2 (%3)"_s
                               .arg(*indexBlocks_)
                               .arg(dbCells_)
                               .arg(sheetPlace(sheet_.name, eofOffset)));
        }

        void handle(const BiffRecord& r, BiffRecordStream& records) {
            ByteReader in(r.data);
            switch (r.type) {
            // INDEX, DBCELL and DIMENSIONS are regenerated by the writer; read here only to check the cells.
            case rec::Index:
                readIndex(in);
                return;
            case rec::DbCell:
                dbCell(r);
                return;
            case rec::Dimensions:
                readDimensions(in);
                reach(anchor::sheet::AfterDimensions);
                return;
            case rec::DefaultRowHeight:
                sheet_.defaultRowOptions = in.u16();
                sheet_.defaultRowHeightTwips = in.u16();
                reach(anchor::sheet::AfterDefaultRowHeight);
                return;
            case rec::DefColWidth:
                sheet_.defaultColumnWidth = in.u16();
                reach(anchor::sheet::AfterDefColWidth);
                return;
            case rec::StandardWidth:
                sheet_.standardWidthUnits = in.u16();
                reach(anchor::sheet::AfterColumns);
                return;
            case rec::ColInfo:
                readColInfo(in);
                reach(anchor::sheet::AfterColumns);
                return;
            case rec::Row:
                rowRecord(r.offset, quint16(quint8(r.data[0]) | (quint8(r.data[1]) << 8)));
                readRow(in);
                reach(anchor::sheet::AfterCells);
                return;
            case rec::Number: {
                const int row = in.u16(), col = in.u16();
                const quint16 xf = in.u16();
                setNumber(row, col, xf, in.f64());
                reach(anchor::sheet::AfterCells);
                return;
            }
            case rec::Rk: {
                const int row = in.u16(), col = in.u16();
                const quint16 xf = in.u16();
                setNumber(row, col, xf, rkValue(in.u32()));
                reach(anchor::sheet::AfterCells);
                return;
            }
            case rec::MulRk: {
                const int row = in.u16();
                int col = in.u16();
                const qsizetype count = (in.remaining() - 2) / 6;
                checkRun(r, row, col, count, 6);
                for (qsizetype i = 0; i < count; ++i, ++col) {
                    const quint16 xf = in.u16();
                    setNumber(row, col, xf, rkValue(in.u32()), false);
                }
                reach(anchor::sheet::AfterCells);
                return;
            }
            case rec::LabelSst: {
                const int row = in.u16(), col = in.u16();
                const quint16 xf = in.u16();
                const quint32 index = in.u32();
                if (index >= quint32(book_.sst_.size()))
                    throw BiffError(u"ячейка %1 ссылается на строку №%2 таблицы строк, в которой %3 строк"_s
                                        .arg(cellAddress(row, col))
                                        .arg(index)
                                        .arg(book_.sst_.size()));
                setSharedText(row, col, xf, index);
                reach(anchor::sheet::AfterCells);
                return;
            }
            case rec::Label:
            case rec::RString: {
                BiffCursor cursor(r.data);
                const int row = cursor.u16(), col = cursor.u16();
                const quint16 xf = cursor.u16();
                BiffString text = cursor.unicodeString();
                if (r.type == rec::RString && !cursor.atEnd()) {
                    const quint16 runs = cursor.u16();
                    for (quint16 i = 0; i < runs; ++i) {
                        RichRun run;
                        run.firstChar = cursor.u16();
                        run.font = cursor.u16();
                        text.runs.append(run);
                    }
                }
                setText(row, col, xf, text);
                reach(anchor::sheet::AfterCells);
                return;
            }
            case rec::BoolErr: {
                const int row = in.u16(), col = in.u16();
                const quint16 xf = in.u16();
                const quint8 value = in.u8();
                const bool isError = in.u8() != 0;
                checkCell(row, col, col);
                if (isError)
                    sheet_.setError(row, col, ErrorCode(value));
                else
                    sheet_.setBoolean(row, col, value != 0);
                sheet_.setFormatId(row, col, book_.formatOf(xf));
                reach(anchor::sheet::AfterCells);
                return;
            }
            case rec::Blank: {
                const int row = in.u16(), col = in.u16();
                const quint16 xf = in.u16();
                checkCell(row, col, col);
                sheet_.setFormatId(row, col, book_.formatOf(xf));
                reach(anchor::sheet::AfterCells);
                return;
            }
            case rec::MulBlank: {
                const int row = in.u16();
                int col = in.u16();
                const qsizetype count = (in.remaining() - 2) / 2;
                checkRun(r, row, col, count, 2);
                for (qsizetype i = 0; i < count; ++i, ++col)
                    sheet_.newCell(row, col, book_.formatOf(in.u16())); // checkRun found none there
                reach(anchor::sheet::AfterCells);
                return;
            }
            case rec::Formula:
                readFormula(r, records);
                reach(anchor::sheet::AfterCells);
                return;
            case rec::ShrFmla:
            case rec::Array:
            case rec::Table:
            case rec::String:
                // Out of place (not right after a formula): keep it where it was.
                keep(r, place_);
                return;
            case rec::MergedCells:
                if (stagedMerges_ == 0) reserveMerges(r, records);
                readMerges(in, r.offset);
                reach(anchor::sheet::AfterMerges);
                return;
            case rec::Window2:
                readWindow2(in);
                reach(anchor::sheet::AfterWindow2);
                return;
            case 0x00A0: { // SCL: zoom as a fraction
                const quint16 numerator = in.u16();
                const quint16 denominator = in.u16();
                if (denominator != 0 && numerator != 0)
                    sheet_.view.zoomPercent = quint16(std::clamp(numerator * 100 / denominator, 10, 400));
                reach(anchor::sheet::AfterWindow2);
                return;
            }
            case rec::Pane:
                readPane(in);
                reach(anchor::sheet::AfterPane);
                return;
            case rec::Selection:
                readSelection(in);
                reach(anchor::sheet::AfterSelection);
                return;
            case rec::CondFmt:
                readCondFmt(in);
                reach(anchor::sheet::AfterConditionalFormats);
                return;
            case rec::Cf:
                readCf(r.data);
                reach(anchor::sheet::AfterConditionalFormats);
                return;
            default:
                keep(r, place_);
                return;
            }
        }

        static double rkValue(quint32 rk) {
            double value;
            if (rk & 0x02) {
                value = double(qint32(rk) >> 2);
            } else {
                const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
                std::memcpy(&value, &bits, sizeof value);
            }
            return (rk & 0x01) ? value / 100 : value;
        }

        // MULRK and MULBLANK: a whole number of entries, and the last column they name agrees.
        void checkRun(const BiffRecord& r, int row, int col, qsizetype count, int entrySize) {
            if (count < 1 || (r.data.size() - 6) % entrySize != 0)
                throw BiffError(u"запись %1 неверной длины %2"_s.arg(recordName(r.type)).arg(r.data.size()));
            ByteReader tail(r.data.sliced(r.data.size() - 2));
            const int last = tail.u16();
            if (last != col + count - 1)
                throw BiffError(u"запись %1 называет последним столбец %2, а ячеек в ней до столбца %3"_s
                                    .arg(recordName(r.type))
                                    .arg(last + 1)
                                    .arg(col + count));
            checkCell(row, col, int(col + count - 1));
        }

        // A new cell gets its XF's format with it, so the format its position would show is never
        // worked out for it. An XF index beyond the table leaves the value in (with the position's
        // format) and reports the record. `setValue` gives the new, empty cell its value.
        template <typename SetValue> void placeCell(int row, int col, quint16 xf, SetValue&& setValue) {
            const bool known = xf < book_.xfFormat_.size();
            Cell* cell = sheet_.newCell(row, col, known ? book_.xfFormat_[xf] : sheet_.formatId(row, col));
            if (!cell) [[unlikely]] // checkCell refused it first
                throw BiffError(u"ячейка %1 записана в файле дважды"_s.arg(cellAddress(row, col)));
            setValue(*cell);
            if (!known) [[unlikely]]
                book_.formatOf(xf); // throws the error that names the index
        }

        // `checked` false: a MULRK whose run was checked as a whole.
        void setNumber(int row, int col, quint16 xf, double value, bool checked = true) {
            if (checked) checkCell(row, col, col);
            placeCell(row, col, xf, [value](Cell& c) {
                c.kind = CellKind::Number;
                c.number = value;
            });
        }

        void setText(int row, int col, quint16 xf, const BiffString& text) {
            checkCell(row, col, col);
            if (text.runs.isEmpty()) {
                placeTextId(row, col, xf, sheet_.internText(text.text));
                return;
            }
            std::vector<TextRun> runs;
            runs.reserve(size_t(text.runs.size()));
            for (const RichRun& run : text.runs)
                runs.push_back(TextRun{run.firstChar, book_.book_.fonts().intern(book_.fontAt(run.font))});
            // A rich text is a string of its own in the sheet's pool, set the ordinary way.
            const bool known = xf < book_.xfFormat_.size();
            sheet_.setFormatId(row, col, known ? book_.xfFormat_[xf] : sheet_.formatId(row, col));
            sheet_.setRichText(row, col, text.text, std::move(runs));
            if (!known) book_.formatOf(xf);
        }

        void placeTextId(int row, int col, quint16 xf, quint32 id) {
            placeCell(row, col, xf, [id](Cell& c) {
                c.kind = CellKind::Text;
                c.index = id;
            });
        }

        // A cell showing a string of the shared table: a plain one is interned once for all its cells.
        void setSharedText(int row, int col, quint16 xf, quint32 index) {
            const BiffString& text = book_.sst_[index];
            if (!text.runs.isEmpty()) {
                setText(row, col, xf, text);
                return;
            }
            checkCell(row, col, col);
            if (sstTextIds_.empty()) sstTextIds_.assign(size_t(book_.sst_.size()), kNotInterned);
            quint32& id = sstTextIds_[index];
            if (id == kNotInterned) id = sheet_.internText(text.text);
            placeTextId(row, col, xf, id);
        }

        void readColInfo(ByteReader& in) {
            const int first = in.u16();
            const int last = std::min<int>(in.u16(), kMaxColumns - 1);
            const quint16 width = in.u16();
            const quint16 xf = in.u16();
            const quint16 options = in.remaining() >= 2 ? in.u16() : 0;
            for (int c = first; c <= last; ++c) {
                ColumnInfo& column = sheet_.column(c);
                column.widthUnits = width;
                column.format = book_.formatOf(xf);
                column.hidden = options & 0x0001;
                column.outlineLevel = quint8((options >> 8) & 0x07);
                column.collapsed = options & 0x1000;
                column.present = true;
            }
        }

        void readRow(ByteReader& in) {
            const int r = in.u16();
            in.u16();
            const int columnsEnd = in.u16(); // one past the row's last cell
            sheet_.reserveCells(r, columnsEnd);
            const quint16 height = in.u16();
            in.u16();
            in.u16();
            const quint16 options = in.u16();
            const quint16 xf = in.u16();
            RowInfo& row = sheet_.row(r);
            row.heightTwips = height & 0x7FFF;
            row.defaultHeightFlag = height & 0x8000;
            row.outlineLevel = quint8(options & 0x07);
            row.collapsed = options & 0x0010;
            row.hidden = options & 0x0020;
            row.customHeight = options & 0x0040;
            row.hasFormat = options & 0x0080;
            row.format = row.hasFormat ? book_.formatOf(xf & 0x0FFF) : 0;
            row.present = true;
        }

        void readFormula(const BiffRecord& r, BiffRecordStream& records) {
            ByteReader in(r.data);
            const int row = in.u16(), col = in.u16();
            const quint16 xf = in.u16();
            const QByteArrayView result = in.bytes(8);
            Formula formula;
            formula.flags = in.u16();
            in.u32();
            const quint16 tokenLength = in.u16();
            formula.tokens = in.bytes(tokenLength).toByteArray();
            const QByteArrayView extra = in.rest();
            bool stringFollows = false;
            if (quint8(result[6]) == 0xFF && quint8(result[7]) == 0xFF) {
                switch (quint8(result[0])) {
                case 0:
                    stringFollows = true;
                    formula.cached = CellValue::fromText(QString());
                    break;
                case 1:
                    formula.cached = CellValue::fromBoolean(result[2] != 0);
                    break;
                case 2:
                    formula.cached = CellValue::fromError(ErrorCode(quint8(result[2])));
                    break;
                default:
                    formula.cached = CellValue::fromText(QString());
                    break;
                }
            } else {
                formula.cached = CellValue::fromNumber(ByteReader(result).f64());
            }
            const quint32 here = anchor::atCell(row, col);
            // The records that belong to this formula follow it directly.
            while (true) {
                const std::optional<quint16> next = records.peekType();
                if (next == rec::String && stringFollows) {
                    BiffRecord head;
                    BiffCursor cursor(records.nextWithContinues(head));
                    formula.cached = CellValue::fromText(cursor.unicodeString().text);
                    stringFollows = false;
                } else if (next == rec::ShrFmla) {
                    readSharedFormula(records.next(), here);
                } else if (next == rec::Array || next == rec::Table) {
                    keep(records.next(), here);
                } else {
                    break;
                }
            }
            if (stringFollows)
                throw BiffError(u"за формулой в ячейке %1 нет записи STRING с её текстовым результатом"_s.arg(
                    cellAddress(row, std::min(col, kMaxColumns - 1))));
            checkCell(row, col, col);
            // A cell that uses a shared formula gets its own copy of the tokens.
            if (formula.tokens.size() == 5 && quint8(formula.tokens[0]) == 0x01) {
                ByteReader exp(formula.tokens);
                exp.u8();
                const int baseRow = exp.u16(), baseCol = exp.u16();
                const auto it = shared_.find({baseRow, baseCol});
                if (it != shared_.end() && it->second.range.contains(row, col)) {
                    SharedFormula& group = it->second;
                    if (group.expandable) {
                        if (auto tokens = expandSharedFormula(group.tokens, row, col))
                            formula.tokens = *tokens;
                    }
                }
            }
            if (!extra.isEmpty())
                sheet_.records.push_back(RawRecord{rec::Formula, extra.toByteArray(), here});
            sheet_.setFormula(row, col, std::move(formula));
            sheet_.setFormatId(row, col, book_.formatOf(xf));
        }

        void readSharedFormula(const BiffRecord& r, quint32 here) {
            ByteReader in(r.data);
            SharedFormula group;
            group.range.firstRow = in.u16();
            group.range.lastRow = in.u16();
            group.range.firstCol = in.u8();
            group.range.lastCol = in.u8();
            in.u8();
            in.u8();
            const quint16 tokenLength = in.u16();
            group.tokens = in.bytes(tokenLength).toByteArray();
            group.expandable = in.atEnd() && expandSharedFormula(group.tokens, 0, 0).has_value();
            const auto cell = anchor::cellOf(here);
            // Formulas that cannot be given their own tokens stay shared: the SHRFMLA goes back after
            // the first formula, and every cell keeps its reference to it.
            if (!group.expandable) keep(r, here);
            // The first formula names the group by its own position, which is the range's top left
            // in files from Excel; index it under both to be safe.
            shared_[{group.range.firstRow, group.range.firstCol}] = group;
            if (cell && (cell->first != group.range.firstRow || cell->second != group.range.firstCol))
                shared_[{cell->first, cell->second}] = group;
        }

        // Room for the areas of `first` and of the MERGEDCELLS records right after it (a sheet keeps
        // them together), counted by what their lengths can hold: the list of 200,000 areas of a big
        // logbook then never grows by copying, which left the old copies behind in memory.
        void reserveMerges(const BiffRecord& first, BiffRecordStream records) {
            const auto areasIn = [](const BiffRecord& r) {
                return std::max<qsizetype>(r.data.size() - 2, 0) / 8;
            };
            qsizetype areas = areasIn(first);
            try {
                while (records.peekType() == rec::MergedCells)
                    areas += areasIn(records.next());
            } catch (const BiffError&) {
                // a damaged record ends the count; reading it reports it
            }
            sheet_.merges.reserveStaged(size_t(areas));
        }

        // Every area within the sheet and clear of the others; single cells (some writers list them)
        // merge nothing and are dropped.
        void readMerges(ByteReader& in, qsizetype offset) {
            const quint16 count = in.u16();
            if (in.remaining() != 8 * qsizetype(count))
                throw BiffError(
                    u"запись MERGEDCELLS объявляет %1 областей, а её длина %2 байт"_s.arg(count).arg(
                        in.size()));
            // The length is checked: the areas are read straight from the body.
            const auto* field = reinterpret_cast<const uchar*>(in.rest().data());
            const auto next = [&field] {
                const int value = field[0] | (field[1] << 8);
                field += 2;
                return value;
            };
            for (quint16 i = 0; i < count; ++i) {
                CellRange area;
                area.firstRow = next();
                area.lastRow = next();
                area.firstCol = next();
                area.lastCol = next();
                if (!area.isValid())
                    throw BiffError(
                        u"объединённая область №%1 (строки %2–%3, столбцы %4–%5) неверна"_s.arg(i + 1)
                            .arg(area.firstRow + 1)
                            .arg(area.lastRow + 1)
                            .arg(area.firstCol + 1)
                            .arg(area.lastCol + 1));
                if (area.isSingleCell()) continue;
                sheet_.merges.stage(area);
                if (mergeRecords_.empty() || mergeRecords_.back().second != offset)
                    mergeRecords_.emplace_back(stagedMerges_, offset);
                ++stagedMerges_;
            }
        }

        // The sheet's areas are indexed once, when all are read: an area that overlaps one listed
        // before it is refused, named with the place of its record.
        void indexMerges() {
            for (const MergeIndex::Refused& refused : sheet_.merges.indexStaged()) {
                const auto record = std::prev(std::upper_bound(
                    mergeRecords_.begin(), mergeRecords_.end(), refused.position,
                    [](size_t at, const std::pair<size_t, qsizetype>& rec) { return at < rec.first; }));
                book_.flaw(u"объединённая область %1 перекрывает другую (%2)"_s.arg(
                    rangeAddress(refused.area), sheetPlace(sheet_.name, record->second)));
            }
        }

        void readWindow2(ByteReader& in) {
            const quint16 options = in.u16();
            SheetView& view = sheet_.view;
            view.showFormulas = options & 0x0001;
            view.showGridlines = options & 0x0002;
            view.showHeadings = options & 0x0004;
            sheet_.panes.frozen = options & 0x0008;
            view.showZeros = options & 0x0010;
            view.defaultGridColor = options & 0x0020;
            view.rightToLeft = options & 0x0040;
            view.showOutlineSymbols = options & 0x0080;
            view.tabSelected = options & 0x0200;
            view.pageBreakPreview = options & 0x0800;
            if (in.remaining() < 4) return;
            view.firstVisible.row = in.u16();
            view.firstVisible.col = in.u16();
            if (in.remaining() < 4) return;
            view.gridColorIndex = quint16(in.u32() & 0xFFFF);
            if (in.remaining() < 4) return;
            view.zoomPageBreakPreview = in.u16();
            view.zoomNormal = in.u16();
        }

        void readPane(ByteReader& in) {
            PaneLayout& panes = sheet_.panes;
            const quint16 x = in.u16();
            const quint16 y = in.u16();
            panes.scrollTopLeft.row = in.u16();
            panes.scrollTopLeft.col = in.u16();
            panes.activePane = in.u8() & 0x03;
            if (panes.frozen) {
                panes.frozenCols = x;
                panes.frozenRows = y;
            } else {
                panes.split = true;
                panes.splitXTwips = x;
                panes.splitYTwips = y;
            }
        }

        void readSelection(ByteReader& in) {
            PaneSelection selection;
            selection.pane = in.u8() & 0x03;
            selection.active.row = in.u16();
            selection.active.col = in.u16();
            selection.activeRange = in.u16();
            const quint16 count = in.u16();
            for (quint16 i = 0; i < count; ++i) {
                CellRange range;
                range.firstRow = in.u16();
                range.lastRow = in.u16();
                range.firstCol = in.u8();
                range.lastCol = in.u8();
                selection.ranges.push_back(range);
            }
            sheet_.selections.push_back(std::move(selection));
        }

        void readCondFmt(ByteReader& in) {
            ConditionalFormat format;
            in.u16(); // number of CF records: the ones that follow are counted as they come
            format.options = in.u16();
            in.skip(8); // bounding range, recomputed when written
            const quint16 count = in.u16();
            for (quint16 i = 0; i < count; ++i) {
                CellRange range;
                range.firstRow = in.u16();
                range.lastRow = in.u16();
                range.firstCol = in.u16();
                range.lastCol = in.u16();
                format.ranges.push_back(range);
            }
            // The number a writer gives by the format's place is no setting of its own.
            if (format.options == (sheet_.conditionalFormats.size() + 1) << 1) format.options = 0;
            sheet_.conditionalFormats.push_back(std::move(format));
            inConditionalFormat_ = true;
        }

        void readCf(QByteArrayView data) {
            if (sheet_.conditionalFormats.empty() || !inConditionalFormat_) {
                keep(BiffRecord{rec::Cf, data, 0}, place_);
                return;
            }
            ByteReader in(data);
            ConditionalRule rule;
            const quint8 kind = in.u8();
            rule.kind = kind == 2 ? ConditionKind::Formula : ConditionKind::CellValue;
            const quint8 op = in.u8();
            rule.op = op <= 8 ? ConditionOperator(op) : ConditionOperator::None;
            const quint16 length1 = in.u16();
            const quint16 length2 = in.u16();
            readDifferentialFont(in, rule);
            // The formulas sit at the end of the record, after the formatting.
            if (data.size() >= length1 + length2 + 6) {
                ByteReader tail(data.sliced(data.size() - length1 - length2));
                rule.formula1 = tail.bytes(length1).toByteArray();
                rule.formula2 = tail.bytes(length2).toByteArray();
            }
            // A rule whose record is what its fields make keeps nothing more: it is the same rule
            // as one made anew with those fields.
            if (data != QByteArrayView(conditionalRuleBody(rule))) rule.raw = data.toByteArray();
            sheet_.conditionalFormats.back().rules.push_back(std::move(rule));
        }

        // The font part of a rule's formatting: its colour and strikethrough, for the viewer.
        static void readDifferentialFont(ByteReader& in, ConditionalRule& rule) {
            try {
                const quint32 flags = in.u32();
                const quint16 flags2 = in.u16();
                if (flags & 0x02000000) { // number format part
                    if (flags2 & 0x0001)
                        in.skip(in.u16() - 2);
                    else
                        in.skip(2);
                }
                if (!(flags & 0x04000000)) return;
                const QByteArrayView font = in.bytes(118);
                ByteReader f(font);
                f.seek(68);
                const quint32 style = f.u32();
                f.seek(80);
                const qint32 color = f.i32();
                f.seek(88);
                const quint32 styleUnchanged = f.u32();
                if (color != -1) rule.fontColor = quint16(color);
                if (!(styleUnchanged & 0x80)) rule.fontStrike = (style & 0x80) != 0;
            } catch (const BiffError&) {
                // The formatting stays in the raw record; only the viewer's hints are missing.
            }
        }

        // DIMENSIONS as stored (the last row and column one past the end; Gnumeric's not).
        struct Dimensions {
            int firstRow = 0, lastRow = 0, firstCol = 0, lastCol = 0;
        };
        struct RowSpan {
            int firstRow = 0, lastRow = 0;
        };

        WorkbookStreamReader& book_;
        Worksheet& sheet_;
        quint32 place_ = anchor::sheet::AfterBof;
        std::optional<Dimensions> dims_;
        std::optional<RowSpan> index_;
        std::optional<int> indexBlocks_;
        int dbCells_ = 0;
        bool usesRows_ = false;
        bool inBlock_ = false;
        qsizetype blockStart_ = 0;
        std::vector<int> blockRows_;
        int previousBlockEnd_ = -1;
        std::optional<std::pair<int, int>> lastCell_;
        std::map<std::pair<int, int>, SharedFormula> shared_;
        // The merged areas are staged in the sheet's index as read and indexed at the sheet's end;
        // each MERGEDCELLS record is remembered by the count staged before it and its offset.
        size_t stagedMerges_ = 0;
        std::vector<std::pair<size_t, qsizetype>> mergeRecords_;
        bool inConditionalFormat_ = false;
        static constexpr quint32 kNotInterned = UINT32_MAX;
        std::vector<quint32> sstTextIds_; // shared string number -> the sheet's text id, once interned
    };

public:
    // Where style number `style` goes when written: styles 0-14 first, the default cell format at
    // 15 (where every reader expects it), then the remaining styles.
    static int styleXfNumber(int style) { return style < 15 ? style : style + 1; }

private:
    QByteArrayView stream_;
    bool salvage_ = false;
    QStringList problems_;
    std::optional<qsizetype> globalsEnd_; // where the globals' EOF ends
    Workbook book_;
    std::vector<Font> fonts_;
    QHash<quint16, QString> numberFormats_;
    std::vector<XfRecord> xfs_;
    std::vector<int> xfStyle_;
    std::vector<quint16> xfFormat_;
    std::vector<qsizetype> styleRecords_;
    QList<BiffString> sst_;
    std::vector<SheetEntry> sheetEntries_;
    std::vector<DefinedName> pendingNames_;
    std::vector<ExternSheetRef> externSheets_;
    int activeSheet_ = 0;
};

} // namespace

namespace {

Error damagedFileError(const QString& problem) {
    return Error{u"Файл книги Excel повреждён: %1. Программа не сохраняет изменения поверх повреждённой "
                 u"книги, чтобы не потерять записанное в ней."_s.arg(problem),
                 {}};
}

// Reads the workbook in the container; with `problems` given, a damaged file is read as far as it
// can be and its problems are listed there instead of refusing it.
Result<Workbook> readStreams(CompoundFile& container, QStringList* problems) {
    const bool salvage = problems != nullptr;
    try {
        std::optional<QByteArray> stream = container.stream(u"Workbook"_s);
        if (!stream) stream = container.stream(u"Book"_s);
        if (!stream) {
            // Excel 5.0/95 keeps its data in "Book"; without either this is no Excel workbook.
            return Error{u"В файле нет книги Excel: это документ другой программы или повреждённый файл."_s,
                         u"нет потока Workbook или Book"_s};
        }
        WorkbookStreamReader reader(*stream, salvage);
        // A stream that had to be left out would be missing from the file written back.
        for (const CfbSkippedStream& skipped : container.skippedStreams()) {
            QString name = skipped.path; // "\x05SummaryInformation": the control character is not shown
            name.removeIf([](QChar c) { return c.unicode() < 0x20; });
            reader.flaw(u"поток «%1» составного файла не читается: %2"_s.arg(name, skipped.detail));
        }
        Result<Workbook> book = reader.read();
        if (!book) return book;
        if (salvage) *problems = reader.problems();
        // The other streams (document properties, a VBA project...) go back into the rewritten file.
        if (!container.rootClsid().isEmpty())
            book->records.push_back(otherStreamRecord(CfbEntry{QString(), true, {}, container.rootClsid()}));
        for (const CfbEntry& entry : container.entries()) {
            if (entry.path.compare(u"Workbook"_s, Qt::CaseInsensitive) == 0 ||
                entry.path.compare(u"Book"_s, Qt::CaseInsensitive) == 0)
                continue;
            book->records.push_back(otherStreamRecord(entry));
        }
        return book;
    } catch (const DamageFound& e) {
        return damagedFileError(e.text);
    } catch (const BiffError& e) {
        return damaged(e.detail());
    } catch (const std::bad_alloc&) {
        return damaged(u"не хватило памяти при чтении"_s);
    } catch (const std::exception& e) {
        return damaged(QString::fromUtf8(e.what()));
    }
}

Result<Workbook> readBook(QByteArray fileBytes, QStringList* problems) {
    std::optional<CompoundFile> container;
    try {
        Result<CompoundFile> read = CompoundFile::read(std::move(fileBytes));
        if (!read) return read.error();
        container = std::move(read.value());
    } catch (const std::bad_alloc&) {
        return damaged(u"не хватило памяти при чтении"_s);
    }
    return readStreams(*container, problems);
}
} // namespace

Error changedWhileReadError() {
    return Error{u"Файл книги изменила другая программа, пока он читался: прочитанное не годится. "
                 u"Повторите, когда она закончит запись."_s,
                 u"файл изменил длину во время чтения"_s};
}

Result<QByteArray> readWorkbookFile(const QString& path) {
    const QFileInfo info(path);
    const QString name = QDir::toNativeSeparators(path);
    if (!info.exists())
        return Error{u"Не удаётся открыть файл книги «%1»: такого файла нет."_s.arg(name), {}};
    if (info.isDir()) return Error{u"«%1» — папка, а не файл книги."_s.arg(name), {}};
    if (!info.isFile())
        return Error{
            u"«%1» — не обычный файл (устройство, канал или сокет), книгу из него не прочитать."_s.arg(name),
            {}};
    if (info.size() > kMaxWorkbookFileBytes)
        return Error{
            u"Файл «%1» слишком велик для книги Excel 97–2003: %2 МБ, допустимо не больше %3 МБ."_s.arg(name)
                .arg(info.size() / (1024 * 1024))
                .arg(kMaxWorkbookFileBytes / (1024 * 1024)),
            {}};
    // A file that is shorter or longer than it was when measured is being written by another
    // program, and what was read of it is no workbook.
    Result<QByteArray> bytes = readBoundedFile(path, kMaxWorkbookFileBytes);
    if (!bytes)
        return Error{u"Не удаётся прочитать файл книги «%1»: %2"_s.arg(name, bytes.error().message),
                     bytes.error().detail};
    if (bytes->size() != info.size()) return changedWhileReadError();
    return bytes;
}

Result<Workbook> readWorkbook(QByteArray fileBytes) {
    return readBook(std::move(fileBytes), nullptr);
}

Result<Workbook> loadWorkbook(const QString& path) {
    Result<QByteArray> bytes = readWorkbookFile(path);
    if (!bytes) return bytes.error();
    return readBook(std::move(bytes.value()), nullptr);
}

Result<SalvagedWorkbook> salvageWorkbook(const QString& path) {
    Result<QByteArray> bytes = readWorkbookFile(path);
    if (!bytes) return bytes.error();
    QStringList problems;
    Result<Workbook> book = readBook(std::move(bytes.value()), &problems);
    if (!book) return book.error();
    return SalvagedWorkbook{std::move(book.value()), std::move(problems)};
}

} // namespace skyledger::xls
