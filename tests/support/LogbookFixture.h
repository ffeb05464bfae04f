#pragma once

#include <QString>

namespace skyledger::test {

// Writes a new, empty logbook Skyledger.xls (as the program creates it) into programDir; returns an
// error text, empty on success.
QString writeNewLogbook(const QString& programDir);

// The bytes of a file (empty when it cannot be read).
QByteArray fileBytes(const QString& path);

} // namespace skyledger::test
