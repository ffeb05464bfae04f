#include "support/CliRunner.h"
#include "support/GeneratedLogbook.h"
#include "support/LogbookFixture.h"
#include "support/ReferenceFixture.h"

#include "workbook/biff/CompoundFile.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"
#include "workbook/biff/XlsWriter.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;
using namespace skyledger::xls;

namespace {

QStringList flight() {
    return {u"record"_s,        u"txtDate=24.09.04"_s, u"cboTyp=Л-39"_s,  u"txtTpolChas=1"_s,
            u"txtTpolMin=00"_s, u"txtHpol=5000"_s,     u"txtBal=8"_s,     u"txtHn=400"_s,
            u"txtHv=3000"_s,    u"optDSMU=1"_s,        u"optForward=1"_s, u"optPrivate=1"_s,
            u"txtPol=1"_s,      u"txtUpr=5"_s,         u"txtVidKm=4"_s,   u"txtVidSm=5"_s};
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The cells of Лист1 where two workbooks differ in value.
QList<CellRef> differences(const Workbook& a, const Workbook& b) {
    const Worksheet& x = *a.sheet(u"Лист1"_s);
    const Worksheet& y = *b.sheet(u"Лист1"_s);
    QList<CellRef> out;
    const int rows = std::max(x.rowCount(), y.rowCount());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kMaxColumns; ++c)
            if (!(x.value(r, c) == y.value(r, c))) out.append(CellRef{r, c});
    return out;
}

// Whether the differences are one stored value read otherwise: every differing cell had the same value
// and now shows the same other value (a changed number, or a changed string every user of it shows).
bool oneValueChanged(const Workbook& expected, const Workbook& saved, const QList<CellRef>& cells) {
    const Worksheet& x = *expected.sheet(u"Лист1"_s);
    const Worksheet& y = *saved.sheet(u"Лист1"_s);
    for (const CellRef& c : cells)
        if (!(x.value(c) == x.value(cells[0])) || !(y.value(c) == y.value(cells[0])) ||
            x.value(c).isEmpty() || y.value(c).isEmpty())
            return false;
    return true;
}

} // namespace

// Damaged logbooks: a file read only in part is never saved over.
class TestCliDamagedLogbook : public QObject {
    Q_OBJECT

private slots:
    // Single-byte mutants of a 300-flight logbook: after `record` each is either untouched (refused)
    // or holds every flight of the unmutated logbook plus the new one. A byte inside a stored value
    // (a number, a string's character) is not damage a reader can see: such a value reads as its
    // bytes say, and nothing else changes.
    void recordNeverSavesOverAPartlyReadLogbook() {
        QTemporaryDir dir;
        QCOMPARE(test::buildSampleReferenceDatabase(dir.path()), QString());
        const QString logbook = dir.filePath(u"Skyledger.xls"_s);
        QVERIFY(saveWorkbook(test::generatedLogbook(300), logbook).ok());
        const QByteArray original = test::fileBytes(logbook);
        QCOMPARE(test::runCli(flight(), dir.path()).status, 0);
        const Result<Workbook> expected = readWorkbook(test::fileBytes(logbook));
        QVERIFY(expected.ok());

        // Where the workbook stream lies in the file (our writer keeps it in one run of sectors), so that
        // record headers can be hit on purpose: a damaged length is what made readers lose flights.
        const Result<CompoundFile> container = CompoundFile::read(original);
        QVERIFY(container.ok());
        const QByteArray stream = *container->stream(u"Workbook"_s);
        const qsizetype streamAt = original.indexOf(stream);
        QVERIFY(streamAt > 0);
        std::vector<qsizetype> lengthBytes;
        for (qsizetype pos = 0; pos + 4 <= stream.size();) {
            const int length = quint8(stream[pos + 2]) | (quint8(stream[pos + 3]) << 8);
            lengthBytes.push_back(streamAt + pos + 2 + (lengthBytes.size() % 2));
            pos += 4 + length;
        }

        QRandomGenerator random(20261217);
        std::vector<qsizetype> positions;
        positions.reserve(150 + 60);
        for (int i = 0; i < 150; ++i)
            positions.push_back(qsizetype(random.bounded(quint32(original.size()))));
        for (int i = 0; i < 60; ++i)
            positions.push_back(lengthBytes[random.bounded(quint32(lengthBytes.size()))]);

        int refused = 0, intact = 0, valueChanged = 0, lengthsRefused = 0;
        QStringList failures;
        for (size_t i = 0; i < positions.size(); ++i) {
            const qsizetype at = positions[i];
            QByteArray mutant = original;
            mutant[at] = char(quint8(mutant[at]) ^ quint8(1 + random.bounded(255)));
            writeFile(logbook, mutant);
            const test::CliRun run = test::runCli(flight(), dir.path());
            const QByteArray after = test::fileBytes(logbook);
            if (run.status != 0) {
                ++refused;
                lengthsRefused += i >= 150;
                if (after != mutant) failures << u"byte %1: refused, but the file changed"_s.arg(at);
                continue;
            }
            const Result<Workbook> saved = readWorkbook(after);
            if (!saved.ok()) {
                failures << u"byte %1: saved a file that does not read: %2"_s.arg(at).arg(
                    saved.error().text());
                continue;
            }
            const QList<CellRef> changed = differences(expected.value(), saved.value());
            if (changed.isEmpty()) {
                ++intact;
            } else if (oneValueChanged(expected.value(), saved.value(), changed)) {
                ++valueChanged;
            } else {
                failures << u"byte %1: %2 cells differ, first %3"_s.arg(at)
                                .arg(changed.size())
                                .arg(cellAddress(changed[0]));
            }
        }
        qInfo(
            "%d mutants: %d refused (file untouched), %d recorded with every flight intact, %d recorded with "
            "one stored value read as the changed byte says; of the 60 with a damaged record length, %d "
            "refused",
            int(positions.size()), refused, intact, valueChanged, lengthsRefused);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u"\n")));
    }
};

QTEST_GUILESS_MAIN(TestCliDamagedLogbook)
#include "tst_CliDamagedLogbook.moc"
