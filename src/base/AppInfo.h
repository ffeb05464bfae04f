#pragma once

#include <QString>

namespace skyledger {

// The application title (product name) shown in captions and message titles.
QString applicationTitle();
// "1.1.35": major.minor.revision of this build.
QString versionText();

// Names of the files in the program folder.
QString logbookFileName(); // "Skyledger.xls"
QString helpFolderName();  // "Help"

} // namespace skyledger
