#pragma once

#include <QString>
#include <QStringView>

#include <QHash>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace skyledger::xls {

// Colour index meaning "automatic" for fonts (FONT icv) and for borders and patterns (XF icv).
inline constexpr quint16 kFontAutomaticColor = 0x7FFF;
inline constexpr quint8 kAutomaticColor = 64;
inline constexpr quint8 kAutomaticBackgroundColor = 65;
// Palette index of white in the default palette (the logbook hides zero totals in it). Indexes 0-7
// are the fixed colours (2 is red); 9 is white, the spreadsheet's colour index 2.
inline constexpr quint16 kWhiteColor = 9;

// Underline kinds with their FONT record codes.
enum class Underline : quint8 {
    None = 0,
    Single = 1,
    Double = 2,
    SingleAccounting = 0x21,
    DoubleAccounting = 0x22
};

// Super- and subscript with their FONT record codes.
enum class Escapement : quint8 { None = 0, Superscript = 1, Subscript = 2 };

// A font as a FONT record carries it.
struct Font {
    QString name = QStringLiteral("Arial");
    quint16 heightTwips = 200; // 1/20 point
    quint16 weight = 400;      // 400 regular, 700 bold; writers disagree on the bold flag, the weight decides
    // The FONT record's old bold bit, which some readers (xlrd) take instead of the weight: set with the
    // weight by setBold, kept as read from a file (LibreOffice leaves it clear on bold fonts).
    bool boldFlag = false;
    bool italic = false;
    bool strike = false;
    bool outline = false;
    bool shadow = false;
    bool condense = false;
    bool extend = false;
    Underline underline = Underline::None;
    Escapement escapement = Escapement::None;
    quint16 colorIndex = kFontAutomaticColor;
    quint8 family = 0;
    quint8 charset = 0;

    bool bold() const { return weight >= 700; }
    void setBold(bool on) {
        weight = on ? 700 : 400;
        boldFlag = on;
    }
    double points() const { return heightTwips / 20.0; }
    void setPoints(double pt) { heightTwips = static_cast<quint16>(qRound(pt * 20)); }

    friend bool operator==(const Font&, const Font&) = default;
};
size_t qHash(const Font& font, size_t seed = 0) noexcept;

// Horizontal alignment with the XF record codes.
enum class HAlign : quint8 {
    General = 0,
    Left = 1,
    Center = 2,
    Right = 3,
    Fill = 4,
    Justify = 5,
    CenterAcross = 6,
    Distributed = 7
};

// Vertical alignment with the XF record codes.
enum class VAlign : quint8 { Top = 0, Center = 1, Bottom = 2, Justify = 3, Distributed = 4 };

// Border line styles with the XF record codes.
enum class BorderStyle : quint8 {
    None = 0,
    Thin = 1,
    Medium = 2,
    Dashed = 3,
    Dotted = 4,
    Thick = 5,
    Double = 6,
    Hair = 7,
    MediumDashed = 8,
    DashDot = 9,
    MediumDashDot = 10,
    DashDotDot = 11,
    MediumDashDotDot = 12,
    SlantedDashDot = 13,
};

// One border line: style and palette colour index.
struct BorderLine {
    BorderStyle style = BorderStyle::None;
    quint8 color = 0;

    bool isNone() const { return style == BorderStyle::None; }
    friend bool operator==(const BorderLine&, const BorderLine&) = default;
};

// Text rotation as XF stores it: 0-90 counter-clockwise degrees, 91-180 clockwise (90 + degrees),
// 255 letters stacked vertically.
inline constexpr quint8 kRotationStacked = 255;

// Everything a cell XF record carries, so that reading and writing a file keeps it.
struct CellFormat {
    Font font;
    QString numberFormat = QStringLiteral("General");
    HAlign horizontal = HAlign::General;
    VAlign vertical = VAlign::Bottom;
    bool wrap = false;
    bool justifyLast = false;
    quint8 rotation = 0;
    quint8 indent = 0;
    bool shrink = false;
    quint8 readingOrder = 0; // 0 context, 1 left-to-right, 2 right-to-left
    BorderLine left;
    BorderLine right;
    BorderLine top;
    BorderLine bottom;
    BorderLine diagonal;
    bool diagonalDown = false; // top-left to bottom-right
    bool diagonalUp = false;   // bottom-left to top-right
    quint8 fillPattern = 0;    // 0 none, 1 solid, 2.. patterns as XF codes them
    quint8 patternColor = kAutomaticColor;
    quint8 patternBackground = kAutomaticBackgroundColor;
    bool locked = true;
    bool formulaHidden = false;
    quint16 parentStyle = 0;   // index into Workbook::styleFormats (0 is the "Normal" style)
    quint8 usedAttributes = 0; // XF "attribute differs from the parent style" bits, kept as read

    friend bool operator==(const CellFormat&, const CellFormat&) = default;
};
size_t qHash(const CellFormat& format, size_t seed = 0) noexcept;

// Workbook-wide table of cell formats: each distinct format once, addressed by a 16-bit id.
// Id 0 is the workbook's default cell format (the one an unformatted cell shows).
class FormatTable {
public:
    FormatTable();

    // The id of a format equal to `format`, adding it when it is new.
    quint16 intern(const CellFormat& format);
    const CellFormat& at(quint16 id) const { return formats_[id < formats_.size() ? id : 0]; }
    int size() const { return static_cast<int>(formats_.size()); }
    // Replaces the default format (id 0), as a reader does with the file's default cell XF.
    void setDefault(const CellFormat& format);
    const CellFormat& defaultFormat() const { return formats_[0]; }

private:
    std::vector<CellFormat> formats_;
    QHash<CellFormat, quint16> ids_;
};

// Workbook-wide table of fonts used by rich-text runs: each distinct font once.
class FontTable {
public:
    quint16 intern(const Font& font);
    const Font& at(quint16 id) const;
    int size() const { return static_cast<int>(fonts_.size()); }

private:
    std::vector<Font> fonts_;
    QHash<Font, quint16> ids_;
};

// The format string of a built-in number format id (0-49, as FORMAT records leave them out);
// an empty text for ids without a built-in meaning.
QString builtinNumberFormat(int id);

// The built-in id of a format string, or nullopt when it needs its own FORMAT record.
std::optional<int> builtinNumberFormatId(QStringView format);

// The 0xRRGGBB colour of a palette index: the default BIFF8 palette, or `custom` (a PALETTE record's
// 56 colours for indexes 8-63) when given. Automatic and system indexes give black or white as fitting.
quint32 paletteColor(int index, const std::vector<quint32>& custom = {});

} // namespace skyledger::xls
