#include "support/LogbookFixture.h"
#include "support/ReferenceFixture.h"
#include "support/TestPaths.h"
#include "workbook/biff/XlsReader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

// The flights on Лист1: blocks whose A holds a date. -1 when the logbook does not open.
int flightCount(const QString& path, QString* error) {
    const auto book = xls::loadWorkbook(path);
    if (!book) {
        *error = book.error().text();
        return -1;
    }
    const xls::Worksheet* sheet = book->sheet(u"Лист1"_s);
    if (!sheet) return -1;
    int count = 0;
    for (int row = 6; row < sheet->rowCount(); row += 2)
        if (sheet->value(row, 0).isNumber()) ++count;
    return count;
}

} // namespace

// skyledger-cli record killed at random moments: the logbook always opens and holds every flight
// whose recording had returned.
class TestRecordCrash : public QObject {
    Q_OBJECT
private slots:
    void killedWhileRecording() {
        const QString cli = test::programPath(u"skyledger-cli"_s);
        if (!QFile::exists(cli)) QSKIP("skyledger-cli is not built");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QCOMPARE(test::buildSampleReferenceDatabase(dir.path()), QString());
        QCOMPARE(test::writeNewLogbook(dir.path()), QString());
        const QString logbook = dir.filePath(u"Skyledger.xls"_s);

        const auto start = [&](QProcess& p, int day) {
            p.start(cli,
                    {u"--dir"_s, dir.path(), u"record"_s, u"txtDate=%1.09.04"_s.arg(day, 2, 10, QChar(u'0')),
                     u"cboTyp=Л-39"_s, u"txtTpolChas=1"_s, u"txtTpolMin=00"_s, u"txtHpol=5000"_s,
                     u"txtBal=8"_s, u"txtHn=400"_s, u"txtHv=3000"_s, u"optDSMU=1"_s, u"optForward=1"_s,
                     u"optPrivate=1"_s, u"txtPol=1"_s, u"txtUpr=5"_s, u"txtVidKm=4"_s, u"txtVidSm=5"_s});
        };
        // One undisturbed run tells how long a recording takes here.
        QElapsedTimer timer;
        timer.start();
        QProcess first;
        start(first, 1);
        QVERIFY(first.waitForFinished(60000));
        QCOMPARE(first.exitCode(), 0);
        const int runtime = std::max<int>(50, static_cast<int>(timer.elapsed()));
        int returned = 1, killed = 0;

        auto* random = QRandomGenerator::global();
        for (int attempt = 2; attempt <= 25; ++attempt) {
            QProcess p;
            start(p, attempt);
            QVERIFY(p.waitForStarted());
            const int delay = random->bounded(runtime * 5 / 4);
            if (!p.waitForFinished(delay)) {
                p.kill(); // SIGKILL
                ++killed;
            }
            if (p.state() != QProcess::NotRunning) QVERIFY(p.waitForFinished(60000));
            if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) ++returned;
            QString error;
            const int count = flightCount(logbook, &error);
            QVERIFY2(count >= 0, qPrintable(u"attempt %1: %2"_s.arg(attempt).arg(error)));
            // Every returned recording is there; a killed one may or may not have reached the rename.
            QVERIFY2(
                count >= returned && count <= attempt,
                qPrintable(u"attempt %1: %2 flights, %3 returned"_s.arg(attempt).arg(count).arg(returned)));
            returned = count; // a killed run that got its flight in counts from now on

            // A change made to the logbook in place (by a program that kept it open, say) after
            // the kill leaves every copy as it was, one killed between the copy and the rename too.
            QHash<QString, QByteArray> copies;
            for (const QFileInfo& copy : QDir(dir.filePath(u"Backups"_s)).entryInfoList({u"*.xls"_s}))
                copies.insert(copy.fileName(), test::fileBytes(copy.filePath()));
            QFile inPlace(logbook);
            QVERIFY(inPlace.open(QIODevice::ReadWrite));
            const QByteArray head = inPlace.read(16);
            QVERIFY(inPlace.seek(0) && inPlace.write(QByteArray(16, 'x')) == 16 && inPlace.flush());
            for (auto it = copies.cbegin(); it != copies.cend(); ++it)
                QVERIFY2(test::fileBytes(dir.filePath(u"Backups/"_s + it.key())) == it.value(),
                         qPrintable(it.key()));
            QVERIFY(inPlace.seek(0) && inPlace.write(head) == 16);
            inPlace.close();
        }
        qInfo("%d runs killed, one run takes about %d ms", killed, runtime);
    }
};

QTEST_GUILESS_MAIN(TestRecordCrash)
#include "tst_RecordCrash.moc"
