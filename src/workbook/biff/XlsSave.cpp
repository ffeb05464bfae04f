/*
 * Saves workbooks to disk and keeps a save from colliding with another program. Both save
 * functions look for a lock file beside the target before touching it, then hand the content to an
 * atomic file replacement. saveWorkbook streams the book into the replacement and commits last, so
 * a failed write returns with nothing committed. Running out of memory inside the writer is turned
 * into an ordinary error here.
 */
#include "workbook/biff/XlsSave.h"

#include "workbook/biff/XlsWriter.h"

#include "base/FileReplace.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace skyledger::xls {

std::optional<QString> foreignLockFile(const QString& path) {
    const QFileInfo info(path);
    const QDir dir = info.absoluteDir();
    const QString name = info.fileName();
    // For "book.xls" the names tried are ".~lock.book.xls#", "~$book.xls" and "~$ok.xls", the last
    // one made by replacing the first two characters.
    QStringList candidates{u".~lock."_s + name + u'#', u"~$"_s + name};
    // Excel shortens long names: the first two characters give way to "~$".
    if (name.size() > 2) candidates.append(u"~$"_s + name.mid(2));
    for (const QString& candidate : candidates)
        if (QFileInfo::exists(dir.filePath(candidate))) return dir.filePath(candidate);
    return std::nullopt;
}

Result<QByteArray> workbookFileBytes(const Workbook& book) {
    try {
        return writeWorkbook(book);
    } catch (const std::bad_alloc&) {
        return Error{u"Не хватило памяти, чтобы записать книгу."_s, {}};
    }
}

Status refuseWhileOpenElsewhere(const QString& path) {
    if (const auto lock = foreignLockFile(path))
        return Error{
            u"Книга «%1» открыта в другой программе. Закройте её там и повторите: иначе при "
            u"сохранении та программа сотрёт сделанную сейчас запись."_s.arg(QFileInfo(path).fileName()),
            u"найден файл блокировки %1"_s.arg(QDir::toNativeSeparators(*lock))};
    return Status::success();
}

Status writeWorkbookFile(const Workbook& book, ByteSink& sink) {
    try {
        return writeWorkbook(book, sink);
    } catch (const std::bad_alloc&) {
        return Error{u"Не хватило памяти, чтобы записать книгу."_s, {}};
    }
}

Status saveWorkbookFile(const QByteArray& fileBytes, const QString& path) {
    if (Status free = refuseWhileOpenElsewhere(path); !free) return free;
    return replaceFile(path, fileBytes);
}

Status saveWorkbook(const Workbook& book, const QString& path) {
    if (Status free = refuseWhileOpenElsewhere(path); !free) return free;
    auto replacement = FileReplacement::begin(path);
    if (!replacement) return replacement.error();
    // This early return must stay ahead of commit(), or a half-written book would take the old
    // file's place.
    if (Status written = writeWorkbookFile(book, replacement.value()); !written) return written;
    return replacement->commit();
}

} // namespace skyledger::xls
