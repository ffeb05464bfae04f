/*
 * Tests the layer between raw bytes and workbook contents: how records are cut into CONTINUE
 * records and joined again, and how the shared string table is read across those cuts. Some tests
 * write with BiffStreamWriter and read the bytes back. Others build records by hand, to get
 * splits, flags and false lengths that can be laid down byte by byte. The readers work in order
 * through a stream, so a wrongly skipped byte in one string shows up in the next.
 */
#include "workbook/biff/BiffRecordIds.h"
#include "workbook/biff/BiffRecordStream.h"
#include "workbook/biff/BiffStreamWriter.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger::xls;

namespace {

// Puts the type and a 16-bit length before the body. It neither splits nor checks the size, so the
// body has to stay below 65536 bytes; tests that need a CONTINUE append it themselves.
QByteArray record(quint16 type, const QByteArray& body) {
    QByteArray out;
    ByteWriter w(out);
    w.u16(type);
    w.u16(unsigned(body.size()));
    w.bytes(body);
    return out;
}

// Expects the table to be the first record of the stream. Any other type gives an empty list,
// which the callers' size checks then report.
QList<BiffString> readSst(const QByteArray& stream) {
    BiffRecordStream records(stream);
    BiffRecord head;
    auto fragments = records.nextWithContinues(head);
    if (head.type != rec::Sst) return {};
    return readSharedStringTable(std::move(fragments));
}

} // namespace

// The record layer: records and CONTINUE, the shared string table's boundary trap, and damaged lengths.
class TestBiff8Records : public QObject {
    Q_OBJECT

private slots:
    void sharedStringsSurviveContinueSplitting_data() {
        QTest::addColumn<QStringList>("strings");
        // Holds an empty string between others and both 8-bit and 16-bit text, all within a single
        // record.
        QTest::newRow("short") << QStringList{u"Лист1"_s, u"abc"_s, QString(), u"Налёт"_s};
        // With 8224 bytes to a record, 9000 Latin characters must cross one boundary, and 20000
        // must spread over at least three records.
        QTest::newRow("long latin crossing")
            << QStringList{QString(9000, u'x'), u"после"_s, QString(20000, u'y')};
        // Cyrillic takes two bytes a character: 5000 characters are 10000 bytes and 4200 are 8400,
        // so both strings are longer than a record.
        QTest::newRow("long cyrillic crossing")
            << QStringList{QString(5000, u'Ж'), QString(4200, u'щ'), u"z"_s};
        QStringList many;
        // Every third string is Latin and the others Cyrillic, so the character width keeps
        // changing and boundaries fall at many different points.
        for (int i = 0; i < 5000; ++i)
            many.append((i % 3 ? u"Полёт номер "_s : u"flight "_s) + QString::number(i));
        QTest::newRow("many mixed") << many;
        // The 8-bit string ends exactly at a boundary and the next one starts a CONTINUE.
        QTest::newRow("exact fill") << QStringList{QString(8224 - 8 - 3, u'a'), u"Б"_s};
    }
    void sharedStringsSurviveContinueSplitting() {
        QFETCH(QStringList, strings);
        BiffStreamWriter writer;
        // The second number is twice the count of strings, so that a reader taking it for the
        // number of strings to read would not pass unnoticed.
        writer.sharedStrings(strings, quint32(strings.size() * 2));
        const QByteArray stream = writer.bytes();

        // Every record fits the BIFF8 limit, and the table is followed by its index.
        BiffRecordStream records(stream);
        // After the loop this holds the type of the last record, which must be the index and not
        // another piece of the table.
        quint16 lastType = 0;
        while (!records.atEnd()) {
            const BiffRecord r = records.next();
            QVERIFY(r.data.size() <= MaxRecordData);
            lastType = r.type;
        }
        QCOMPARE(lastType, rec::ExtSst);

        const QList<BiffString> read = readSst(stream);
        QCOMPARE(read.size(), strings.size());
        for (qsizetype i = 0; i < strings.size(); ++i)
            QCOMPARE(read[i].text, strings[i]);
    }

    void extSstPointsAtTheStrings() {
        QStringList strings;
        for (int i = 0; i < 3000; ++i)
            strings.append(u"строка "_s + QString::number(i) + QString(i % 50, u'ы'));
        BiffStreamWriter writer;
        // A record before the table makes offsets from the start of the stream differ from offsets
        // within the table, here by 20 bytes: 4 of header and 16 of body.
        writer.record(rec::Bof, QByteArray(16, '\0'));
        writer.sharedStrings(strings, 3000);
        const QByteArray stream = writer.bytes();
        BiffRecordStream records(stream);
        BiffRecord r;
        // The condition itself moves the stream on, so the loop has no body and r is left holding
        // the index record.
        while ((r = records.next()).type != rec::ExtSst) {
        }
        ByteReader ext(r.data);
        // The index has one entry for every so many strings, and this number says how many.
        const quint16 bucket = ext.u16();
        int index = 0;
        while (!ext.atEnd()) {
            const quint32 streamOffset = ext.u32();
            const quint16 recordOffset = ext.u16();
            // The last two bytes of an 8-byte entry are not used, but they must be read to reach
            // the next entry.
            ext.u16();
            // The string's count field sits where the entry says, and the record starts recordOffset before.
            ByteReader at(QByteArrayView(stream).sliced(streamOffset));
            QCOMPARE(int(at.u16()), strings[index].size());
            // The offset within the record counts from the record's header, so subtracting it
            // leads to the type field.
            ByteReader header(QByteArrayView(stream).sliced(streamOffset - recordOffset));
            const quint16 type = header.u16();
            QVERIFY(type == rec::Sst || type == rec::Continue);
            // Entries stand for strings 0, bucket, twice bucket and so on. With a bucket of 8, for
            // example, 3000 strings would need 375 entries, and index would end at 3000.
            index += bucket;
        }
        QVERIFY(index >= strings.size());
    }

