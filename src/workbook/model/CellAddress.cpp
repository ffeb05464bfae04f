/*
 * Converts between 0-based cell positions and their A1 or R1C1 text. Writing A1 text builds on
 * columnLetters, and reading it goes through parsePart, which handles one side of a range and
 * reports the row and column it found, so parseRangeA1 can tell cells, whole rows and whole
 * columns apart. R1C1 text keeps relative offsets as they are, and R1C1Ref::resolve turns them
 * into a cell later. The parsers answer malformed text with nullopt, and nothing here keeps state
 * between calls.
 */
#include "workbook/model/CellAddress.h"

using namespace Qt::StringLiterals;

namespace skyledger::xls {

QString columnLetters(int col) {
    QString letters;
    // Letters count from 1 with no zero digit, which is why 1 is taken off before each division.
    // Column 255 starts as n = 256: 255 % 26 = 21 gives "V", then n = 9 gives "I", so the result
    // is "IV". A negative column gives an empty string.
    int n = col + 1;
    while (n > 0) {
        const int rem = (n - 1) % 26;
        letters.prepend(QChar(u'A' + rem));
        n = (n - 1) / 26;
    }
    return letters;
}

std::optional<int> columnFromLetters(QStringView letters) {
    if (letters.isEmpty() || letters.size() > 3) return std::nullopt;
    int n = 0;
    for (QChar ch : letters) {
        const char16_t c = ch.toUpper().unicode();
        if (c < u'A' || c > u'Z') return std::nullopt;
        // "IV" becomes 9 * 26 + 22 = 256, which is column 255, the last one; "IW" becomes 257 and
        // is refused below. The limit of three letters keeps n far from overflow.
        n = n * 26 + (c - u'A' + 1);
    }
    if (n > kMaxColumns) return std::nullopt;
    return n - 1;
}

QString cellAddress(int row, int col, bool absolute) {
    const QString dollar = absolute ? u"$"_s : QString();
    return dollar + columnLetters(col) + dollar + QString::number(row + 1);
}

QString rangeAddress(const CellRange& range, bool absolute) {
    const QString dollar = absolute ? u"$"_s : QString();
    // A range covering the entire grid meets both span tests, so each one excludes the other and
    // the full sheet is written as "A1:IV65536".
    if (range.spansAllColumns() && !range.spansAllRows())
        return dollar + QString::number(range.firstRow + 1) + u':' + dollar +
               QString::number(range.lastRow + 1);
    if (range.spansAllRows() && !range.spansAllColumns())
        return dollar + columnLetters(range.firstCol) + u':' + dollar + columnLetters(range.lastCol);
    if (range.isSingleCell()) return cellAddress(range.firstRow, range.firstCol, absolute);
    return cellAddress(range.firstRow, range.firstCol, absolute) + u':' +
           cellAddress(range.lastRow, range.lastCol, absolute);
}

namespace {

// One side of an A1 range: a cell, a column alone or a row alone.
struct A1Part {
    std::optional<int> row;
    std::optional<int> col;
};

// Reads optional letters, then optional digits, each with an optional dollar sign, and must use up
// the whole text. Dollar signs are checked for position but not reported, so "$M$9" and "M9" give
// the same part.
std::optional<A1Part> parsePart(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto isAsciiLetter = [](QChar c) { return c.unicode() < 128 && c.isLetter(); };
    const auto isAsciiDigit = [](QChar c) { return c.unicode() < 128 && c.isDigit(); };
    A1Part part;
    // This dollar sign may belong to a column or to a row alone, so "$7" reads as row 6.
    if (i < n && text[i] == u'$') ++i;
    const qsizetype lettersStart = i;
    while (i < n && isAsciiLetter(text[i]))
        ++i;
    const bool hasLetters = i > lettersStart;
    if (hasLetters) {
        part.col = columnFromLetters(text.mid(lettersStart, i - lettersStart));
        if (!part.col) return std::nullopt;
    }
    bool rowDollar = false;
    if (i < n && text[i] == u'$') {
        if (!hasLetters) return std::nullopt; // "$$7"
        rowDollar = true;
        ++i;
    }
    const qsizetype digitsStart = i;
    while (i < n && isAsciiDigit(text[i]))
        ++i;
    if (i != n) return std::nullopt;
    if (i > digitsStart) {
        bool ok = false;
        const int row = text.mid(digitsStart, i - digitsStart).toInt(&ok);
        if (!ok || row < 1 || row > kMaxRows) return std::nullopt;
        part.row = row - 1;
    } else if (rowDollar) {
        return std::nullopt; // "A$"
    }
    // Reached by an empty text or a lone "$", which name neither a row nor a column.
    if (!part.row && !part.col) return std::nullopt;
    return part;
}

} // namespace

std::optional<CellRef> parseCellA1(QStringView text) {
    const auto part = parsePart(text.trimmed());
    if (!part || !part->row || !part->col) return std::nullopt;
    return CellRef{*part->row, *part->col};
}

std::optional<CellRange> parseRangeA1(QStringView text) {
    // Only the outer blanks go; a blank next to the colon makes parsePart fail, as does a second
    // colon.
    text = text.trimmed();
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0) {
        const auto part = parsePart(text);
        if (!part) return std::nullopt;
        if (part->row && part->col) return CellRange(*part->row, *part->col);
        if (part->row) return CellRange::wholeRows(*part->row, *part->row);
        return std::nullopt; // "A" alone is a name, not a column
    }
    const auto a = parsePart(text.left(colon));
    const auto b = parsePart(text.mid(colon + 1));
    if (!a || !b) return std::nullopt;
    CellRange r;
    if (a->row && a->col && b->row && b->col) {
        r = CellRange(*a->row, *a->col, *b->row, *b->col);
    } else if (!a->row && !b->row && a->col && b->col) {
        r = CellRange::wholeColumns(*a->col, *b->col);
    } else if (!a->col && !b->col && a->row && b->row) {
        r = CellRange::wholeRows(*a->row, *b->row);
    } else {
        return std::nullopt;
    }
    // Corners may be typed in any order: "J1:G1" becomes G1:J1, since a valid range needs first <=
    // last.
    if (r.firstRow > r.lastRow) std::swap(r.firstRow, r.lastRow);
    if (r.firstCol > r.lastCol) std::swap(r.firstCol, r.lastCol);
    return r;
}

