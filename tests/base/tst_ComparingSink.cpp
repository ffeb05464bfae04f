#include "base/ComparingSink.h"

#include <QRandomGenerator>
#include <QTest>

using namespace skyledger;

namespace {

QByteArray oldFile() {
    QByteArray bytes(20000, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 % 253);
    return bytes;
}

// One step of writing a new file: bytes appended, or bytes written again at an offset.
struct Step {
    qint64 at = -1; // -1: append
    QByteArray bytes;
};

// Replays the steps into a memory file through the comparison; the file made and the verdict. A
// new file taken for the old one is not written at all; another one is there whole once finished.
std::pair<QByteArray, bool> replay(const QByteArray& old, const std::vector<Step>& steps) {
    MemorySink made;
    ComparingSink compared(made, old);
    for (const Step& step : steps) {
        const Status written =
            step.at < 0 ? compared.append(step.bytes) : compared.writeAt(step.at, step.bytes);
        Q_ASSERT(written.ok());
    }
    const bool same = compared.sameAsOld();
    if (same) {
        Q_ASSERT(made.size() == 0);
        return {old, true};
    }
    const Status finished = compared.finish();
    Q_ASSERT(finished.ok());
    return {made.take(), false};
}

// The file the steps make, written straight into memory.
QByteArray written(const std::vector<Step>& steps) {
    MemorySink direct;
    for (const Step& step : steps)
        (void)(step.at < 0 ? direct.append(step.bytes) : direct.writeAt(step.at, step.bytes));
    return direct.take();
}

} // namespace

Q_DECLARE_METATYPE(std::vector<Step>)

class TestComparingSink : public QObject {
    Q_OBJECT

private slots:
    void verdicts_data() {
        QTest::addColumn<std::vector<Step>>("steps");
        QTest::addColumn<bool>("same");
        const QByteArray old = oldFile();
        const QByteArray zeros(16, '\0');
        QByteArray withPlaceholder = old;
        withPlaceholder.replace(5000, 16, zeros);
        QByteArray oneByteOff = old;
        oneByteOff[12345] = char(oneByteOff[12345] + 1);

        QTest::newRow("the same bytes in odd pieces")
            << std::vector<Step>{{-1, old.first(1)}, {-1, old.sliced(1, 9999)}, {-1, old.sliced(10000)}}
            << true;
        QTest::newRow("a placeholder written over later")
            << std::vector<Step>{{-1, withPlaceholder}, {5000, old.sliced(5000, 16)}} << true;
        QTest::newRow("a placeholder left") << std::vector<Step>{{-1, withPlaceholder}} << false;
        QTest::newRow("a placeholder filled in part")
            << std::vector<Step>{{-1, withPlaceholder}, {5004, old.sliced(5004, 8)}} << false;
        QTest::newRow("one byte differs") << std::vector<Step>{{-1, oneByteOff}} << false;
        QTest::newRow("the same bytes written over a difference")
            << std::vector<Step>{{-1, oneByteOff}, {12340, old.sliced(12340, 10)}} << true;
        QTest::newRow("a difference written over the same bytes")
            << std::vector<Step>{{-1, old}, {100, zeros}} << false;
        // A big sheet's row index: a field for each block of rows, written as zeros first.
        QByteArray manyPlaceholders = old;
        std::vector<Step> indexWrittenOver{{-1, QByteArray()}};
        for (qsizetype at = 100; at + 4 <= old.size(); at += 6)
            manyPlaceholders.replace(at, 4, QByteArray(4, '\0'));
        indexWrittenOver[0].bytes = manyPlaceholders;
        indexWrittenOver.push_back({100, old.sliced(100, old.size() - 100)});
        QTest::newRow("thousands of placeholders written over") << indexWrittenOver << true;
        QTest::newRow("shorter") << std::vector<Step>{{-1, old.first(old.size() - 1)}} << false;
        QTest::newRow("longer") << std::vector<Step>{{-1, old}, {-1, QByteArray(1, 'x')}} << false;
        QTest::newRow("empty") << std::vector<Step>{} << false;
    }
    void verdicts() {
        QFETCH(std::vector<Step>, steps);
        QFETCH(bool, same);
        const auto [made, judged] = replay(oldFile(), steps);
        QCOMPARE(judged, same);
        QVERIFY(made == written(steps));
    }

