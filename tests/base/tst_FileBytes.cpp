#include "base/FileBytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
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
    // Checked in a process of its own (this program, started again), where nothing but the default
    // action (or a sanitizer's report) stood before the guard.
    void anotherSigbusStillEndsTheProcess() {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {u"--foreign-sigbus"_s, dir_.path()});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray said = child.readAllStandardOutput() + child.readAllStandardError();
        QVERIFY2(said.contains("guarded"), said.constData()); // it got as far as the fault
        // Killed by the signal, or ended by a sanitizer's report; never carried on past the fault.
        const bool ended = child.exitStatus() == QProcess::CrashExit ||
                           (child.exitCode() != 0 && !said.contains("carried on"));
        QVERIFY2(ended, said.constData());
    }

private:
    QTemporaryDir dir_;
    QString path_;
};

// The child of anotherSigbusStillEndsTheProcess: maps a file through FileBytes (which installs the
// guard), then touches a page of another mapping whose file was shortened.
int foreignSigbus(const QString& folder) {
    const QString guardedPath = QDir(folder).filePath(u"guarded.bin"_s);
    const QString otherPath = QDir(folder).filePath(u"other.bin"_s);
    for (const QString& path : {guardedPath, otherPath}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(pattern()) != kFileBytes) return 3;
    }
    std::optional<FileBytes> guarded = mapFile(guardedPath);
    if (!guarded) return 3;
    const int fd = ::open(QFile::encodeName(otherPath).constData(), O_RDWR | O_CLOEXEC);
    auto* other = static_cast<volatile char*>(mmap(nullptr, kFileBytes, PROT_READ, MAP_SHARED, fd, 0));
    if (other == MAP_FAILED || ftruncate(fd, 0) != 0) return 3;
    std::fputs("guarded\n", stdout);
    std::fflush(stdout);
    const char c = other[kFileBytes - 1]; // SIGBUS
    std::printf("carried on (%d)\n", int(c));
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--foreign-sigbus") == 0)
        return foreignSigbus(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestFileBytes test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_FileBytes.moc"
