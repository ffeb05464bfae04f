#include "workbook/render/SheetRenderer.h"

#include "workbook/edit/CellEditing.h"
#include "workbook/formula/ConditionalFormatting.h"
#include "workbook/model/Workbook.h"
#include "workbook/render/SheetGeometry.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

using xls::BorderLine;
using xls::BorderStyle;
using xls::CellFormat;
using xls::CellRange;
using xls::HAlign;
using xls::VAlign;

// How heavy a border line looks: where two cells give a shared edge different lines, the heavier one
// is drawn.
int weightRank(BorderStyle s) {
    switch (s) {
    case BorderStyle::None:
        return 0;
    case BorderStyle::Hair:
        return 1;
    case BorderStyle::Dotted:
        return 2;
    case BorderStyle::DashDotDot:
        return 3;
    case BorderStyle::DashDot:
        return 4;
    case BorderStyle::Dashed:
        return 5;
    case BorderStyle::Thin:
        return 6;
    case BorderStyle::MediumDashDotDot:
        return 7;
    case BorderStyle::SlantedDashDot:
        return 8;
    case BorderStyle::MediumDashDot:
        return 9;
    case BorderStyle::MediumDashed:
        return 10;
    case BorderStyle::Medium:
        return 11;
    case BorderStyle::Double:
        return 12;
    case BorderStyle::Thick:
        return 13;
    }
    // Reached only by a value outside the enumerators, which then loses to a real line.
    return 0;
}

// Line width in pixels at 100 %.
double lineWidth(BorderStyle s) {
    // A double line counts as three pixels, two lines and the gap between them. Only diagonals use
    // that number, since drawBorderRun places the two lines itself.
    switch (s) {
    case BorderStyle::Medium:
    case BorderStyle::MediumDashed:
    case BorderStyle::MediumDashDot:
    case BorderStyle::MediumDashDotDot:
    case BorderStyle::SlantedDashDot:
        return 2;
    case BorderStyle::Thick:
    case BorderStyle::Double:
        return 3;
    default:
        return 1;
    }
}

// Gives the dash pattern only. The width comes from lineWidth, so a medium dashed line shares its
// pattern with the plain dashed one. Thin, medium, thick and double all end up solid.
Qt::PenStyle penStyle(BorderStyle s) {
    switch (s) {
    case BorderStyle::Dashed:
    case BorderStyle::MediumDashed:
        return Qt::DashLine;
    case BorderStyle::Dotted:
    case BorderStyle::Hair:
        return Qt::DotLine;
    case BorderStyle::DashDot:
    case BorderStyle::MediumDashDot:
    case BorderStyle::SlantedDashDot:
        return Qt::DashDotLine;
    case BorderStyle::DashDotDot:
    case BorderStyle::MediumDashDotDot:
        return Qt::DashDotDotLine;
    default:
        return Qt::SolidLine;
    }
}

// On equal rank the first argument wins, so paintBorders, which passes the upper or left cell
// first, shows that cell's line and colour. The result refers to one of the arguments, which may
// be a temporary, so the caller has to copy it within the same statement.
const BorderLine& heavier(const BorderLine& a, const BorderLine& b) {
    return weightRank(b.style) > weightRank(a.style) ? b : a;
}

// Families to try for a font name: its own, without the old " Cyr" suffix, then a metric twin.
QStringList fontFamilies(const QString& name) {
    // Qt tries the families in order. "Times New Roman Cyr" gives itself, "Times New Roman",
    // "Liberation Serif" and then the three general sans-serif families, which end the list for
    // each name.
    QStringList families{name};
    QString base = name;
    if (base.endsWith(u" Cyr"_s, Qt::CaseInsensitive)) {
        base.chop(4);
        families << base;
    }
    if (base.contains(u"Times"_s, Qt::CaseInsensitive))
        families << u"Liberation Serif"_s;
    else if (base.contains(u"Courier"_s, Qt::CaseInsensitive))
        families << u"Liberation Mono"_s;
    families << u"Arial"_s << u"Liberation Sans"_s << u"DejaVu Sans"_s;
    return families;
}