    // A new file that differs in more than a few fields goes to the target as it is made, from the
    // old file's bytes up to there; the caller hears when the old bytes have been copied.
    void aDifferentFileIsPassedOnOnceItDiffersInMuch() {
        QByteArray old;
        for (int i = 0; i < 60; ++i)
            old += oldFile(); // 1.2 MB
        QByteArray changed = old;
        for (qsizetype i = 300000; i < 700000; ++i)
            changed[i] = char(~changed[i]);
        MemorySink made;
        int copies = 0;
        ComparingSink compared(made, old, [&] { ++copies; });
        QVERIFY(compared.append(changed.first(200000)).ok());
        QCOMPARE(made.size(), 0); // the same so far: nothing written
        QVERIFY(compared.append(changed.sliced(200000, 400000)).ok());
        QCOMPARE(copies, 1);
        QCOMPARE(made.size(), 600000);
        QVERIFY(compared.append(changed.sliced(600000)).ok());
        QVERIFY(compared.writeAt(10, QByteArray("field")).ok());
        changed.replace(10, 5, "field");
        QVERIFY(!compared.sameAsOld());
        QVERIFY(compared.finish().ok());
        QCOMPARE(copies, 1);
        QVERIFY(made.take() == changed);
    }

    // Random writes, with fields written again at random places (often with the old file's own
    // bytes): a verdict of "same" is never wrong, and a file that ends up the same is recognised
    // unless it differed in too many places on the way.
    void randomWritesNeverMisjudge() {
        const QByteArray old = oldFile();
        QRandomGenerator random(20261218);
        int recognised = 0;
        for (int trial = 0; trial < 300; ++trial) {
            std::vector<Step> steps;
            std::vector<qint64> placeholders; // places appended wrong, to be written again or not
            const qsizetype length = old.size() + (random.bounded(4) == 0 ? random.bounded(-50, 50) : 0);
            for (qsizetype at = 0; at < length;) {
                const qsizetype n = std::min<qsizetype>(length - at, 1 + random.bounded(6000));
                QByteArray piece = at < old.size() ? old.mid(at, n) : QByteArray();
                piece.resize(n, 'z');
                if (random.bounded(2) == 0) {
                    const int k = random.bounded(int(n));
                    piece[k] = char(~piece[k]);
                    placeholders.push_back(at + k);
                }
                steps.push_back({-1, piece});
                at += n;
            }
            for (qint64 at : placeholders)
                if (random.bounded(4) != 0 && at < old.size()) steps.push_back({at, old.mid(at, 1)});
            for (int k = random.bounded(8); k > 0; --k) {
                const qint64 at = random.bounded(int(length));
                const qsizetype n = std::min<qsizetype>(length - at, 1 + random.bounded(40));
                QByteArray field = at + n <= old.size() ? old.mid(at, n) : QByteArray(n, 'q');
                if (random.bounded(3) == 0) field[0] = char(random.bounded(256));
                steps.push_back({at, field});
            }
            const auto [made, same] = replay(old, steps);
            QVERIFY2(made == written(steps), qPrintable(QString::number(trial)));
            if (made == old) {
                QVERIFY2(same, qPrintable(QString::number(trial)));
                ++recognised;
            }
        }
        QVERIFY(recognised > 10); // the trials do reach files that end up the same
    }

    // A file that differs everywhere stops being followed, and is never taken for the same.
    void tooManyDifferencesStopTheComparison() {
        QByteArray old = oldFile();
        while (old.size() < 100000) // more separate differences than are followed
            old += oldFile();
        QByteArray everyOther = old;
        for (qsizetype i = 0; i < everyOther.size(); i += 2)
            everyOther[i] = char(everyOther[i] + 1);
        std::vector<Step> steps{{-1, everyOther}};
        for (qsizetype i = 0; i < old.size(); i += 1000) // put back afterwards, piece by piece
            steps.push_back({i, old.mid(i, 1000)});
        auto [made, same] = replay(old, steps);
        QVERIFY(made == old);
        QVERIFY(!same);
        // Put back in part: the file made is still the one written, though the comparison stopped
        // in the middle of a piece.
        steps.resize(1 + steps.size() / 2);
        std::tie(made, same) = replay(old, steps);
        QVERIFY(made == written(steps));
        QVERIFY(!same);
    }
};

QTEST_GUILESS_MAIN(TestComparingSink)
#include "tst_ComparingSink.moc"
