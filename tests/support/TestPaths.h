#pragma once

#include <QString>

namespace skyledger::test {

// The repository, the foreign .xls files, this folder's fixtures and the built program folder.
inline QString sourceDir() {
    return QString::fromUtf8(SKYLEDGER_SOURCE_DIR);
}
inline QString corpusDir() {
    return QString::fromUtf8(SKYLEDGER_CORPUS_DIR);
}
inline QString testDataDir() {
    return QString::fromUtf8(SKYLEDGER_TEST_DATA_DIR);
}
inline QString programDir() {
    return QString::fromUtf8(SKYLEDGER_PROGRAM_DIR);
}
// A program of the program folder by its name: "skyledger-cli" is skyledger-cli.exe on Windows.
inline QString programPath(const QString& name) {
#ifdef Q_OS_WIN
    return programDir() + u'/' + name + QStringLiteral(".exe");
#else
    return programDir() + u'/' + name;
#endif
}

} // namespace skyledger::test
