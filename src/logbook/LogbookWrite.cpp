#include "logbook/LogbookWrite.h"
#include "logbook/LogbookPageSetup.h"

#include "base/FileReplace.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <utility>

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

// Whether the file at `path` still holds `bytes` (or is still missing, when `existed` is false). The
// file is read piece by piece and compared with the bytes held, so a big logbook is neither held in
// memory a second time nor hashed again for the comparison.
Result<bool> fileStillHolds(const QString& path, bool existed, const QByteArray& bytes) {
    const QFileInfo info(path);
    if (!existed || !info.exists()) return existed == info.exists();
    if (!info.isFile() || info.size() != bytes.size()) return false;
    QFile file(path);
    const auto unreadable = [&] {
        return Error{u"Файл %1 не читается."_s.arg(QDir::toNativeSeparators(path)), file.errorString()};
    };
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return unreadable();
    QByteArray piece(1 << 16, Qt::Uninitialized);
    qsizetype at = 0;
    for (;;) {
        const qint64 n = file.read(piece.data(), piece.size());
        if (n < 0) return unreadable();
        if (n == 0) break;
        if (n > bytes.size() - at || std::memcmp(piece.constData(), bytes.constData() + at, size_t(n)) != 0)
            return false;
        at += qsizetype(n);
    }
    return at == bytes.size();
}

} // namespace

void LogbookWrite::setClock(std::function<QDateTime()> now) {
    clock() = std::move(now);
}

LogbookWrite::LogbookWrite(QString path, std::optional<FileWriteLock> lock, std::optional<Error> unwritable)
    : path_(std::move(path)), lock_(std::move(lock)), unwritable_(std::move(unwritable)) {}

Result<LogbookWrite> LogbookWrite::begin(const QString& path, Unwritable unwritable) {
    // Every name of the file (a link in another program folder) locks, keeps and replaces one file.
    const QString resolved = resolvedFilePath(path);
    FileWriteLock::Refusal refusal = FileWriteLock::Refusal::Held;
    auto lock = FileWriteLock::acquire(resolved, FileWriteLock::defaultWait(), &refusal);
    if (!lock) {
        if (unwritable == Unwritable::ReadOnly && refusal == FileWriteLock::Refusal::Unwritable)
            return LogbookWrite(resolved, std::nullopt, lock.error());
        return lock.error();
    }
    // Under the lock no other write of ours is under way: a temporary file now is a killed one's.
    removeStaleTemporaries(resolved);
    removeStaleBackupTemporaries(resolved);
    return LogbookWrite(resolved, std::move(lock).value(), std::nullopt);
}

Status LogbookWrite::read() {
    if (read_) return {};
    auto state = readFileState(path_);
    if (!state) return state.error();
    seen_ = {};
    bytes_.clear();
    if (state->bytes) {
        bytes_ = std::move(*state->bytes);
        // Hashed only when asked for (fingerprint()): the save compares the bytes themselves.
        seen_ = {true, bytes_.size(), state->modified, {}};
    }
    read_ = true;
    return {};
}

LogbookFingerprint LogbookWrite::fingerprint() const {
    if (seen_.exists && seen_.hash.isEmpty()) seen_.hash = contentHash(bytes_);
    return seen_;
}

Result<xls::Workbook> LogbookWrite::load() {
    if (Status r = read(); !r) return r.error();
    if (!seen_.exists) return Error{u"Аэротетради %1 нет."_s.arg(QDir::toNativeSeparators(path_)), {}};
    // The bytes stay here too (shared, not copied): they are the copy kept before the save.
    auto book = xls::readWorkbook(bytes_);
    if (book) giveLogbookPageSetup(book.value());
    return book;
}

Error LogbookWrite::changedMeanwhile() const {
    return Error{
        u"Аэротетрадь %1 изменена другой программой после того, как её прочитали. Ничего не "
        u"записано: повторите, чтобы работать с новым файлом."_s.arg(QDir::toNativeSeparators(path_)),
        {}};
}

Result<LogbookSaved> LogbookWrite::save(const xls::Workbook& book, const WriteReason& before,
                                        UndoRecord undo) {
    if (Status r = read(); !r) return r.error();
    auto bytes = xls::workbookFileBytes(book);
    if (!bytes) return bytes.error();
    return saveBytes(bytes.value(), before, undo);
}

Result<LogbookSaved> LogbookWrite::saveBytes(const QByteArray& fileBytes, const WriteReason& before,
                                             UndoRecord undo) {
    if (Status r = read(); !r) return r.error();
    const bool existed = seen_.exists;
    // The file holds these bytes already (the totals of a period run again): the file, its copies
    // and the undo record stay as they are, so long as nobody else changed the file meanwhile.
    if (existed && fileBytes == bytes_) {
        const Result<bool> unchanged = fileStillHolds(path_, existed, bytes_);
        if (!unchanged) return unchanged.error();
        if (!unchanged.value()) return changedMeanwhile();
        return LogbookSaved{std::nullopt, fingerprint()};
    }
    if (unwritable_) return *unwritable_;
    if (Status free = xls::refuseWhileOpenElsewhere(path_); !free) return free.error();

    // The new file goes to the disk beside the logbook and takes its place only at the end: until
    // then the logbook is untouched.
    auto replacement = FileReplacement::begin(path_);
    if (!replacement) return replacement.error();
    if (Status written = replacement->append(fileBytes); !written) return written.error();
    if (Status finished = replacement->finish(); !finished) return finished.error();

    LogbookSaved saved;
    if (existed) {
        auto kept = keepBackup(path_, bytes_, before, clock()());
        if (!kept) return kept.error();
        saved.backupId = kept.value();
    }
    // A copy that equals the file that stays would only take room.
    const auto dropBackup = [&] {
        if (saved.backupId)
            if (const auto b = findBackup(path_, *saved.backupId)) QFile::remove(b->path);
    };
    // Another program (a spreadsheet program ignores our lock) may have saved since we read: the
    // check comes last before the rename, and what it compares is the file as it is now.
    const Result<bool> unchanged = fileStillHolds(path_, existed, bytes_);
    if (!unchanged || !unchanged.value()) {
        dropBackup();
        return unchanged ? changedMeanwhile() : unchanged.error();
    }
    if (Status replaced = replacement->commit(); !replaced) {
        dropBackup();
        return replaced.error();
    }
    const QByteArray hash = contentHash(fileBytes);
    saved.written = {true, fileBytes.size(), QFileInfo(path_).lastModified(), hash};
    seen_ = saved.written;
    bytes_ = fileBytes;

    if (saved.backupId) dropRotatedBackups(path_, clock()().date());
    std::optional<LastWrite> last;
    if (undo == UndoRecord::Remember && saved.backupId)
        last = LastWrite{*saved.backupId, fileBytes.size(), hash};
    // A lost undo record only means undo will refuse.
    (void)writeLastWrite(path_, last);
    return saved;
}

Result<LogbookFileRead> readLogbookFile(const QString& path) {
    auto state = readFileState(path);
    if (!state) return state.error();
    LogbookFingerprint fingerprint;
    if (state->bytes) fingerprint = {true, state->bytes->size(), state->modified, contentHash(*state->bytes)};
    return LogbookFileRead{std::move(state->bytes), std::move(fingerprint)};
}

} // namespace skyledger
