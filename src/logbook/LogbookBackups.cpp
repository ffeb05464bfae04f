#include "logbook/LogbookBackups.h"

#include "base/ContentHasher.h"
#include "base/FileReplace.h"
#include "workbook/biff/XlsReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

constexpr int kKeepNewest = 30;
constexpr int kKeepMonths = 24;
const QString kIdFormat = u"yyyy-MM-dd_HH-mm-ss-zzz"_s;
const QString kLastWriteName = u"last-write.json"_s;
// The record's key for the content hash of the file the write produced (named for the hash, so that
// a record with another one is not compared with it).
const QString kHashKey = u"xxh3_128"_s;

// "Skyledger_<id>.xls" for the logbook "Skyledger.xls".
QString backupFileName(const QString& logbookPath, const QString& id) {
    const QFileInfo info(logbookPath);
    return info.completeBaseName() + u'_' + id + u'.' + info.suffix();
}

std::optional<QDateTime> timeOfId(const QString& id) {
    static const QRegularExpression shape(u"\\A\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d-\\d{3}\\z"_s);
    if (!shape.match(id).hasMatch()) return std::nullopt;
    const QDateTime time = QDateTime::fromString(id, kIdFormat);
    if (!time.isValid()) return std::nullopt;
    return time;
}

} // namespace

QString backupFolder(const QString& logbookPath) {
    return QFileInfo(logbookPath).absoluteDir().filePath(u"Backups"_s);
}

QList<LogbookBackup> listBackups(const QString& logbookPath) {
    const QFileInfo logbook(logbookPath);
    const QString prefix = logbook.completeBaseName() + u'_';
    const QString suffix = u'.' + logbook.suffix();
    const QDir dir(backupFolder(logbookPath));
    QList<LogbookBackup> out;
    for (const QFileInfo& file : dir.entryInfoList({prefix + u'*' + suffix}, QDir::Files)) {
        const QString name = file.fileName();
        const QString id = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size());
        const auto time = timeOfId(id);
        if (!time) continue;
        out.append({id, *time, file.absoluteFilePath(), file.size()});
    }
    std::sort(out.begin(), out.end(),
              [](const LogbookBackup& a, const LogbookBackup& b) { return a.id > b.id; });
    return out;
}

std::optional<LogbookBackup> findBackup(const QString& logbookPath, const QString& id) {
    for (const LogbookBackup& b : listBackups(logbookPath))
        if (b.id == id) return b;
    return std::nullopt;
}

QStringList backupsToDrop(const QList<LogbookBackup>& newestFirst, const QDate& today) {
    const int thisMonth = today.year() * 12 + today.month() - 1;
    QSet<int> monthsKept;
    QStringList drop;
    for (qsizetype i = 0; i < newestFirst.size(); ++i) {
        const QDate day = newestFirst[i].time.date();
        const int month = day.year() * 12 + day.month() - 1;
        const bool monthsNewest =
            month > thisMonth - kKeepMonths && month <= thisMonth && !monthsKept.contains(month);
        if (monthsNewest) monthsKept.insert(month);
        if (i >= kKeepNewest && !monthsNewest) drop.append(newestFirst[i].id);
    }
    return drop;
}

Result<QString> keepBackup(const QString& logbookPath, const QByteArray& hash, const QDateTime& now) {
    const QString folder = backupFolder(logbookPath);
    const auto refused = [&](const QString& why, const QString& detail) {
        return Error{u"Резервная копия аэротетради не сохранена в папке %1: %2 Запись отменена, аэротетрадь "
                     u"не изменена."_s.arg(QDir::toNativeSeparators(folder), why),
                     detail};
    };
    if (!QDir().mkpath(folder)) return refused(u"папку не удаётся создать."_s, {});
    // Two writes within one millisecond get the next free id, so no copy is ever replaced.
    QDateTime time = now;
    QString id = time.toString(kIdFormat);
    while (QFileInfo::exists(QDir(folder).filePath(backupFileName(logbookPath, id)))) {
        time = time.addMSecs(1);
        id = time.toString(kIdFormat);
    }
    const QString path = QDir(folder).filePath(backupFileName(logbookPath, id));
    if (!linkFileDurably(logbookPath, path).ok()) {
        Result<QByteArray> bytes = xls::readWorkbookFile(logbookPath);
        if (!bytes) return refused(bytes.error().message, bytes.error().detail);
        if (contentHash(bytes.value()) != hash)
            return refused(u"аэротетрадь только что изменена другой программой."_s, {});
        if (Status written = replaceFile(path, bytes.value()); !written)
            return refused(written.error().message, written.error().detail);
    }
    removeStaleTemporaries(path);
    return id;
}

void dropRotatedBackups(const QString& logbookPath, const QDate& today) {
    const QDir folder(backupFolder(logbookPath));
    for (const QString& old : backupsToDrop(listBackups(logbookPath), today))
        QFile::remove(folder.filePath(backupFileName(logbookPath, old)));
}

// The content hash as text: a logbook of 10,000 flights hashes in well under a millisecond, where
// SHA-256 took 3 ms with the processor's SHA instructions and 45 ms without.
class ContentHexHasher {
public:
    void add(const char* data, qsizetype size) { hash_.add(data, size_t(size)); }
    QByteArray hex() const { return hash_.digest().toHex(); }

private:
    ContentHasher hash_;
};

QByteArray contentHash(QByteArrayView bytes) {
    ContentHexHasher hash;
    hash.add(bytes.data(), bytes.size());
    return hash.hex();
}

Result<QByteArray> fileContentHash(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error{u"Файл %1 не читается."_s.arg(QDir::toNativeSeparators(path)), file.errorString()};
    return fileContentHash(file);
}

Result<QByteArray> fileContentHash(QFile& file) {
    const QString path = file.fileName();
    ContentHexHasher hash;
    QByteArray piece(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(piece.data(), piece.size());
        if (n < 0)
            return Error{u"Файл %1 не читается."_s.arg(QDir::toNativeSeparators(path)), file.errorString()};
        if (n == 0) break;
        hash.add(piece.constData(), qsizetype(n));
    }
    return hash.hex();
}

std::optional<LastWrite> readLastWrite(const QString& logbookPath) {
    QFile file(QDir(backupFolder(logbookPath)).filePath(kLastWriteName));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    LastWrite last{o.value(u"backup"_s).toString(), o.value(u"bytes"_s).toInteger(-1),
                   o.value(kHashKey).toString().toLatin1()};
    // A record without this hash (an older program's) cannot say what the file was: nothing to undo.
    if (last.backupId.isEmpty() || last.bytes < 0 || last.contentHash.isEmpty()) return std::nullopt;
    return last;
}

Status writeLastWrite(const QString& logbookPath, const std::optional<LastWrite>& last) {
    const QString path = QDir(backupFolder(logbookPath)).filePath(kLastWriteName);
    if (!last) {
        if (QFile::exists(path) && !QFile::remove(path))
            return Error{u"Не удаётся удалить файл %1."_s.arg(QDir::toNativeSeparators(path)), {}};
        return {};
    }
    const QJsonObject o{{u"backup"_s, last->backupId},
                        {u"bytes"_s, last->bytes},
                        {kHashKey, QString::fromLatin1(last->contentHash)}};
    if (!QDir().mkpath(backupFolder(logbookPath)))
        return Error{
            u"Не удаётся создать папку %1."_s.arg(QDir::toNativeSeparators(backupFolder(logbookPath))), {}};
    return replaceFile(path, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace skyledger