// Brush of a non-solid fill pattern (XF pattern codes 2-18 in rough density order).
Qt::BrushStyle patternBrush(quint8 pattern) {
    // Codes 0 and 1 do not get here, because paintFill deals with them first. Codes without a case
    // of their own, 11 to 18 among them, share one sparse pattern.
    switch (pattern) {
    case 2:
        return Qt::Dense4Pattern;
    case 3:
        return Qt::Dense3Pattern;
    case 4:
        return Qt::Dense5Pattern;
    case 5:
        return Qt::HorPattern;
    case 6:
        return Qt::VerPattern;
    case 7:
        return Qt::BDiagPattern;
    case 8:
        return Qt::FDiagPattern;
    case 9:
        return Qt::CrossPattern;
    case 10:
        return Qt::DiagCrossPattern;
    default:
        return Qt::Dense6Pattern;
    }
}

// One place the painter draws in: the visible range, where its cells lie and which merged area each
// of them belongs to.
class Layout {
public:
    // offset_ is where the sheet's own corner would land, chosen so that the range's first cell
    // lands on the origin. For a range that starts 100 pixels into the sheet, drawn at x = 10 with
    // scale 2, it is 10 - 200 = -190, and the first column's edge comes out at -190 + 200 = 10.
    // The sheet and the geometry are held by reference and must outlive the layout.
    Layout(const xls::Worksheet& sheet, const SheetGeometry& geo, const CellRange& range, QPointF origin,
           double scale)
        : sheet_(sheet), geo_(geo), range_(range), scale_(scale),
          offset_(origin.x() - geo.columnX(range.firstCol) * scale,
                  origin.y() - geo.rowY(range.firstRow) * scale) {
        areas_ = sheet.merges.intersecting(range);
        // One entry for each cell of the range, row by row; -1 means the cell is not merged. The
        // size comes from the range's counts, so the range must be valid.
        owner_.assign(static_cast<size_t>(range.rowCount()) * static_cast<size_t>(range.columnCount()), -1);
        for (int i = 0; i < static_cast<int>(areas_.size()); ++i) {
            const CellRange& a = areas_[static_cast<size_t>(i)];
            // A merged area can reach beyond the range, so it is cut to the range here; index()
            // would otherwise point outside the table.
            for (int r = std::max(a.firstRow, range.firstRow); r <= std::min(a.lastRow, range.lastRow); ++r)
                for (int c = std::max(a.firstCol, range.firstCol); c <= std::min(a.lastCol, range.lastCol);
                     ++c)
                    owner_[index(r, c)] = i;
        }
    }

    const CellRange& range() const { return range_; }
    const std::vector<CellRange>& areas() const { return areas_; }
    double scale() const { return scale_; }

    QRectF cellRect(int r, int c) const { return areaRect(CellRange(r, c)); }
    // Both sides come from edge positions, not from a start plus a width, so neighbouring
    // rectangles share exactly the same edge. An area that reaches outside the range gives a
    // rectangle that does so too, and the painter's clip cuts it.
    QRectF areaRect(const CellRange& a) const {
        const double x1 = offset_.x() + geo_.columnX(a.firstCol) * scale_;
        const double x2 = offset_.x() + geo_.columnX(a.lastCol + 1) * scale_;
        const double y1 = offset_.y() + geo_.rowY(a.firstRow) * scale_;
        const double y2 = offset_.y() + geo_.rowY(a.lastRow + 1) * scale_;
        return QRectF(QPointF(x1, y1), QPointF(x2, y2));
    }
    double x(int col) const { return offset_.x() + geo_.columnX(col) * scale_; }
    double y(int row) const { return offset_.y() + geo_.rowY(row) * scale_; }

