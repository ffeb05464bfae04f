#pragma once

#include "base/Result.h"

#include <QString>

namespace skyledger {

class MainWindowControl;
class Progress;
class UserDialogs;
struct SharedState;

// What ensureLogbook found or did.
struct EnsuredLogbook {
    bool created = false; // false: the logbook was there already and was not touched
    QString path;         // the logbook's full path, native separators
};

// Makes sure the logbook Skyledger.xls is in the program folder before a command uses it: shows the
// main window; when the file is missing, builds the new logbook with the status line and progress
// bar of the main window, tells where it is placed, saves it (after the message has been closed)
// and hides the main window again. A present file is not opened. When the logbook cannot be
// created (the folder cannot be written, a folder occupies its name, the save fails) the user is
// told why, no file is left behind and the error is returned so the command stops.
Result<EnsuredLogbook> ensureLogbook(const QString& programDir, SharedState& state, UserDialogs& dialogs,
                                     Progress& progress, MainWindowControl& mainWindow);

} // namespace skyledger
