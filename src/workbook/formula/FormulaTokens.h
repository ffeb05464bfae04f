#pragma once

#include "base/Result.h"
#include "workbook/model/CellAddress.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace skyledger::xls {

// BIFF8 formula token ids (base values; operand tokens add 0x20 for value class, 0x40 for array class).
namespace ptg {
inline constexpr quint8 Exp = 0x01;
inline constexpr quint8 Add = 0x03;
inline constexpr quint8 Sub = 0x04;
inline constexpr quint8 Mul = 0x05;
inline constexpr quint8 Div = 0x06;
inline constexpr quint8 Power = 0x07;
inline constexpr quint8 Concat = 0x08;
inline constexpr quint8 Lt = 0x09;
inline constexpr quint8 Le = 0x0A;
inline constexpr quint8 Eq = 0x0B;
inline constexpr quint8 Ge = 0x0C;
inline constexpr quint8 Gt = 0x0D;
inline constexpr quint8 Ne = 0x0E;
inline constexpr quint8 Union = 0x10;
inline constexpr quint8 Range = 0x11;
inline constexpr quint8 Uplus = 0x12;
inline constexpr quint8 Uminus = 0x13;
inline constexpr quint8 Percent = 0x14;
inline constexpr quint8 Paren = 0x15;
inline constexpr quint8 MissArg = 0x16;
inline constexpr quint8 Str = 0x17;
inline constexpr quint8 Attr = 0x19;
inline constexpr quint8 Err = 0x1C;
inline constexpr quint8 Bool = 0x1D;
inline constexpr quint8 Int = 0x1E;
inline constexpr quint8 Num = 0x1F;
inline constexpr quint8 Func = 0x21;
inline constexpr quint8 FuncVar = 0x22;
inline constexpr quint8 Name = 0x23;
inline constexpr quint8 Ref = 0x24;
inline constexpr quint8 Area = 0x25;
inline constexpr quint8 RefErr = 0x2A;
inline constexpr quint8 AreaErr = 0x2B;
inline constexpr quint8 RefN = 0x2C;
inline constexpr quint8 AreaN = 0x2D;
inline constexpr quint8 NameX = 0x39;
inline constexpr quint8 Ref3d = 0x3A;
inline constexpr quint8 Area3d = 0x3B;
inline constexpr quint8 RefErr3d = 0x3C;
inline constexpr quint8 AreaErr3d = 0x3D;
// ptgAttr option bits.
inline constexpr quint8 AttrSemi = 0x01;
inline constexpr quint8 AttrIf = 0x02;
inline constexpr quint8 AttrChoose = 0x04;
inline constexpr quint8 AttrGoto = 0x08;
inline constexpr quint8 AttrSum = 0x10;
inline constexpr quint8 AttrSpace = 0x40;

// The base id of a token: operand classes (reference 0x20, value 0x40, array 0x60) folded together.
constexpr quint8 base(quint8 token) {
    return token < 0x20 ? token : static_cast<quint8>((token & 0x1F) | 0x20);
}
} // namespace ptg

// Built-in function numbers used by the compiler and the evaluator.
namespace func {
inline constexpr quint16 Count = 0;
inline constexpr quint16 If = 1;
inline constexpr quint16 Sum = 4;
inline constexpr quint16 Average = 5;
inline constexpr quint16 Min = 6;
inline constexpr quint16 Max = 7;
inline constexpr quint16 Round = 27;
inline constexpr quint16 Abs = 24;
inline constexpr quint16 Int = 25;
} // namespace func

// How cell references are written in formula text.
enum class FormulaNotation { A1, R1C1 };

// Compiles formula text (with or without the leading "=") written in cell `at` into BIFF8 tokens:
// numbers, texts, TRUE/FALSE, cell references and areas (A1 with $ or R1C1 with [offsets]),
// + - * / ^ & comparisons, unary minus, %, parentheses and the functions SUM, COUNT, AVERAGE,
// MIN, MAX, ABS, INT, ROUND, IF. A message in Russian names what could not be read.
Result<QByteArray> compileFormula(QStringView text, CellRef at,
                                  FormulaNotation notation = FormulaNotation::A1);

// The A1 text of formula tokens as a cell at `at` shows it ("=SUM(F11,F16)"); nullopt when the
// tokens hold something the decompiler does not know (the caller then shows the cached value).
std::optional<QString> decompileFormula(const QByteArray& tokens, CellRef at);

// The tokens of a formula copied `rowDelta` rows and `colDelta` columns away: relative references
// move, absolute ones stay, and a reference moved off the sheet becomes a #REF! token.
QByteArray moveFormula(const QByteArray& tokens, int rowDelta, int colDelta);

// Whether the tokens can be walked token by token (every token is one the model knows the size of).
bool formulaTokensAreWalkable(const QByteArray& tokens);

} // namespace skyledger::xls
