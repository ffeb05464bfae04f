#include "logbook/LogbookBackups.h"

#include "base/BoundedFile.h"
#include "base/ContentHasher.h"
#include "base/FileReplace.h"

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
constexpr int kKeepNewestTotals = 5;
const QString kIdFormat = u"yyyy-MM-dd_HH-mm-ss-zzz"_s;
const QString kLastWriteName = u"last-write.json"_s;
// The record's key for the content hash of the file the write produced (named for the hash, so that
// a record with another one is not compared with it).
const QString kHashKey = u"xxh3_128"_s;
// The record of the last write is a few hundred bytes: anything bigger there is not ours.
constexpr qint64 kMaxLastWriteBytes = 64 * 1024;
const QString kTagDate = u"yyyyMMdd"_s;

// "Skyledger_<id>.xls" for the logbook "Skyledger.xls", "Skyledger_<id>_<tag>.xls" with a reason.
QString backupFileName(const QString& logbookPath, const QString& id, const QString& tag) {
    const QFileInfo info(resolvedFilePath(logbookPath));
    return info.completeBaseName() + u'_' + id + (tag.isEmpty() ? QString() : u'_' + tag) + u'.' +
           info.suffix();
}

// The id and the tag of a copy's file name, for the logbook at `logbookPath`.
QRegularExpression backupNamePattern(const QString& logbookPath) {
    const QFileInfo info(resolvedFilePath(logbookPath));
    return QRegularExpression(
        u"\\A"_s + QRegularExpression::escape(info.completeBaseName() + u'_') +
        u"((\\d{4})-(\\d\\d)-(\\d\\d)_(\\d\\d)-(\\d\\d)-(\\d\\d)-(\\d{3}))(?:_([a-z]+(?:-\\d+)*))?"_s +
        QRegularExpression::escape(u'.' + info.suffix()) + u"\\z"_s);
}

QString dateTag(const QDate& date) {
    return date.isValid() ? date.toString(kTagDate) : u"0"_s;
}

QDate tagDate(const QString& text) {
    return QDate::fromString(text, kTagDate);
}

QString shortDate(const QDate& date) {
    return date.isValid() ? date.toString(u"dd.MM.yy"_s) : u"?"_s;
}

} // namespace

QString WriteReason::text() const {
    switch (kind) {
    case Kind::Unnamed:
        return {};
    case Kind::Recording:
        return u"запись полёта за %1"_s.arg(shortDate(from));
    case Kind::Import:
        return u"импорт полётов: %1"_s.arg(flights);
    case Kind::Totals:
        return u"итоги за %1–%2"_s.arg(shortDate(from), shortDate(to));
    case Kind::ViewerSave:
        return u"сохранение в окне просмотра"_s;
    case Kind::Restore:
        return u"восстановление резервной копии"_s;
    case Kind::Undo:
        return u"отмена последней записи"_s;
    }
    return {};
}

QString WriteReason::tag() const {
    switch (kind) {
    case Kind::Unnamed:
        return {};
    case Kind::Recording:
        return u"record-"_s + dateTag(from);
    case Kind::Import:
        return u"import-%1"_s.arg(flights);
    case Kind::Totals:
        return u"totals-"_s + dateTag(from) + u'-' + dateTag(to);
    case Kind::ViewerSave:
        return u"viewer"_s;
    case Kind::Restore:
        return u"restore"_s;
    case Kind::Undo:
        return u"undo"_s;
    }
    return {};
}

WriteReason WriteReason::fromTag(const QString& tag) {
    const QStringList parts = tag.split(u'-');
    const QString& name = parts.front();
    if (name == u"record" && parts.size() == 2) return recording(tagDate(parts[1]));
    if (name == u"import" && parts.size() == 2) return import(parts[1].toInt());
    if (name == u"totals" && parts.size() == 3) return totals(tagDate(parts[1]), tagDate(parts[2]));
    if (parts.size() == 1) {
        if (name == u"viewer") return viewerSave();
        if (name == u"restore") return restore();
        if (name == u"undo") return undo();
    }
    return {};
}

