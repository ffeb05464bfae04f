#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace skyledger::xls {

// The tokens a cell at (row, col) gets from the tokens of a shared formula (SHRFMLA), whose
// references are offsets from the cell: relative row and column offsets become the cell's own
// absolute numbers, as in a FORMULA record of its own. nullopt when the tokens hold something that
// cannot be rewritten safely; the caller then keeps the formula shared.
std::optional<QByteArray> expandSharedFormula(QByteArrayView sharedTokens, int row, int col);

} // namespace skyledger::xls
