#include "workbook/biff/XlsSave.h"

#include "workbook/biff/XlsWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace skyledger::xls {

std::optional<QString> foreignLockFile(const QString& path) {
    const QFileInfo info(path);
    const QDir dir = info.absoluteDir();
    const QString name = info.fileName();
    QStringList candidates{u".~lock."_s + name + u'#', u"~$"_s + name};
    // Excel shortens long names: the first two characters give way to "~$".
    if (name.size() > 2) candidates.append(u"~$"_s + name.mid(2));
    for (const QString& candidate : candidates)
        if (QFileInfo::exists(dir.filePath(candidate))) return dir.filePath(candidate);
    return std::nullopt;
}

namespace {

// What stands in the way of writing the file: the file itself marked read-only, or its folder.
QString whyNotWritable(const QString& path) {
    const QFileInfo info(path);
    if (info.exists() && !info.isWritable()) return u"файл только для чтения"_s;
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir()) return u"папка %1 не найдена"_s.arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    if (!folder.isWritable()) return u"папка недоступна для записи"_s;
    return u"файл не открывается для записи"_s;
}

} // namespace

Status saveWorkbook(const Workbook& book, const QString& path) {
    const QString name = QFileInfo(path).fileName();
    if (const auto lock = foreignLockFile(path))
        return Error{u"Книга «%1» открыта в другой программе. Закройте её там и повторите: иначе при "
                     u"сохранении та программа сотрёт сделанную сейчас запись."_s.arg(name),
                     u"найден файл блокировки %1"_s.arg(QDir::toNativeSeparators(*lock))};
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Error{u"Не удаётся сохранить книгу «%1»: %2."_s.arg(name, whyNotWritable(path)), file.errorString()};
    if (Status written = writeWorkbook(book, file); !written) {
        file.cancelWriting();
        return Error{u"Не удаётся сохранить книгу «%1»: запись прервалась (возможно, нет места на диске). "
                     u"Прежний файл не изменён."_s.arg(name),
                     written.error().detail};
    }
    if (!file.commit())
        return Error{u"Не удаётся сохранить книгу «%1»: файл не удалось записать до конца (возможно, нет "
                     u"места на диске). Прежний файл не изменён."_s.arg(name),
                     file.errorString()};
    return Status::success();
}

} // namespace skyledger::xls
