/*
 * Refusals that need only the path's metadata come first, each with its own message, and the file
 * is opened only after its reported size fits the bound. The bytes that really arrive are then
 * counted against the same bound, since the reported size may be out of date by then.
 */
#include "base/BoundedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <new>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

// Division rounds down: 1,572,864 bytes show as "1 МБ".
QString sizeText(qint64 bytes) {
    if (bytes >= 1024 * 1024) return u"%1 МБ"_s.arg(bytes / (1024 * 1024));
    if (bytes >= 1024) return u"%1 КБ"_s.arg(bytes / 1024);
    return u"%1 байт"_s.arg(bytes);
}

} // namespace

bool isReservedDeviceName([[maybe_unused]] const QString& path) {
#ifdef Q_OS_WIN
    // Opened for no access at all, a device answers without being read from.
    const HANDLE handle = CreateFileW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(path).utf16()), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A path that cannot be opened counts as no device, so readBoundedFile reports it as missing.
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool device = GetFileType(handle) == FILE_TYPE_CHAR;
    CloseHandle(handle);
    return device;
#else
    return false;
#endif
}

Result<QByteArray> readBoundedFile(const QString& path, qint64 maxBytes) {
    const QFileInfo info(path);
    const QString name = QDir::toNativeSeparators(path);
    // A reserved name is let past here so that the isFile() check below refuses it as a device,
    // not as a missing file.
    if (!info.exists() && !isReservedDeviceName(path)) return Error{u"Файла %1 нет."_s.arg(name), {}};
    if (info.isDir()) return Error{u"%1 — папка, а не файл."_s.arg(name), {}};
    if (!info.isFile())
        return Error{u"%1 — не обычный файл (устройство, канал или сокет): из него не читается."_s.arg(name),
                     {}};
    const auto tooBig = [&] {
        return Error{u"Файл %1 слишком велик: допустимо не больше %2."_s.arg(name, sizeText(maxBytes)), {}};
    };
    if (info.size() > maxBytes) return tooBig();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Error{u"Файл %1 не читается."_s.arg(name), file.errorString()};
    try {
        // One byte more than the bound shows a file that grew past it meanwhile.
        QByteArray bytes(qsizetype(info.size()) + 1, Qt::Uninitialized);
        qsizetype got = 0;
        for (;;) {
            // A full buffer means the file outgrew its reported size. With maxBytes 1000 and 101
            // bytes read, it grows to min(1001, 4298) = 1001; if that fills too, the file is
            // refused. Each resize adds at least one byte, so read() is not asked for zero bytes,
            // whose result would pass for the end.
            if (got == bytes.size()) {
                if (got > maxBytes) return tooBig();
                bytes.resize(qsizetype(std::min<qint64>(maxBytes + 1, got * 2 + 4096)));
            }
            const qint64 n = file.read(bytes.data() + got, bytes.size() - got);
            if (n < 0) return Error{u"Файл %1 не читается."_s.arg(name), file.errorString()};
            if (n == 0) break;
            got += qsizetype(n);
        }
        if (got > maxBytes) return tooBig();
        bytes.truncate(got);
        return bytes;
    } catch (const std::bad_alloc&) {
        return Error{u"Не хватило памяти, чтобы прочитать файл %1."_s.arg(name), {}};
    }
}

} // namespace skyledger
