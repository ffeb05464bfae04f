#pragma once

#include "base/Result.h"
#include "logbook/LogbookWrite.h"
#include "workbook/model/Workbook.h"

#include <QString>

#include <functional>

namespace skyledger {

// A workbook the viewer holds in memory, with what its file was when it was read.
struct ViewedWorkbook {
    xls::Workbook book;
    LogbookFingerprint loaded;
};

// How saving the viewer's edits ended.
struct ViewerSaved {
    // The file changed since it was read (a flight recorded meanwhile, a save by another program):
    // nothing was written.
    bool changedOnDisk = false;
    LogbookFingerprint written; // the file as saved, the new reference for the next save
};

// How the viewer reads and writes a workbook file; the program uses the .xls codec and the logbook's
// write (lock, check, backup), tests may put their own in.
struct WorkbookFiles {
    std::function<Result<ViewedWorkbook>(const QString& path)> load;
    std::function<Result<ViewerSaved>(const xls::Workbook& book, const QString& path,
                                      const LogbookFingerprint& loaded)>
        save;
};

// Reads the workbook file and its fingerprint.
Result<ViewedWorkbook> readViewedWorkbook(const QString& path);

// Saves the viewer's workbook over the file through a LogbookWrite, only when the file is still
// what the viewer read (`loaded`); otherwise nothing is written and changedOnDisk is set.
Result<ViewerSaved> saveViewedWorkbook(const xls::Workbook& book, const QString& path,
                                       const LogbookFingerprint& loaded);

// readViewedWorkbook and saveViewedWorkbook.
WorkbookFiles xlsWorkbookFiles();

} // namespace skyledger