QString backupFolder(const QString& logbookPath) {
    return QFileInfo(resolvedFilePath(logbookPath)).absoluteDir().filePath(u"Backups"_s);
}

QList<LogbookBackup> listBackups(const QString& logbookPath) {
    const QRegularExpression pattern = backupNamePattern(logbookPath);
    const QDir dir(backupFolder(logbookPath));
    QList<LogbookBackup> out;
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::NoSymLinks)) {
        const QRegularExpressionMatch match = pattern.match(file.fileName());
        if (!match.hasMatch()) continue;
        // The id's fields read one by one: a parse by format takes a thousand times as long.
        const auto field = [&](int n) { return match.capturedView(n).toInt(); };
        const QDateTime time(QDate(field(2), field(3), field(4)),
                             QTime(field(5), field(6), field(7), field(8)));
        if (!time.isValid()) continue;
        out.append({match.captured(1), time, file.absoluteFilePath(), file.size(),
                    WriteReason::fromTag(match.captured(9))});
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
    int changes = 0;
    int totals = 0;
    for (const LogbookBackup& backup : newestFirst) {
        if (backup.before.kind == WriteReason::Kind::Totals) {
            if (++totals > kKeepNewestTotals) drop.append(backup.id);
            continue;
        }
        const QDate day = backup.time.date();
        const int month = day.year() * 12 + day.month() - 1;
        const bool monthsNewest =
            month > thisMonth - kKeepMonths && month <= thisMonth && !monthsKept.contains(month);
        if (monthsNewest) monthsKept.insert(month);
        if (++changes > kKeepNewest && !monthsNewest) drop.append(backup.id);
    }
    return drop;
}

Result<QString> keepBackup(const QString& logbookPath, const QByteArray& bytes, const WriteReason& before,
                           const QDateTime& now) {
    const QString folder = backupFolder(logbookPath);
    const auto refused = [&](const QString& why, const QString& detail) {
        return Error{u"Резервная копия аэротетради не сохранена в папке %1: %2 Запись отменена, аэротетрадь "
                     u"не изменена."_s.arg(QDir::toNativeSeparators(folder), why),
                     detail};
    };
    if (!QDir().mkpath(folder)) return refused(u"папку не удаётся создать."_s, {});
    // Two writes within one millisecond get the next free id, so no copy is ever replaced.
    const QDir dir(folder);
    QDateTime time = now;
    QString id = time.toString(kIdFormat);
    // Taken by a copy of any reason, or by anything else under the name.
    const QString base = QFileInfo(resolvedFilePath(logbookPath)).completeBaseName();
    const auto taken = [&] {
        return !dir.entryList({base + u'_' + id + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::System)
                    .isEmpty();
    };
    while (taken()) {
        time = time.addMSecs(1);
        id = time.toString(kIdFormat);
    }
    if (Status written = replaceFile(dir.filePath(backupFileName(logbookPath, id, before.tag())), bytes);
        !written)
        return refused(written.error().message, written.error().detail);
    return id;
}

void dropRotatedBackups(const QString& logbookPath, const QDate& today) {
    const QList<LogbookBackup> backups = listBackups(logbookPath);
    const QStringList drop = backupsToDrop(backups, today);
    for (const LogbookBackup& backup : backups)
        if (drop.contains(backup.id)) QFile::remove(backup.path);
}

void removeStaleBackupTemporaries(const QString& logbookPath) {
    const QRegularExpression copy = backupNamePattern(logbookPath);
    removeStaleTemporaries(backupFolder(logbookPath), [&](const QString& name) {
        return name == kLastWriteName || copy.match(name).hasMatch();
    });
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

std::optional<LastWrite> readLastWrite(const QString& logbookPath) {
    const auto bytes =
        readBoundedFile(QDir(backupFolder(logbookPath)).filePath(kLastWriteName), kMaxLastWriteBytes);
    if (!bytes) return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(bytes.value()).object();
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
    // Not waited for on the disk: after a power cut the record is the old one, empty or missing, and
    // undo, which checks the file's hash against it, refuses then; it never undoes the wrong write.
    return replaceFile(path, QJsonDocument(o).toJson(QJsonDocument::Compact), FileSync::None);
}

} // namespace skyledger
