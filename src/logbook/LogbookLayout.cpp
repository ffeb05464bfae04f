#include "logbook/LogbookLayout.h"

#include "base/Progress.h"
#include "workbook/edit/SheetClipboard.h"
#include "workbook/edit/SheetFormatting.h"
#include "workbook/model/CellAddress.h"
#include "workbook/model/Worksheet.h"

#include <algorithm>
#include <array>
#include <span>

using namespace Qt::StringLiterals;

namespace skyledger {

using namespace xls;

namespace {

// One area of the header block: merged unless it is a single cell.
struct HeaderArea {
    const char16_t* range;
    const char16_t* caption;
    bool wrap;
    quint8 rotation; // counter-clockwise degrees
};

// The areas that start in row 1, in the order the header is built.
constexpr std::array kUpperAreas{
    HeaderArea{u"A1:A6", u"Число месяца", true, 90},
    HeaderArea{u"B1:B6", u"Тип самолёта", true, 90},
    HeaderArea{u"C1:C6", u"Время суток", true, 90},
    HeaderArea{u"D1:D6", u"С какого сидения выполнен полёт", true, 90},
    HeaderArea{u"E1:E6", u"Номер упражнения и краткое содержание задания", true, 0},
    HeaderArea{u"F1:F6", u"Количество полётов", true, 90},
    HeaderArea{u"G1:J1", u"Налёт", false, 0},
    HeaderArea{u"K1:K6", u"Высота полёта, км (макс./мин.)", true, 90},
    HeaderArea{u"L1:N6", u"Метеорологические условия в период полёта", true, 90},
    HeaderArea{u"O1:O6", u"Взлётов при взлётном минимуме погоды", true, 90},
    HeaderArea{u"P1:S1", u"Применение посадочных систем", true, 0},
    HeaderArea{u"T1:T6", u"Оценка боевого применения", true, 90},
    HeaderArea{u"U1:U6", u"Оценка за полёт", true, 90},
};

// The areas below row 1 under "Налёт" and "Применение посадочных систем". The unit caption has two
// blanks between the hours and the minutes; "cамолётом" begins with a Latin c, as the paper form
// was typed.
constexpr std::array kLowerAreas{
    HeaderArea{u"G2:G5", u"общий", false, 90},
    HeaderArea{u"H2:H5", u"в закрытой кабине", true, 90},
    HeaderArea{u"I2:J2", u"в СМУ", false, 0},
    HeaderArea{u"I3:I5", u"всего", false, 90},
    HeaderArea{u"J3:J5", u"в облаках", false, 90},
    HeaderArea{u"G6", u"ч.  м.", false, 0},
    HeaderArea{u"H6", u"ч.  м.", false, 0},
    HeaderArea{u"I6", u"ч.  м.", false, 0},
    HeaderArea{u"J6", u"ч.  м.", false, 0},
    HeaderArea{u"P2:P6", u"Наименование системы и способ упр. \u0063амолётом", true, 90},
    HeaderArea{u"Q2:S2", u"количество", false, 0},
    HeaderArea{u"Q3:Q6", u"заходов", false, 90},
    HeaderArea{u"R3:R6", u"посадок", false, 90},
    HeaderArea{u"S3:S6", u"в т.ч.при уст. миним. погоды", true, 90},
};

// Column widths A-U in characters.
constexpr std::array<double, 21> kColumnWidths{2.29, 5.57, 2.14, 3.14, 22.29, 3.14, 4.14,
                                               4.14, 4.14, 4.14, 4.86, 2,     4.43, 3.43,
                                               2.43, 6,    2,    2.43, 3.14,  3,    2.43};

// Formats of one column of a record block (both rows merged, vertically centred).
struct RecordColumn {
    char16_t letter;
    const char16_t* numberFormat;
    HAlign horizontal;
};

constexpr std::array kRecordColumns{
    RecordColumn{u'A', u"dd", HAlign::Right},       RecordColumn{u'B', u"@", HAlign::Left},
    RecordColumn{u'C', u"General", HAlign::Center}, RecordColumn{u'D', u"@", HAlign::Center},
    RecordColumn{u'E', u"@", HAlign::Left},         RecordColumn{u'F', u"0", HAlign::Right},
    RecordColumn{u'G', u"[h]:mm", HAlign::Right},   RecordColumn{u'H', u"[h]:mm", HAlign::Right},
    RecordColumn{u'I', u"[h]:mm", HAlign::Right},   RecordColumn{u'J', u"[h]:mm", HAlign::Right},
    RecordColumn{u'K', u"0.0", HAlign::Right},      RecordColumn{u'L', u"0", HAlign::Center},
    RecordColumn{u'M', u"0", HAlign::Center},       RecordColumn{u'N', u"0.0", HAlign::Center},
    RecordColumn{u'O', u"0", HAlign::Center},       RecordColumn{u'P', u"@", HAlign::Left},
    RecordColumn{u'Q', u"0", HAlign::Center},       RecordColumn{u'R', u"0", HAlign::Center},
    RecordColumn{u'S', u"0", HAlign::Center},       RecordColumn{u'T', u"0", HAlign::Center},
    RecordColumn{u'U', u"0", HAlign::Center},
};

constexpr int kFirstRecordRow = 6; // row 7, 0-based
constexpr int kColumnM = 12;
constexpr int kColumnU = 20;
constexpr int kColumnV = 21;

CellRange range(const char16_t* a1Text) {
    return a1(QStringView(a1Text));
}

void mergeAreas(Worksheet& sheet, std::span<const HeaderArea> areas) {
    for (const HeaderArea& area : areas)
        merge(sheet, range(area.range));
}

void writeCaptions(Worksheet& sheet, std::span<const HeaderArea> areas) {
    for (const HeaderArea& area : areas) {
        const CellRange r = range(area.range);
        sheet.setText(r.firstRow, r.firstCol, QString::fromUtf16(area.caption));
        setWrap(sheet, r, area.wrap);
        setRotation(sheet, r, area.rotation);
    }
}

void setLogbookFont(Worksheet& sheet, const CellRange& r) {
    const Font font = logbookFont();
    changeFormat(sheet, r, [&](CellFormat& f) { f.font = font; });
}

// Merges and formats one column of the record block whose first row is `row`.
void formatRecordColumn(Worksheet& sheet, int row, const RecordColumn& column) {
    const int col = column.letter - u'A';
    const CellRange block(row, col, row + 1, col);
    const QString numberFormat = QString::fromUtf16(column.numberFormat);
    if (col == kColumnM) {
        // Upper and lower cloud boundary, one above the other with a medium line between them.
        changeFormat(sheet, block, [&](CellFormat& f) {
            f.numberFormat = numberFormat;
            f.horizontal = column.horizontal;
            f.font = logbookFont();
        });
        setVerticalAlignment(sheet, CellRange(row, col), VAlign::Bottom);
        setVerticalAlignment(sheet, CellRange(row + 1, col), VAlign::Top);
        setBorder(sheet, CellRange(row, col), BorderEdge::Bottom, BorderStyle::Medium);
        setBorder(sheet, CellRange(row + 1, col), BorderEdge::Top, BorderStyle::Medium);
        return;
    }
    merge(sheet, block);
    changeFormat(sheet, block, [&](CellFormat& f) {
        f.numberFormat = numberFormat;
        f.horizontal = column.horizontal;
        f.vertical = VAlign::Center;
        f.font = logbookFont();
    });
}

} // namespace

Font logbookFont() {
    Font font;
    font.name = u"Arial Cyr"_s;
    font.setPoints(8);
    font.family = 2;    // swiss
    font.charset = 204; // Cyrillic
    return font;
}

double logbookColumnWidth(int col) {
    return kColumnWidths.at(static_cast<size_t>(col));
}

void formatLogbookSheet(Worksheet& sheet, int sheetNumber, Int16& progressStep, Progress& progress) {
    const auto step = [&] {
        progressStep += Int16(1);
        progress.setValue(progressStep);
    };
    const CellRange header = range(u"A1:U6");

    // Header areas: those of row 1 first, centred, then the widths, then the lower areas.
    mergeAreas(sheet, kUpperAreas);
    step();
    setHorizontalAlignment(sheet, header, HAlign::Center);
    setVerticalAlignment(sheet, header, VAlign::Bottom);
    setVerticalAlignment(sheet, range(u"E1:E6"), VAlign::Center);
    step();
    for (int col = 0; col < static_cast<int>(kColumnWidths.size()); ++col)
        setColumnWidth(sheet, col, col, kColumnWidths[static_cast<size_t>(col)]);
    step();
    mergeAreas(sheet, kLowerAreas);
    step();

    // Captions.
    setLogbookFont(sheet, header);
    step();
    const std::span upper(kUpperAreas);
    const std::span lower(kLowerAreas);
    writeCaptions(sheet, upper.first(6)); // A-F
    step();
    writeCaptions(sheet, upper.subspan(6, 1)); // G-J
    writeCaptions(sheet, lower.first(9));
    step();
    writeCaptions(sheet, upper.subspan(7, 3)); // K-O
    step();
    writeCaptions(sheet, upper.subspan(10, 1)); // P-S
    writeCaptions(sheet, lower.subspan(9));
    step();
    writeCaptions(sheet, upper.subspan(11)); // T-U
    step();

    // Row heights.
    setRowHeight(sheet, 0, 0, 19.5);
    setRowHeight(sheet, 4, 4, 19.5);
    step();
    setRowHeight(sheet, 3, 3, 19.5);
    setRowHeight(sheet, 2, 2, 21);
    step();

    // The first record block of the flight sheet, two columns at a time.
    if (sheetNumber == 1) {
        // A-B, C-D, E-F, G-H, I-J, K-L, M, N-O, P-Q, R-S; T-U with V make the eleventh step.
        constexpr std::array<char16_t, 10> kStepAfter{u'B', u'D', u'F', u'H', u'J',
                                                      u'L', u'M', u'O', u'Q', u'S'};
        for (const RecordColumn& column : kRecordColumns) {
            formatRecordColumn(sheet, kFirstRecordRow, column);
            if (std::find(kStepAfter.begin(), kStepAfter.end(), column.letter) != kStepAfter.end()) step();
        }
        const CellRange v(kFirstRecordRow, kColumnV, kFirstRecordRow + 1, kColumnV);
        merge(sheet, v);
        setHorizontalAlignment(sheet, v, HAlign::Center);
        step(); // T-V
    }

    // The lower edge of the header and the right edge of column U down the whole sheet.
    setBorder(sheet, header, BorderEdge::Bottom, BorderStyle::Thick);
    setBorder(sheet, CellRange::wholeColumns(kColumnU, kColumnU), BorderEdge::Right, BorderStyle::Thick);

    // Rows 1-6 and columns A-L stay in view; rows 1-7 selected with M7 active.
    const CellRef m7{kFirstRecordRow, kColumnM};
    freezePanes(sheet, m7);
    select(sheet, CellRange::wholeRows(0, kFirstRecordRow), m7);

    // The second record block, a copy of the first.
    if (sheetNumber == 1) {
        copyAndPaste(sheet, CellRange(kFirstRecordRow, 0, kFirstRecordRow + 1, kColumnU),
                     CellRef{kFirstRecordRow + 2, 0});
        step();
    }
}

} // namespace skyledger