    // The merged area of a cell, inside or just outside the range, if any.
    std::optional<CellRange> areaOf(int r, int c) const {
        // Cells in the range are answered from the table, without a search through the merged
        // areas. The grid and border loops also ask about cells one step outside the range: those
        // go to the sheet, and a position off the sheet has no area.
        if (range_.contains(r, c)) {
            const int i = owner_[index(r, c)];
            if (i < 0) return std::nullopt;
            return areas_[static_cast<size_t>(i)];
        }
        if (r < 0 || c < 0 || r >= xls::kMaxRows || c >= xls::kMaxColumns) return std::nullopt;
        return sheet_.merges.areaAt(r, c);
    }
    // Whether two neighbouring cells lie in the same merged area (their shared edge is inside it).
    bool sameArea(int r1, int c1, int r2, int c2) const {
        // One lookup is enough, because the second cell only has to lie within the first one's
        // area. The second cell may therefore even be off the sheet.
        const std::optional<CellRange> a = areaOf(r1, c1);
        return a && a->contains(r2, c2);
    }

private:
    // Valid only for cells inside the range. In a range of 3 columns starting at row 5, column 2,
    // the cell (6, 3) has index 1 * 3 + 1 = 4.
    size_t index(int r, int c) const {
        return static_cast<size_t>(r - range_.firstRow) * static_cast<size_t>(range_.columnCount()) +
               static_cast<size_t>(c - range_.firstCol);
    }

    const xls::Worksheet& sheet_;
    const SheetGeometry& geo_;
    CellRange range_;
    double scale_;
    QPointF offset_;
    std::vector<CellRange> areas_;
    // Index into areas_ for each cell of the range, or -1.
    std::vector<int> owner_;
};

} // namespace

SheetRenderer::SheetRenderer(std::vector<quint32> customPalette) : palette_(std::move(customPalette)) {}

SheetRenderer SheetRenderer::forWorkbook(const xls::Workbook& book) {
    return SheetRenderer(book.palette);
}

QColor SheetRenderer::color(int index) const {
    // Both automatic indexes give black, which suits text and lines. An automatic background has
    // to be white instead, so paintFill handles it before asking here.
    if (index == xls::kFontAutomaticColor || index == xls::kAutomaticColor) return Qt::black;
    return QColor::fromRgb(static_cast<QRgb>(xls::paletteColor(index, palette_) | 0xFF000000u));
}

QSizeF SheetRenderer::rangeSize(const SheetGeometry& geo, const CellRange& range, double scale) {
    // The far edge is the start of the column after the last, so hidden columns and rows add
    // nothing to the size.
    return {(geo.columnX(range.lastCol + 1) - geo.columnX(range.firstCol)) * scale,
            (geo.rowY(range.lastRow + 1) - geo.rowY(range.firstRow)) * scale};
}

QSizeF SheetRenderer::rangeSize(const xls::Worksheet& sheet, const CellRange& range, double scale) {
    // Building the geometry walks through each column and row of the sheet's limits, however small
    // the range is. Code that paints the same sheet repeatedly does better to keep a geometry and
    // call the other overload.
    return rangeSize(SheetGeometry(sheet), range, scale);
}

void SheetRenderer::paint(QPainter& painter, const xls::Worksheet& sheet, const CellRange& range,
                          QPointF origin, double scale, bool gridLines) const {
    paint(painter, sheet, SheetGeometry(sheet), range, origin, scale, gridLines);
}

