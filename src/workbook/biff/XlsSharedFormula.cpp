#include "workbook/biff/XlsSharedFormula.h"

#include "workbook/biff/BiffBytes.h"

namespace skyledger::xls {

namespace {

// Operand sizes of the tokens that may appear in a shared formula; -1 for the ones not handled here.
int fixedOperandSize(quint8 token) {
    if (token >= 0x03 && token <= 0x16) return 0; // operators, parentheses, missing argument
    switch (token) {
    case 0x1C: // error
    case 0x1D: // boolean
        return 1;
    case 0x1E: // integer
        return 2;
    case 0x1F: // number
        return 8;
    default:
        break;
    }
    if (token < 0x20) return -1;
    switch (token & 0x1F) {
    case 0x01: // function with fixed arguments
        return 2;
    case 0x02: // function with variable arguments
        return 3;
    case 0x03: // name
        return 4;
    case 0x04: // reference
    case 0x0A: // reference error
    case 0x0C: // relative reference
        return 4;
    case 0x05: // area
    case 0x0B:
    case 0x0D:
        return 8;
    case 0x06: // memory area and friends: a length-prefixed sub-expression follows
    case 0x07:
    case 0x08:
        return 6;
    case 0x09:
        return 2;
    case 0x19: // external name
        return 6;
    case 0x1C: // 3-d reference error
        return 6;
    case 0x1D: // 3-d area error
        return 10;
    default:
        return -1;
    }
}

void writeU16(QByteArray& out, qsizetype at, unsigned value) {
    out[at] = char(value & 0xFF);
    out[at + 1] = char((value >> 8) & 0xFF);
}

// A relative reference or area (ptgRefN, ptgAreaN) at `at`, its operand next in `in`, rewritten in
// `out` as the plain reference or area it stands for in the cell at `row`, `col`: offsets from the
// cell where flagged relative.
void relocateReference(ByteReader& in, QByteArray& out, qsizetype at, quint8 token, int row, int col) {
    const bool area = (token & 0x1F) == 0x0D;
    quint16 rows[2];
    quint16 cols[2];
    if (area) {
        rows[0] = in.u16();
        rows[1] = in.u16();
        cols[0] = in.u16();
        cols[1] = in.u16();
    } else {
        rows[0] = in.u16();
        cols[0] = in.u16();
    }
    const int count = area ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        const bool colRelative = cols[i] & 0x4000;
        const bool rowRelative = cols[i] & 0x8000;
        if (rowRelative) rows[i] = quint16((row + qint16(rows[i])) & 0xFFFF);
        if (colRelative) cols[i] = quint16((cols[i] & 0xC000) | ((col + qint8(cols[i] & 0xFF)) & 0xFF));
    }
    out[at] = char((token & 0x60) | (area ? 0x05 : 0x04));
    if (area) {
        writeU16(out, at + 1, rows[0]);
        writeU16(out, at + 3, rows[1]);
        writeU16(out, at + 5, cols[0]);
        writeU16(out, at + 7, cols[1]);
    } else {
        writeU16(out, at + 1, rows[0]);
        writeU16(out, at + 3, cols[0]);
    }
}

// A 3-d reference or area, its operand next in `in`: whether it is absolute, and so kept as it is
// (relative ones are not rewritten here).
bool isAbsolute3d(ByteReader& in, quint8 token) {
    const bool area = (token & 0x1F) == 0x1B;
    in.u16();
    quint16 colFields[2];
    if (area) {
        in.u16();
        in.u16();
        colFields[0] = in.u16();
        colFields[1] = in.u16();
    } else {
        in.u16();
        colFields[0] = colFields[1] = in.u16();
    }
    return !((colFields[0] | colFields[1]) & 0xC000);
}

} // namespace

std::optional<QByteArray> expandSharedFormula(QByteArrayView sharedTokens, int row, int col) {
    QByteArray out(sharedTokens.data(), sharedTokens.size());
    ByteReader in(sharedTokens);
    try {
        while (!in.atEnd()) {
            const qsizetype at = in.pos();
            const quint8 token = in.u8();
            const quint8 operand = token & 0x1F;
            if (token == 0x17) { // string constant
                const quint8 count = in.u8();
                const quint8 options = in.u8();
                in.skip(qsizetype(count) * ((options & 1) ? 2 : 1));
            } else if (token == 0x19) { // attribute
                const quint8 options = in.u8();
                const quint16 data = in.u16();
                if (options & 0x04) in.skip((qsizetype(data) + 1) * 2);
            } else if (token >= 0x20 && (operand == 0x0C || operand == 0x0D)) {
                relocateReference(in, out, at, token, row, col);
            } else if (token >= 0x20 && (operand == 0x1A || operand == 0x1B)) {
                if (!isAbsolute3d(in, token)) return std::nullopt;
            } else if (token >= 0x20 && (operand == 0x04 || operand == 0x05)) {
                return std::nullopt; // plain references do not occur in shared formulas; do not guess
            } else {
                const int size = fixedOperandSize(token);
                if (size < 0) return std::nullopt;
                in.skip(size);
            }
        }
    } catch (const BiffError&) {
        return std::nullopt;
    }
    return out;
}

} // namespace skyledger::xls
