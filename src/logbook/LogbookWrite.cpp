#include "logbook/LogbookWrite.h"

#include "base/FileReplace.h"
#include "logbook/LogbookBackups.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <future>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

std::function<QDateTime()>& clock() {
    static std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    return now;
}

struct FileState {
    std::optional<QByteArray> bytes; // nullopt: no file
    QDateTime modified;
};

Result<FileState> readFileState(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return FileState{};
    // Only a regular file of a workbook's size: a device or a pipe named so would be read forever.
    Result<QByteArray> bytes = xls::readWorkbookFile(path);
    if (!bytes) return bytes.error();
    return FileState{std::move(bytes.value()), info.lastModified()};
}

// Whether the file at `path` still holds `expected` (nullopt: no file). A file of the same size is
// compared piece by piece, so a big logbook is not held twice; anything else is read whole, which
// also tells why it cannot be read.
Result<bool> fileStillHolds(const QString& path, const std::optional<QByteArray>& expected) {
    const QFileInfo info(path);
    QFile file(path);
    if (!expected || !info.exists() || !info.isFile() || info.size() != expected->size() ||
        !file.open(QIODevice::ReadOnly)) {
        auto now = readFileState(path);
        if (!now) return now.error();
        return now->bytes == expected;
    }
    constexpr qsizetype kPiece = 1 << 16;
    QByteArray piece(kPiece, Qt::Uninitialized);
    for (qsizetype at = 0; at < expected->size();) {
        const qint64 n = file.read(piece.data(), std::min(kPiece, expected->size() - at));
        if (n <= 0 || std::memcmp(piece.constData(), expected->constData() + at, size_t(n)) != 0) return false;
        at += qsizetype(n);
    }
    char more;
    return file.read(&more, 1) <= 0; // nor has it grown since
}

LogbookFingerprint fingerprintOf(const FileState& state) {
    if (!state.bytes) return {};
    return {true, state.bytes->size(), state.modified, contentHash(*state.bytes)};
}

} // namespace

void LogbookWrite::setClock(std::function<QDateTime()> now) {
    clock() = std::move(now);
}

LogbookWrite::LogbookWrite(QString path, FileWriteLock lock) : path_(std::move(path)), lock_(std::move(lock)) {}

Result<LogbookWrite> LogbookWrite::begin(const QString& path) {
    auto lock = FileWriteLock::acquire(path);
    if (!lock) return lock.error();
    // Under the lock no other write of ours is under way: a temporary file now is a killed one's.
    removeStaleTemporaries(path);
    return LogbookWrite(path, std::move(lock).value());
}

Status LogbookWrite::read() {
    if (read_) return {};
    auto state = readFileState(path_);
    if (!state) return state.error();
    bytes_ = std::move(state->bytes);
    modified_ = state->modified;
    read_ = true;
    return {};
}

Result<xls::Workbook> LogbookWrite::load() {
    if (Status r = read(); !r) return r.error();
    if (!bytes_)
        return Error{u"Аэротетради %1 нет."_s.arg(QDir::toNativeSeparators(path_)), {}};
    return xls::readWorkbook(*bytes_);
}

LogbookFingerprint LogbookWrite::fingerprint() const {
    return fingerprintOf(FileState{bytes_, modified_});
}

Result<LogbookSaved> LogbookWrite::save(const xls::Workbook& book, UndoRecord undo) {
    auto bytes = xls::workbookFileBytes(book);
    if (!bytes) return bytes.error();
    return saveBytes(bytes.value(), undo);
}

Result<LogbookSaved> LogbookWrite::saveBytes(const QByteArray& fileBytes, UndoRecord undo) {
    if (Status r = read(); !r) return r.error();
    // Another program (a spreadsheet program ignores our lock) may have saved since we read.
    auto unchanged = fileStillHolds(path_, bytes_);
    if (!unchanged) return unchanged.error();
    if (!unchanged.value())
        return Error{u"Аэротетрадь %1 изменена другой программой после того, как её прочитали. Ничего не "
                     u"записано: повторите, чтобы работать с новым файлом."_s.arg(QDir::toNativeSeparators(path_)),
                     {}};

    // The fingerprint of what is written is hashed meanwhile: the copy and the file wait on the disk.
    std::future<QByteArray> writtenHash =
        std::async(std::launch::async, [fileBytes] { return contentHash(fileBytes); });
    LogbookSaved saved;
    if (bytes_) {
        auto kept = keepBackup(path_, *bytes_, clock()());
        if (!kept) return kept.error();
        saved.backupId = kept.value();
    }
    if (Status replaced = xls::saveWorkbookFile(fileBytes, path_); !replaced) {
        // The copy equals the file that stays; it would only take room.
        if (saved.backupId)
            if (const auto b = findBackup(path_, *saved.backupId)) QFile::remove(b->path);
        return replaced.error();
    }
    bytes_ = fileBytes;
    modified_ = QFileInfo(path_).lastModified();
    saved.written = {true, fileBytes.size(), modified_, writtenHash.get()};

    std::optional<LastWrite> last;
    if (undo == UndoRecord::Remember && saved.backupId)
        last = LastWrite{*saved.backupId, fileBytes.size(), saved.written.hash};
    // The logbook is written; a lost undo record only means undo will refuse.
    (void)writeLastWrite(path_, last);
    return saved;
}

Result<LogbookFileRead> readLogbookFile(const QString& path) {
    auto state = readFileState(path);
    if (!state) return state.error();
    LogbookFingerprint fingerprint = fingerprintOf(state.value());
    return LogbookFileRead{std::move(state->bytes), std::move(fingerprint)};
}

} // namespace skyledger
