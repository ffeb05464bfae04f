/*
 * Gives fonts and cell formats small numeric ids, translates built-in number formats between id
 * and text, and turns colour indexes into RGB values. In both tables an id is the position in a
 * vector, while a hash from value to id lets intern find an equal entry instead of adding another,
 * so vector and hash have to change together. The qHash functions serve those look-ups. The number
 * format and colour functions work from constant tables and keep no state.
 */
#include "workbook/model/CellFormat.h"

#include <QHashFunctions>

#include <array>

using namespace Qt::StringLiterals;

namespace skyledger::xls {

// Equal fonts must give equal hashes or intern would miss an existing entry, so a field may be
// hashed here only if equality compares it too.
size_t qHash(const Font& f, size_t seed) noexcept {
    QtPrivate::QHashCombine combine;
    seed = combine(seed, f.name);
    seed = combine(seed, f.heightTwips);
    seed = combine(seed, f.weight);
    seed = combine(seed, f.boldFlag);
    // Each switch gets its own bit, so italic alone gives 1, strike alone gives 2 and both give 3.
    const unsigned flags = (f.italic ? 1u : 0u) | (f.strike ? 2u : 0u) | (f.outline ? 4u : 0u) |
                           (f.shadow ? 8u : 0u) | (f.condense ? 16u : 0u) | (f.extend ? 32u : 0u);
    seed = combine(seed, flags);
    seed = combine(seed, static_cast<unsigned>(f.underline) | static_cast<unsigned>(f.escapement) << 8);
    seed = combine(seed, f.colorIndex);
    seed = combine(seed, static_cast<unsigned>(f.family) << 8 | f.charset);
    return seed;
}

namespace {
// Puts the style above the low eight bits that carry the colour: style 1 with colour 64 gives
// 0x0140. The callers shift a second line by 16 to fit two in one value.
unsigned borderKey(const BorderLine& b) {
    return static_cast<unsigned>(b.style) << 8 | b.color;
}
} // namespace

size_t qHash(const CellFormat& f, size_t seed) noexcept {
    QtPrivate::QHashCombine combine;
    seed = combine(seed, qHash(f.font));
    seed = combine(seed, f.numberFormat);
    // The small fields are packed side by side: alignments from bits 0 and 4, the three switches
    // at 8 to 10, reading order from 12, rotation from 16 and indent from 24. Overlapping fields
    // would only cost extra hash collisions, since a look-up also compares for equality.
    seed = combine(seed, static_cast<unsigned>(f.horizontal) | static_cast<unsigned>(f.vertical) << 4 |
                             (f.wrap ? 1u << 8 : 0u) | (f.justifyLast ? 1u << 9 : 0u) |
                             (f.shrink ? 1u << 10 : 0u) | static_cast<unsigned>(f.readingOrder) << 12 |
                             static_cast<unsigned>(f.rotation) << 16 | static_cast<unsigned>(f.indent) << 24);
    seed = combine(seed, borderKey(f.left) | borderKey(f.right) << 16);
    seed = combine(seed, borderKey(f.top) | borderKey(f.bottom) << 16);
    seed = combine(seed,
                   borderKey(f.diagonal) | (f.diagonalDown ? 1u << 16 : 0u) | (f.diagonalUp ? 1u << 17 : 0u));
    seed = combine(seed, static_cast<unsigned>(f.fillPattern) | static_cast<unsigned>(f.patternColor) << 8 |
                             static_cast<unsigned>(f.patternBackground) << 16);
    seed = combine(seed, (f.locked ? 1u : 0u) | (f.formulaHidden ? 2u : 0u) |
                             static_cast<unsigned>(f.usedAttributes) << 8 |
                             static_cast<unsigned>(f.parentStyle) << 16);
    return seed;
}

// Id 0 exists from the start, so a new Cell, whose format is 0, already refers to an entry, and
// setDefault can rely on formats_[0].
FormatTable::FormatTable() {
    formats_.push_back(CellFormat{});
    ids_.insert(formats_[0], 0);
}

quint16 FormatTable::intern(const CellFormat& format) {
    const auto it = ids_.constFind(format);
    if (it != ids_.cend()) return it.value();
    // The id is taken before the append, so it equals the index the new entry is about to get.
    const auto id = static_cast<quint16>(formats_.size());
    formats_.push_back(format);
    ids_.insert(format, id);
    return id;
}

// Replaces the entry behind id 0 in place, so whatever holds id 0 takes on the new format without
// being touched.
void FormatTable::setDefault(const CellFormat& format) {
    // Another id may already hold an equal format; it stays valid, and new look-ups find id 0.
    const auto it = ids_.constFind(formats_[0]);
    // The old default must leave the hash, or a later intern of it would return 0, which by then
    // stands for the new format. Interned again, it gets an id of its own.
    if (it != ids_.cend() && it.value() == 0) ids_.erase(it);
    formats_[0] = format;
    ids_.insert(format, 0);
}

quint16 FontTable::intern(const Font& font) {
    const auto it = ids_.constFind(font);
    if (it != ids_.cend()) return it.value();
    const auto id = static_cast<quint16>(fonts_.size());
    fonts_.push_back(font);
    ids_.insert(font, id);
    return id;
}

// An id past the end yields a default font instead of failing. The fallback is static because the
// returned reference must outlive the call.
const Font& FontTable::at(quint16 id) const {
    static const Font fallback;
    return id < fonts_.size() ? fonts_[id] : fallback;
}

namespace {

struct BuiltinFormat {
    int id;
    const char16_t* text;
};

// The built-in number formats every BIFF8 reader knows without a FORMAT record. Ids 27-36 and 50-58
// are dates whose text depends on the locale of an East Asian Excel; they get a text of our own that
// shows as a short date and takes the same id back to the file ("ID" is no locale number, so no
// format a user writes is spelt so).
constexpr std::array<BuiltinFormat, 55> kBuiltinFormats{{
    {0, u"General"},
    {1, u"0"},
    {2, u"0.00"},
    {3, u"#,##0"},
    {4, u"#,##0.00"},
    {5, u"\"$\"#,##0_);(\"$\"#,##0)"},
    {6, u"\"$\"#,##0_);[Red](\"$\"#,##0)"},
    {7, u"\"$\"#,##0.00_);(\"$\"#,##0.00)"},
    {8, u"\"$\"#,##0.00_);[Red](\"$\"#,##0.00)"},
    {9, u"0%"},
    {10, u"0.00%"},
    {11, u"0.00E+00"},
    {12, u"# ?/?"},
    {13, u"# \?\?/\?\?"},
    {14, u"m/d/yy"},
    {15, u"d-mmm-yy"},
    {16, u"d-mmm"},
    {17, u"mmm-yy"},
    {18, u"h:mm AM/PM"},
    {19, u"h:mm:ss AM/PM"},
    {20, u"h:mm"},
    {21, u"h:mm:ss"},
    {22, u"m/d/yy h:mm"},
    {27, u"[$-ID27]m/d/yyyy"},
    {28, u"[$-ID28]m/d/yyyy"},
    {29, u"[$-ID29]m/d/yyyy"},
    {30, u"[$-ID30]m/d/yyyy"},
    {31, u"[$-ID31]m/d/yyyy"},
    {32, u"[$-ID32]m/d/yyyy"},
    {33, u"[$-ID33]m/d/yyyy"},
    {34, u"[$-ID34]m/d/yyyy"},
    {35, u"[$-ID35]m/d/yyyy"},
    {36, u"[$-ID36]m/d/yyyy"},
    {37, u"#,##0_);(#,##0)"},
    {38, u"#,##0_);[Red](#,##0)"},
    {39, u"#,##0.00_);(#,##0.00)"},
    {40, u"#,##0.00_);[Red](#,##0.00)"},
    {41, u"_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)"},
    {42, u"_(\"$\"* #,##0_);_(\"$\"* (#,##0);_(\"$\"* \"-\"_);_(@_)"},
    {43, u"_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"\?\?_);_(@_)"},
    {44, u"_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"\?\?_);_(@_)"},
    {45, u"mm:ss"},
    {46, u"[h]:mm:ss"},
    {47, u"mm:ss.0"},
    {48, u"##0.0E+0"},
    {49, u"@"},
    {50, u"[$-ID50]m/d/yyyy"},
    {51, u"[$-ID51]m/d/yyyy"},
    {52, u"[$-ID52]m/d/yyyy"},
    {53, u"[$-ID53]m/d/yyyy"},
    {54, u"[$-ID54]m/d/yyyy"},
    {55, u"[$-ID55]m/d/yyyy"},
    {56, u"[$-ID56]m/d/yyyy"},
    {57, u"[$-ID57]m/d/yyyy"},
    {58, u"[$-ID58]m/d/yyyy"},
}};

} // namespace

// Ids without an entry, such as 23 to 26, give an empty string. No entry has an empty text, so
// that result always means the id is not in the table.
QString builtinNumberFormat(int id) {
    for (const auto& f : kBuiltinFormats)
        if (f.id == id) return QString::fromUtf16(f.text);
    return {};
}

// The text must match exactly, and this works backwards because no two entries share a text: the
// tag in "[$-ID27]m/d/yyyy" leads to 27, where a bare date text would be the same for all the
// tagged ids.
std::optional<int> builtinNumberFormatId(QStringView format) {
    for (const auto& f : kBuiltinFormats)
        if (format == QStringView(f.text)) return f.id;
    // General is the one format also accepted in other letter cases, so "GENERAL" gives 0 too.
    if (format.compare(u"general", Qt::CaseInsensitive) == 0) return 0;
    return std::nullopt;
}

// Indexes 0 to 7 are fixed and ignore the custom palette; 8 to 63 are the 56 slots that it can
// replace.
quint32 paletteColor(int index, const std::vector<quint32>& custom) {
    static constexpr std::array<quint32, 56> kDefault{
        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
        0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
        0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
        0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
        0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
        0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};
    static constexpr std::array<quint32, 8> kFixed{0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00,
                                                   0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};
    if (index >= 0 && index < 8) return kFixed[static_cast<size_t>(index)];
    if (index >= 8 && index < 64) {
        const auto i = static_cast<size_t>(index - 8);
        // The fallback works slot by slot, so a short custom palette is fine: with two custom
        // colours, index 9 takes custom[1] and index 10 takes kDefault[2], 0xFF0000.
        return i < custom.size() ? custom[i] : kDefault[i];
    }
    // System colours: 64 and 0x7FFF are the window text (black), 65 the window background (white).
    if (index == kAutomaticBackgroundColor) return 0xFFFFFF;
    // Any other index, negative ones included, ends up black as well.
    return 0x000000;
}

} // namespace skyledger::xls