namespace {

// What the helpers need during one paint call. It holds references only, so it must not outlive
// the layout and painter it was made from.
struct Context {
    const SheetRenderer& renderer;
    QPainter& painter;
    const xls::Worksheet& sheet;
    const Layout& layout;
};

void paintFill(const Context& cx, const QRectF& rect, const CellFormat& f) {
    // Without a pattern nothing is painted, so the grid lines drawn earlier stay visible in the
    // cell.
    if (f.fillPattern == 0) return;
    // A solid fill takes its colour from patternColor; patternBackground plays no part in it.
    if (f.fillPattern == 1) {
        cx.painter.fillRect(rect,
                            cx.renderer.color(f.patternColor == xls::kAutomaticColor ? 65 : f.patternColor));
        return;
    }
    const QColor back = f.patternBackground == xls::kAutomaticBackgroundColor
                            ? QColor(Qt::white)
                            : cx.renderer.color(f.patternBackground);
    // The background goes first, because a pattern brush paints only its dots or lines and leaves
    // the gaps as they were.
    cx.painter.fillRect(rect, back);
    cx.painter.fillRect(rect, QBrush(cx.renderer.color(f.patternColor), patternBrush(f.fillPattern)));
}

// A straight line of `width` pixels centred on `at` (a row or column boundary less half a pixel), from
// `from` to `to` along it, painted as a rectangle so that it lands on whole pixels at 100 %.
QRectF lineRect(bool horizontal, double at, double from, double to, double width) {
    // For a boundary at 64, `at` is 63.5. Width 1 gives round(63.25) = 63, the last pixel of the
    // cell; width 2 gives round(62.75) = 63, so pixels 63 and 64; width 3 gives round(62.25) = 62,
    // so pixels 62 to 64. The added quarter keeps these sums off an exact half, where rounding
    // would depend on the sign.
    const double start = std::round(at - width / 2 + 0.25);
    if (horizontal) return QRectF(QPointF(from, start), QPointF(to, start + width));
    return QRectF(QPointF(start, from), QPointF(start + width, to));
}

// Grid lines and borders lie on the last pixel row or column of a cell, as in a spreadsheet.
double edgeLine(double boundary) {
    return boundary - 0.5;
}

void paintGrid(const Context& cx, const QColor& color, double width) {
    const Layout& l = cx.layout;
    const CellRange& r = l.range();
    // Edges inside merged areas are not drawn.
    for (int row = r.firstRow; row <= r.lastRow; ++row) {
        const double at = edgeLine(l.y(row + 1));
        int c = r.firstCol;
        while (c <= r.lastCol) {
            if (l.sameArea(row, c, row + 1, c)) {
                ++c;
                continue;
            }
            const int start = c;
            while (c <= r.lastCol && !l.sameArea(row, c, row + 1, c))
                ++c;
            cx.painter.fillRect(lineRect(true, at, l.x(start), l.x(c), width), color);
        }
    }
    for (int col = r.firstCol; col <= r.lastCol; ++col) {
        const double at = edgeLine(l.x(col + 1));
        int row = r.firstRow;
        while (row <= r.lastRow) {
            if (l.sameArea(row, col, row, col + 1)) {
                ++row;
                continue;
            }
            const int start = row;
            while (row <= r.lastRow && !l.sameArea(row, col, row, col + 1))
                ++row;
            cx.painter.fillRect(lineRect(false, at, l.y(start), l.y(row), width), color);
        }
    }
}

QFont cellFont(const QPainter& painter, const xls::Font& f, double scale) {
    QFont font;
    font.setFamilies(fontFamilies(f.name));
    // The size is worked out in device pixels first and then turned into points at the device's
    // resolution, because Qt converts points back with that same resolution. A 10 point font at
    // scale 1 is 13.33 pixels; at 1200 dots per inch that is 0.8 points, which Qt turns into 13.33
    // pixels again. Text and cells so keep their proportions on screen and paper.
    const double pixels = f.points() * 96.0 / 72.0 * scale;
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    // QFont needs a size above zero, so tiny scales stop at half a point.
    font.setPointSizeF(std::max(0.5, pixels * 72.0 / (dpi > 0 ? dpi : 96)));
    font.setWeight(static_cast<QFont::Weight>(std::clamp<int>(f.weight, 100, 900)));
    font.setItalic(f.italic);
    // The different kinds of underline are all drawn as a single one.
    font.setUnderline(f.underline != xls::Underline::None);
    font.setStrikeOut(f.strike);
    return font;
}

// Where the text goes along the cell for alignment General: numbers right, texts left, the rest centred.
HAlign effectiveHorizontal(HAlign h, const xls::CellValue& v) {
    if (h != HAlign::General) return h;
    if (v.isNumber()) return HAlign::Right;
    if (v.isText()) return HAlign::Left;
    return HAlign::Center;
}

Qt::Alignment horizontalFlag(HAlign h) {
    // General has already been resolved by effectiveHorizontal. CenterAcross is centred within its
    // own rectangle only, and alignments without a case go left.
    switch (h) {
    case HAlign::Right:
        return Qt::AlignRight;
    case HAlign::Center:
    case HAlign::CenterAcross:
    case HAlign::Distributed:
        return Qt::AlignHCenter;
    case HAlign::Justify:
        return Qt::AlignJustify;
    default:
        return Qt::AlignLeft;
    }
}

Qt::Alignment verticalFlag(VAlign v) {
    switch (v) {
    case VAlign::Top:
    case VAlign::Justify:
        return Qt::AlignTop;
    case VAlign::Center:
    case VAlign::Distributed:
        return Qt::AlignVCenter;
    case VAlign::Bottom:
        return Qt::AlignBottom;
    }
    return Qt::AlignBottom;
}

// The text of a cell along the line of text turned by 90 degrees: the cell's vertical alignment
// places it along the line, the horizontal one across.
Qt::Alignment rotatedFlags(const CellFormat& f, HAlign h, bool counterClockwise) {
    // The flags apply in the turned coordinates that paintText sets up. Counter-clockwise, the
    // line runs from the cell's bottom to its top and its upper side faces left, so a bottom
    // alignment becomes Left and a left one becomes Top. Clockwise, the line runs downwards with
    // its upper side facing right, and both pairs swap.
    Qt::Alignment along;
    switch (f.vertical) {
    case VAlign::Bottom:
        along = counterClockwise ? Qt::AlignLeft : Qt::AlignRight;
        break;
    case VAlign::Top:
        along = counterClockwise ? Qt::AlignRight : Qt::AlignLeft;
        break;
    default:
        along = Qt::AlignHCenter;
        break;
    }
    Qt::Alignment across;
    switch (h) {
    case HAlign::Left:
        across = counterClockwise ? Qt::AlignTop : Qt::AlignBottom;
        break;
    case HAlign::Right:
        across = counterClockwise ? Qt::AlignBottom : Qt::AlignTop;
        break;
    default:
        across = Qt::AlignVCenter;
        break;
    }
    return along | across;
}

// Widens the rectangle of a text that does not fit into the empty cells beside it, as a spreadsheet
// lets a text run over its empty neighbours.
QRectF overflowRect(const Context& cx, int row, int col, QRectF rect, double needed, HAlign h) {
    const Layout& l = cx.layout;
    const CellRange& r = l.range();
    // A neighbour can be used only inside the range, outside merged areas and without a value; its
    // format does not matter. The first one that fails stops the widening on that side.
    const auto freeCell = [&](int c) {
        return c >= r.firstCol && c <= r.lastCol && !l.areaOf(row, c) && cx.sheet.value(row, c).isEmpty();
    };
    const bool right = h == HAlign::Left || h == HAlign::Center;
    const bool left = h == HAlign::Right || h == HAlign::Center;
    // How far the text sticks out on one side; a centred text needs half of the excess on each
    // side. A left-aligned text that needs 100 pixels in a cell of 60 has a share of 40: with free
    // neighbours 30 wide the rectangle grows by 30, then to 60, and stops. Whole columns are
    // taken, so it can end up wider than needed.
    const double share = h == HAlign::Center ? (needed - rect.width()) / 2 : needed - rect.width();
    if (right)
        for (int c = col + 1; rect.right() - cx.layout.x(col + 1) < share && freeCell(c); ++c)
            rect.setRight(l.x(c + 1));
    if (left)
        for (int c = col - 1; l.x(col) - rect.left() < share && freeCell(c); --c)
            rect.setLeft(l.x(c));
    return rect;
}

// Makes the painter's font small enough (down to half its size) for `text` to fit `rect` with
// `flags`; a text that does not fit even then keeps the smallest size and is cut at the cell.
void fitTextInto(QPainter& p, const QRectF& rect, int flags, const QString& text) {
    constexpr double kSmallest = 0.5;
    constexpr double kStep = 0.9;
    QFont font = p.font();
    const double points = font.pointSizeF();
    for (double factor = 1.0;; factor *= kStep) {
        font.setPointSizeF(std::max(0.5, points * std::max(factor, kSmallest)));
        const QRectF needed = QFontMetricsF(font, p.device()).boundingRect(rect, flags, text);
        if ((needed.height() <= rect.height() + 0.5 && needed.width() <= rect.width() + 0.5) ||
            factor <= kSmallest)
            break;
    }
    p.setFont(font);
}

void paintText(const Context& cx, int row, int col, const QRectF& cellRect, const CellFormat& f,
               bool mergedArea) {
    const xls::CellValue value = cx.sheet.value(row, col);
    if (value.isEmpty()) return;
    if (value.isNumber() && value.number == 0 && !cx.sheet.view.showZeros) return;
    QString text = xls::displayText(cx.sheet, row, col);
    if (text.isEmpty()) return;

    xls::Font font = f.font;
    if (const xls::ConditionalRule* rule = matchingConditionalRule(cx.sheet, row, col)) {
        if (rule->fontColor) font.colorIndex = *rule->fontColor;
        if (rule->fontStrike) font.strike = *rule->fontStrike;
    }
    QPainter& p = cx.painter;
    const double scale = cx.layout.scale();
    p.setFont(cellFont(p, font, scale));
    p.setPen(cx.renderer.color(font.colorIndex));
    const double pad = 2 * scale;
    const HAlign h = effectiveHorizontal(f.horizontal, value);

    p.save();
    if (f.rotation == 90 || f.rotation == 180) {
        const bool ccw = f.rotation == 90; // 90: reads from bottom to top; 180 is 90 degrees clockwise
        p.setClipRect(cellRect, Qt::IntersectClip);
        if (ccw) {
            p.translate(cellRect.left(), cellRect.bottom());
            p.rotate(-90);
        } else {
            p.translate(cellRect.right(), cellRect.top());
            p.rotate(90);
        }
        const QRectF local(pad, 0, cellRect.height() - 2 * pad, cellRect.width());
        Qt::Alignment flags = rotatedFlags(f, h, ccw);
        p.drawText(local, static_cast<int>(flags | (f.wrap ? Qt::TextWordWrap : 0)), text);
    } else if (f.rotation == xls::kRotationStacked) {
        QString stacked;
        for (int i = 0; i < text.size(); ++i) {
            if (i) stacked += u'\n';
            stacked += text[i];
        }
        p.setClipRect(cellRect, Qt::IntersectClip);
        p.drawText(cellRect.adjusted(pad, 0, -pad, 0),
                   static_cast<int>(horizontalFlag(h) | verticalFlag(f.vertical)), stacked);
    } else if (f.rotation != 0) {
        const double degrees = f.rotation <= 90 ? -f.rotation : f.rotation - 90;
        p.setClipRect(cellRect, Qt::IntersectClip);
        p.translate(cellRect.center());
        p.rotate(degrees);
        const double w = QFontMetricsF(p.font()).horizontalAdvance(text);
        p.drawText(QRectF(-w / 2 - pad, -cellRect.height(), w + 2 * pad, 2 * cellRect.height()),
                   Qt::AlignCenter, text);
    } else {
        QRectF rect = cellRect;
        const QFontMetricsF metrics(p.font());
        const double needed = metrics.horizontalAdvance(text) + 2 * pad;
        if (!f.wrap && needed > rect.width()) {
            if (value.isNumber() && f.shrink) {
                // A cell that shrinks to fit shows its figure whole in a smaller font.
                QFont smaller = p.font();
                smaller.setPointSizeF(
                    std::max(0.5, smaller.pointSizeF() * (rect.width() - 2 * pad) / (needed - 2 * pad)));
                p.setFont(smaller);
            } else if (value.isNumber()) {
                // A number that does not fit shows as #### rather than a misleading part of itself.
                const double hashWidth = std::max(1.0, metrics.horizontalAdvance(u'#'));
                text = QString(std::max(1, static_cast<int>((rect.width() - 2 * pad) / hashWidth)), u'#');
            } else if (value.isText() && !mergedArea) {
                rect = overflowRect(cx, row, col, rect, needed, h);
            }
        }
        p.setClipRect(rect, Qt::IntersectClip);
        int flags = static_cast<int>(horizontalFlag(h) | verticalFlag(f.vertical));
        const QRectF inner = rect.adjusted(pad + f.indent * 9 * scale * (h == HAlign::Left ? 1 : 0), 0,
                                           -pad - f.indent * 9 * scale * (h == HAlign::Right ? 1 : 0), 0);
        const bool cut = needed > rect.width() || text.contains(u'\n');
        if (value.isText() && (f.wrap || cut)) {
            // A text too long for its cell (and the empty cells beside it), or wrapped onto more
            // lines than the cell's height holds, is shown whole: on several lines, else in a
            // smaller font, clear of the lines above and below; the stored layout stays.
            flags |= Qt::TextWordWrap;
            fitTextInto(p, inner.adjusted(0, scale, 0, -scale), flags, text);
        } else if (f.wrap) {
            flags |= Qt::TextWordWrap;
        } else {
            flags |= Qt::TextSingleLine;
        }
        p.drawText(inner, flags, text);
    }
    p.restore();
}

// Collects a straight run of edge segments of one look, so dashes continue across cells.
struct Segment {
    double from = 0;
    double to = 0;
    BorderLine line;
};

void drawBorderRun(const Context& cx, bool horizontal, double at, const Segment& s) {
    // Runs without a line end here, so paintBorders can hand over each finished run unchecked.
    if (s.line.isNone()) return;
    QPainter& p = cx.painter;
    const double scale = cx.layout.scale();
    const QColor color = cx.renderer.color(s.line.color);
    const double unit = std::max(1.0, std::round(scale));
    if (s.line.style == BorderStyle::Double) {
        // For a boundary at 64 and scale 1 the two lines fall on pixels 62 and 64, leaving 63 open
        // between them. Both are longer by one unit at each end, so that they close the corners
        // with the lines crossing there.
        p.fillRect(lineRect(horizontal, at - unit, s.from - unit, s.to + unit, unit), color);
        p.fillRect(lineRect(horizontal, at + unit, s.from - unit, s.to + unit, unit), color);
        return;
    }
    const double width = std::max(1.0, std::round(lineWidth(s.line.style) * scale));
    // A solid line reaches over the corners by half its width, so that lines meet without a notch.
    const double reach = std::floor(width / 2);
    const QRectF rect = lineRect(horizontal, at, s.from - reach, s.to + reach, width);
    if (penStyle(s.line.style) == Qt::SolidLine) {
        p.fillRect(rect, color);
        return;
    }
    QPen pen(color);
    pen.setStyle(penStyle(s.line.style));
    pen.setWidthF(width);
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    // The rectangle is used only for its centre across the line, so a dashed line lies where a
    // solid one of the same width would. Along the line it keeps the run's own ends, without the
    // reach over the corners.
    const QPointF c = rect.center();
    if (horizontal)
        p.drawLine(QPointF(s.from, c.y()), QPointF(s.to, c.y()));
    else
        p.drawLine(QPointF(c.x(), s.from), QPointF(c.x(), s.to));
}

void paintBorders(const Context& cx) {
    const Layout& l = cx.layout;
    const CellRange& r = l.range();
    const xls::Worksheet& sheet = cx.sheet;
    // The edge between two cells shows the heavier of the two lines they give it; an edge inside a
    // merged area shows none. Edges on the range's outline also take the lines of the cells outside.
    const auto formatAt = [&](int row, int col) -> const CellFormat* {
        // Beyond the sheet's limits there is no cell, and that side then offers an empty line.
        if (row < 0 || col < 0 || row >= xls::kMaxRows || col >= xls::kMaxColumns) return nullptr;
        return &sheet.format(row, col);
    };
    // Runs over boundaries, not rows: boundary `row` lies between row - 1 and row. The extra step
    // past the last row covers the range's bottom edge.
    for (int row = r.firstRow; row <= r.lastRow + 1; ++row) {
        const double at = edgeLine(l.y(row));
        Segment run;
        for (int col = r.firstCol; col <= r.lastCol; ++col) {
            BorderLine line;
            if (!l.sameArea(row - 1, col, row, col)) {
                const CellFormat* above = formatAt(row - 1, col);
                const CellFormat* below = formatAt(row, col);
                line = heavier(above ? above->bottom : BorderLine{}, below ? below->top : BorderLine{});
            }
            // The first cell of a boundary must open a run even if its line equals the default
            // one, because a fresh Segment has no start position yet. For the lines thin, thin,
            // none, thin the runs are columns 1 to 2, column 3 and column 4.
            if (line == run.line && col > r.firstCol) {
                run.to = l.x(col + 1);
                continue;
            }
            drawBorderRun(cx, true, at, run);
            run = Segment{l.x(col), l.x(col + 1), line};
        }
        // The last run has no following cell that would close it, so it is drawn after the loop.
        drawBorderRun(cx, true, at, run);
    }
    // The same walk along the column boundaries, with the left cell passed first and so preferred
    // on equal weight.
    for (int col = r.firstCol; col <= r.lastCol + 1; ++col) {
        const double at = edgeLine(l.x(col));
        Segment run;
        for (int row = r.firstRow; row <= r.lastRow; ++row) {
            BorderLine line;
            if (!l.sameArea(row, col - 1, row, col)) {
                const CellFormat* left = formatAt(row, col - 1);
                const CellFormat* right = formatAt(row, col);
                line = heavier(left ? left->right : BorderLine{}, right ? right->left : BorderLine{});
            }
            if (line == run.line && row > r.firstRow) {
                run.to = l.y(row + 1);
                continue;
            }
            drawBorderRun(cx, false, at, run);
            run = Segment{l.y(row), l.y(row + 1), line};
        }
        drawBorderRun(cx, false, at, run);
    }
}

void paintDiagonals(const Context& cx, const QRectF& rect, const CellFormat& f) {
    // The line style alone is not enough; at least one of the two directions has to be switched on
    // as well.
    if (f.diagonal.isNone() || (!f.diagonalDown && !f.diagonalUp)) return;
    QPen pen(cx.renderer.color(f.diagonal.color));
    pen.setStyle(penStyle(f.diagonal.style));
    pen.setWidthF(std::max(1.0, lineWidth(f.diagonal.style) * cx.layout.scale()));
    cx.painter.setPen(pen);
    // For a merged area the rectangle is the whole area, so the line runs from corner to corner of
    // it.
    if (f.diagonalDown) cx.painter.drawLine(rect.topLeft(), rect.bottomRight());
    if (f.diagonalUp) cx.painter.drawLine(rect.bottomLeft(), rect.topRight());
}

} // namespace