CellRange a1(QStringView text) {
    const auto r = parseRangeA1(text);
    Q_ASSERT_X(r.has_value(), "a1", "malformed A1 range text");
    return r.value_or(CellRange{});
}

// An absolute part is written as a 1-based number, a relative one as a bracketed offset, and a
// zero offset is left out. With the target in row 2 and the origin in row 8, the row part is
// "R[-6]".
QString cellAddressR1C1(CellRef target, CellRef origin, bool rowAbsolute, bool colAbsolute) {
    QString s = u"R"_s;
    if (rowAbsolute) {
        s += QString::number(target.row + 1);
    } else if (target.row != origin.row) {
        s += u'[' + QString::number(target.row - origin.row) + u']';
    }
    s += u'C';
    if (colAbsolute) {
        s += QString::number(target.col + 1);
    } else if (target.col != origin.col) {
        s += u'[' + QString::number(target.col - origin.col) + u']';
    }
    return s;
}

namespace {

// Reads the part after R or C: "", "7" (absolute) or "[-6]" (relative); advances i.
bool readR1C1Index(QStringView text, qsizetype& i, int& value, bool& relative) {
    const qsizetype n = text.size();
    if (i < n && text[i] == u'[') {
        const qsizetype close = text.indexOf(u']', i);
        if (close < 0) return false;
        bool ok = false;
        value = text.mid(i + 1, close - i - 1).toInt(&ok);
        if (!ok) return false;
        relative = true;
        i = close + 1;
        return true;
    }
    const qsizetype start = i;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
        ++i;
    // No number means the same row or column as the origin, so "RC" is the origin cell itself.
    if (i == start) {
        value = 0;
        relative = true;
        return true;
    }
    bool ok = false;
    // The text counts from 1, so "7" is stored as 6, while "0" becomes -1 and is refused by the
    // check below.
    value = text.mid(start, i - start).toInt(&ok) - 1;
    relative = false;
    return ok && value >= 0;
}

} // namespace

std::optional<R1C1Ref> parseCellR1C1(QStringView text) {
    text = text.trimmed();
    qsizetype i = 0;
    R1C1Ref ref;
    if (i >= text.size() || text[i].toUpper() != u'R') return std::nullopt;
    ++i;
    if (!readR1C1Index(text, i, ref.row, ref.rowRelative)) return std::nullopt;
    if (i >= text.size() || text[i].toUpper() != u'C') return std::nullopt;
    ++i;
    if (!readR1C1Index(text, i, ref.col, ref.colRelative)) return std::nullopt;
    if (i != text.size()) return std::nullopt;
    // Only absolute parts can be checked here, because where an offset lands depends on the
    // origin. A resolved reference can therefore lie off the grid, which CellRef::isValid tells.
    if (!ref.rowRelative && ref.row >= kMaxRows) return std::nullopt;
    if (!ref.colRelative && ref.col >= kMaxColumns) return std::nullopt;
    return ref;
}

} // namespace skyledger::xls
