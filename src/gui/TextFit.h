#pragma once

#include <QString>

class QLineEdit;

namespace skyledger {

// The width a text box needs to show `sample` (e.g. "00.00.0000") whole in its own font and style,
// frame and margins included.
int lineEditWidthFor(const QLineEdit* edit, const QString& sample);

} // namespace skyledger