void SheetRenderer::paintRules(QPainter& painter, const xls::Worksheet& sheet, const SheetGeometry& geometry,
                               const CellRange& range, QPointF origin, double scale, const QColor& color,
                               double width) const {
    if (!range.isValid() || scale <= 0) return;
    painter.save();
    // The lines on the range's lower and right edges lie half outside it.
    const double w = width * scale;
    painter.setClipRect(QRectF(origin, rangeSize(geometry, range, scale) + QSizeF(w, w)), Qt::IntersectClip);
    const Layout layout(sheet, geometry, range, origin, scale);
    paintGrid(Context{*this, painter, sheet, layout}, color, width * scale);
    // The grid lines lie on the right and lower edges of cells; the range's left edge closes it.
    painter.fillRect(QRectF(origin.x(), origin.y(), w, layout.y(range.lastRow + 1) - origin.y()), color);
    painter.restore();
}

void SheetRenderer::paint(QPainter& painter, const xls::Worksheet& sheet, const SheetGeometry& geometry,
                          const CellRange& range, QPointF origin, double scale, bool gridLines) const {
    if (!range.isValid() || scale <= 0) return;
    painter.save();
    const QRectF bounds(origin, rangeSize(geometry, range, scale));
    painter.setClipRect(bounds, Qt::IntersectClip);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const Layout layout(sheet, geometry, range, origin, scale);
    const Context cx{*this, painter, sheet, layout};

    if (gridLines) paintGrid(cx, gridColor(), std::max(1.0, std::round(scale)));

    // A merged area is painted once, with the format and value of its top-left cell.
    const auto eachUnit = [&](auto&& f) {
        for (int row = range.firstRow; row <= range.lastRow; ++row)
            for (int col = range.firstCol; col <= range.lastCol; ++col)
                if (!layout.areaOf(row, col)) f(row, col, layout.cellRect(row, col), false);
        for (const CellRange& a : layout.areas())
            f(a.firstRow, a.firstCol, layout.areaRect(a), true);
    };
    eachUnit(
        [&](int row, int col, const QRectF& rect, bool) { paintFill(cx, rect, sheet.format(row, col)); });
    eachUnit([&](int row, int col, const QRectF& rect, bool merged) {
        const xls::Cell* cell = sheet.cell(row, col);
        if (!cell || !cell->hasContent()) return;
        paintText(cx, row, col, rect, sheet.format(row, col), merged);
    });
    eachUnit([&](int row, int col, const QRectF& rect, bool) {
        paintDiagonals(cx, rect, sheet.format(row, col));
    });
    paintBorders(cx);
    painter.restore();
}

} // namespace skyledger
