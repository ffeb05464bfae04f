#include "host/workbook/FormulaTokens.h"

using namespace Qt::StringLiterals;

namespace skyledger::xls {

Result<QByteArray> compileFormula(QStringView text, CellRef, FormulaNotation) {
    return Error{u"Формула не поддерживается"_s, text.toString()};
}

std::optional<QString> decompileFormula(const QByteArray&, CellRef) {
    return std::nullopt;
}

QByteArray moveFormula(const QByteArray& tokens, int, int) {
    return tokens;
}

bool formulaTokensAreWalkable(const QByteArray&) {
    return false;
}

} // namespace skyledger::xls