    // A string cut by a CONTINUE may switch from 8-bit to UTF-16 characters (and back) at the boundary.
    void optionByteIsReadAgainAtEachBoundary() {
        QByteArray sst;
        ByteWriter w(sst);
        // The two counts at the head of the table; both are 2 here.
        w.u32(2);
        w.u32(2);
        w.u16(6); // "abcЖЖЖ": three 8-bit characters here...
        w.u8(0);
        w.bytes("abc");
        QByteArray cont1;
        ByteWriter c1(cont1);
        c1.u8(1); // ...three UTF-16 ones in the CONTINUE
        for (int i = 0; i < 3; ++i)
            c1.u16(0x0416);
        c1.u16(2); // the next string starts in the same CONTINUE, 16-bit, then goes back to 8-bit
        c1.u8(1);
        c1.u16(0x0444);
        QByteArray cont2;
        ByteWriter c2(cont2);
        // This option byte belongs to the continued string and not to a new one: the rest of it,
        // one character, is 8-bit again.
        c2.u8(0);
        c2.u8('z');
        const QByteArray stream =
            record(rec::Sst, sst) + record(rec::Continue, cont1) + record(rec::Continue, cont2);
        const QList<BiffString> read = readSst(stream);
        QCOMPARE(read.size(), 2);
        QCOMPARE(read[0].text, u"abcЖЖЖ"_s);
        QCOMPARE(read[1].text, u"фz"_s);
    }

    void richRunsAndFarEastDataAreSkippedOrKept() {
        // Lays out a string with both extras in file order: length, flags, number of runs, size of
        // the far-east data, characters, runs, data. The plain string after it can be read only if
        // the first one was passed over by exactly the right number of bytes.
        QByteArray sst;
        ByteWriter w(sst);
        w.u32(2);
        w.u32(2);
        w.u16(3);
        w.u8(0x0C); // rich and far-east
        w.u16(1);
        w.u32(5);
        w.bytes("abc");
        // One run: from character 1 on, font 7.
        w.u16(1);
        w.u16(7);
        // The five bytes announced above. They do not appear in the result.
        w.bytes("12345");
        w.u16(1);
        w.u8(0);
        w.bytes("q");
        const QList<BiffString> read = readSst(record(rec::Sst, sst));
        QCOMPARE(read.size(), 2);
        QCOMPARE(read[0].text, u"abc"_s);
        QCOMPARE(read[0].runs, (QList<RichRun>{{1, 7}}));
        QCOMPARE(read[1].text, u"q"_s);
    }

    void tableClaimingMoreStringsThanItHoldsKeepsWhatIsThere() {
        // Claims 255 strings and holds one. The table reader returns that one and throws nothing;
        // the caller can compare the count.
        QByteArray sst;
        ByteWriter w(sst);
        w.u32(255);
        w.u32(255);
        w.u16(2);
        w.u8(0);
        w.bytes("ok");
        const QList<BiffString> read = readSst(record(rec::Sst, sst));
        QCOMPARE(read.size(), 1);
        QCOMPARE(read[0].text, u"ok"_s);
    }

    void damagedLengthsAreErrorsNotReadsOutside() {
        QByteArray stream = record(rec::Bof, QByteArray(16, '\0'));
        QByteArray bad;
        ByteWriter w(bad);
        w.u16(rec::Xf);
        // Claims 38932 bytes where five follow, so the reader has to compare the length with what
        // is left in the stream.
        w.u16(38932);
        w.bytes("short");
        stream += bad;
        BiffRecordStream records(stream);
        // The sound first record must still be read; the error belongs to the second call.
        records.next();
        QVERIFY_THROWS_EXCEPTION(BiffError, records.next());

        // A string whose count runs past its record.
        QByteArray label;
        ByteWriter l(label);
        // Announces 100 characters and supplies three. Both ways of reading a string, the free
        // function and the cursor, must throw here.
        l.u16(100);
        l.u8(0);
        l.bytes("abc");
        ByteReader in(label);
        QVERIFY_THROWS_EXCEPTION(BiffError, readUnicodeString(in));
        BiffCursor cursor(label);
        QVERIFY_THROWS_EXCEPTION(BiffError, cursor.unicodeString());
    }

    void longRecordsAreSplitIntoContinues() {
        BiffStreamWriter writer;
        writer.record(0x00EC, QByteArray(20000, 'd'));
        BiffRecordStream records(writer.bytes());
        BiffRecord head;
        const auto fragments = records.nextWithContinues(head);
        QCOMPARE(head.type, quint16(0x00EC));
        // 20000 bytes fill two records of 8224 and leave 3552 for a third.
        QCOMPARE(fragments.size(), size_t(3));
        qsizetype total = 0;
        for (auto f : fragments)
            total += f.size();
        QCOMPARE(total, qsizetype(20000));
        // Nothing may be left over: the CONTINUE records were taken together with the record they
        // belong to.
        QVERIFY(records.atEnd());
    }
};

QTEST_GUILESS_MAIN(TestBiff8Records)
#include "tst_Biff8Records.moc"
