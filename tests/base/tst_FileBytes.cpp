#include "base/FileBytes.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

constexpr qsizetype kFileBytes = 1 << 20;

QByteArray pattern() {
    QByteArray bytes(kFileBytes, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(1 + i % 251); // never zero
    return bytes;
}

std::optional<FileBytes> mapFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<FileBytes> bytes = FileBytes::map(fd);
    ::close(fd);
    return bytes;
}

} // namespace

class TestFileBytes : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        path_ = dir_.filePath(u"file.bin"_s);
        QFile file(path_);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(pattern()) == kFileBytes);
    }

    // The pages the file keeps read as before; those it lost read as zeros, and it is said.
    void aFileShortenedWhileMappedReadsZerosAndSaysSo() {
        std::optional<FileBytes> bytes = mapFile(path_);
        QVERIFY(bytes && bytes->isMapped());
        QVERIFY(bytes->view() == QByteArrayView(pattern()));
        QVERIFY(!bytes->changedWhileRead());

        QVERIFY(QFile::resize(path_, kFileBytes / 4));
        qsizetype zeros = 0;
        for (qsizetype i = 0; i < bytes->size(); ++i)
            zeros += bytes->data()[i] == 0;
        QVERIFY(bytes->changedWhileRead());
        QCOMPARE(zeros, kFileBytes - kFileBytes / 4);
        QVERIFY(bytes->view().first(kFileBytes / 4) == QByteArrayView(pattern()).first(kFileBytes / 4));
    }

    // Pages go only while one holder is left, for mapped bytes and bytes in memory alike.
    void bytesAreLetGoOnlyByTheirLastHolder() {
        for (bool mapped : {true, false}) {
            FileBytes bytes = mapped ? *mapFile(path_) : FileBytes(pattern());
            QCOMPARE(bytes.isMapped(), mapped);
            const QByteArrayView firstHalf = bytes.view().first(kFileBytes / 2);
            {
                const FileBytes copy = bytes;
                QVERIFY(!bytes.release(firstHalf));
                QVERIFY(copy.view() == QByteArrayView(pattern()));
            }
            QVERIFY(bytes.release(firstHalf));
            QVERIFY(bytes.view().sliced(kFileBytes / 2) == QByteArrayView(pattern()).sliced(kFileBytes / 2));
            QVERIFY(bytes.release(QByteArrayView("elsewhere"))); // not these bytes: nothing to do
        }
    }

    // A SIGBUS from memory that is not a guarded file still ends the process, as it would have.
    void anotherSigbusStillEndsTheProcess() {
        std::optional<FileBytes> guarded = mapFile(path_); // installs the handler
        QVERIFY(guarded);
        const QByteArray other = QFile::encodeName(dir_.filePath(u"other.bin"_s));
        QFile otherFile(QString::fromLocal8Bit(other));
        QVERIFY(otherFile.open(QIODevice::WriteOnly) && otherFile.write(pattern()) == kFileBytes);
        otherFile.close();
        const pid_t child = fork();
        if (child == 0) {
            const int fd = ::open(other.constData(), O_RDWR);
            auto* p = static_cast<volatile char*>(mmap(nullptr, kFileBytes, PROT_READ, MAP_SHARED, fd, 0));
            if (p == MAP_FAILED || ftruncate(fd, 0) != 0) _exit(3);
            const char c = p[kFileBytes - 1]; // SIGBUS
            _exit(c == 0 ? 4 : 5);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // Killed by the signal, or (under a sanitizer's handler) ended with its report.
        QVERIFY2(WIFSIGNALED(status)
                     ? WTERMSIG(status) == SIGBUS
                     : WEXITSTATUS(status) != 4 && WEXITSTATUS(status) != 5 && WEXITSTATUS(status) != 3,
                 qPrintable(u"status %1"_s.arg(status)));
    }

private:
    QTemporaryDir dir_;
    QString path_;
};

QTEST_GUILESS_MAIN(TestFileBytes)
#include "tst_FileBytes.moc"
