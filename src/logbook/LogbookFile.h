#pragma once

#include <QString>

#include <optional>

namespace skyledger {

struct SharedState;

// The full path of the logbook file `fileName` in the program folder, with '/' separators
// (QDir::toNativeSeparators gives the form shown to the user).
QString logbookFilePath(const QString& programDir, const QString& fileName);

// Sets state.LogbookFoundName to state.LogbookFileName when that file is in the program folder,
// else to the empty text. Only a regular file counts: a folder of that name, a hidden file (on
// Windows the hidden attribute; elsewhere a name starting with a dot) and on Windows a system file
// are not found. The file is neither opened nor read.
void findLogbookFile(const QString& programDir, SharedState& state);

// What holds the logbook's name when it is not a file the program takes for the logbook: "папка",
// "именованный канал (FIFO)", "ссылка на несуществующий файл …", a device, a socket, a hidden or
// system file; nullopt when nothing is there or the logbook is.
std::optional<QString> nonLogbookAt(const QString& path);

} // namespace skyledger
