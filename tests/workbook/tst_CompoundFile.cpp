/*
 * Tests the OLE2 compound file reader and writer, CompoundFile, from both ends: real corpus files,
 * files the writer makes, files built byte by byte, and files damaged on purpose. The helpers
 * decode raw header, FAT and directory bytes themselves, so a mistake shared by the reader and the
 * writer can still show up. Most fixtures come from seeded random data, which lets a test make the
 * expected bytes again instead of storing them. Two tests hand the written files to other
 * programs, xlrd and LibreOffice, and are skipped where these are not installed.
 */
#include "workbook/biff/CompoundFile.h"

#include "support/IndependentReaders.h"
#include "support/TestPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>

using namespace Qt::StringLiterals;
using namespace skyledger;
using namespace skyledger::xls;

namespace {

// The reader's error texts, compared with result.error().message character for character, so a
// change of wording there must be made here too. In order they say: not an Excel 97–2003 (OLE2)
// file; the file is cut off and part of its data is missing; the container's inner structure is
// damaged.
const QString kNotCfb = u"Файл не является файлом Excel 97–2003 (OLE2)"_s;
const QString kTruncated = u"Файл Excel обрезан: его конец потерян, часть данных отсутствует"_s;
const QString kDamaged = u"Файл Excel повреждён: нарушена внутренняя структура контейнера OLE2"_s;

// A file that cannot be opened gives an empty array, the same as an empty file, so callers that
// need content must check for it.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Sorted by name so that the data rows come in the same order on each run.
QStringList corpusFileNames() {
    return QDir(test::corpusDir()).entryList({u"*.xls"_s}, QDir::Files, QDir::Name);
}

// Reads inside the array only, so a broken layout fails a comparison instead of reading past it.
quint32 get32(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 4 > b.size()) return 0xDEADBEEF;
    return qFromLittleEndian<quint32>(b.constData() + at);
}
// The filler 0xBEEF for a read outside the array is too large to pass as a name length, so
// entryName turns it into an empty name.
quint16 get16(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 2 > b.size()) return 0xBEEF;
    return qFromLittleEndian<quint16>(b.constData() + at);
}
// The name of the directory entry at `base`.
QString entryName(const QByteArray& b, qsizetype base) {
    // The length field at offset 64 counts bytes and includes the closing null: for "Workbook" it
    // holds 18, and 18 / 2 - 1 = 8 units.
    const int units = get16(b, base + 64) / 2 - 1;
    // An unused entry has length 0, which gives -1 units, and so an empty name. The 64-byte name
    // field has room for 31 units and the null.
    if (units <= 0 || units > 31 || base + 64 > b.size()) return {};
    QString name;
    for (int k = 0; k < units; ++k)
        name += QChar(get16(b, base + 2 * k));
    return name;
}
// Does no bounds check, unlike get32: the caller must pass an offset with four bytes left in the
// array.
void set32(QByteArray& b, qsizetype at, quint32 v) {
    qToLittleEndian<quint32>(v, b.data() + at);
}

// The same seed gives the same bytes on each call. hostileInputs depends on this when it rebuilds
// the Workbook data of baseFile from length 5000 and seed 1.
QByteArray randomBytes(qsizetype n, quint32 seed) {
    QRandomGenerator gen(seed);
    QByteArray out(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char(gen.bounded(256));
    return out;
}

// Where things lie in a version 3 file this test's writer produced: FAT sector 0 is at offset 512.
struct Layout {
    explicit Layout(const QByteArray& file) : bytes(file) {}
    // Gives a byte offset, not the entry's value. The header's slot at 0x4C names the first FAT
    // sector, whose 512 bytes hold 128 entries, so the result is right for sectors 0 to 127.
    qsizetype fatEntry(quint32 sector) const {
        return 512 + qsizetype(get32(bytes, 0x4C)) * 512 + 4 * sector;
    }
    // The header field at 0x30 is the directory's first sector. A 512-byte sector holds four
    // 128-byte entries, so this reaches indexes 0 to 3 without following the chain.
    qsizetype dirEntry(quint32 index) const {
        return 512 + qsizetype(get32(bytes, 0x30)) * 512 + qsizetype(index) * 128;
    }
    // The directory index of the entry called `name` (first sector of the directory only).
    quint32 indexOf(const QString& name) const {
        for (quint32 i = 0; i < 4; ++i) {
            if (entryName(bytes, dirEntry(i)) == name) return i;
        }
        // This value stands for "not found". An offset made from it lies far outside the file, so
        // get32 answers with its filler, but it must not be passed on to set32.
        return 0xFFFFFFFF;
    }
    // Offset 116 of an entry holds its first sector. For a stream below the 4096-byte cutoff that
    // is a number in the mini stream, not a sector of the file.
    quint32 startOf(const QString& name) const { return get32(bytes, dirEntry(indexOf(name)) + 116); }
    // A reference, not a copy: the array must outlive the Layout, and offsets are worked out from
    // its current content.
    const QByteArray& bytes;
};

// A small file with one regular stream (10 sectors) and one mini stream.
QByteArray baseFile() {
    return CompoundFile::write(
        {{u"Workbook"_s, false, randomBytes(5000, 1), {}}, {u"Small"_s, false, randomBytes(100, 2), {}}});
}

// A version 4 file (4096-byte sectors) laid out by hand: FAT in sector 0, directory in 1, mini FAT
// in 2, mini stream in 3, and the large stream "Workbook" from sector 4 on.
QByteArray version4File(const QByteArray& big, const QByteArray& small) {
    const int ss = 4096;
    // Rounds up: 10000 bytes give (10000 + 4095) / 4096 = 3 sectors. With the header and the four
    // fixed sectors the file is then 8 * 4096 = 32768 bytes long.
    const quint32 bigSectors = quint32((big.size() + ss - 1) / ss);
    QByteArray f(ss * (1 + 4 + int(bigSectors)), '\0');
    const char sig[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    memcpy(f.data(), sig, 8);
    // Header fields: minor version, major version 4, byte order mark, then the sector sizes as
    // powers of two, 2^12 = 4096 for sectors and 2^6 = 64 for mini sectors.
    qToLittleEndian<quint16>(0x3E, f.data() + 0x18);
    qToLittleEndian<quint16>(4, f.data() + 0x1A);
    qToLittleEndian<quint16>(0xFFFE, f.data() + 0x1C);
    qToLittleEndian<quint16>(12, f.data() + 0x1E);
    qToLittleEndian<quint16>(6, f.data() + 0x20);
    set32(f, 0x28, 1); // directory sectors
    set32(f, 0x2C, 1); // FAT sectors
    // First directory sector. The fields after it are the mini stream cutoff, the first mini FAT
    // sector and the number of mini FAT sectors; 0xFFFFFFFE at 0x44 says that there is no DIFAT
    // chain.
    set32(f, 0x30, 1);
    set32(f, 0x38, 4096);
    set32(f, 0x3C, 2);
    set32(f, 0x40, 1);
    set32(f, 0x44, 0xFFFFFFFE);
    // The header has 109 slots for FAT sector numbers. Slot 0 names sector 0, and the rest are
    // marked free, because a zero there would name sector 0 again.
    for (int i = 0; i < 109; ++i)
        set32(f, 0x4C + 4 * i, i == 0 ? 0 : 0xFFFFFFFF);
    // In version 4 the header takes up a whole 4096-byte sector, so sector 0 starts at 4096 and
    // sector 1 at 8192.
    auto sector = [&](quint32 s) { return qsizetype(s + 1) * ss; };
    for (int i = 0; i < ss / 4; ++i)
        set32(f, sector(0) + 4 * i, 0xFFFFFFFF);
    // The FAT marks its own sector with 0xFFFFFFFD. The directory, the mini FAT and the mini
    // stream are one sector each, so their chains end where they start.
    set32(f, sector(0) + 0, 0xFFFFFFFD);
    set32(f, sector(0) + 4, 0xFFFFFFFE);
    set32(f, sector(0) + 8, 0xFFFFFFFE);
    set32(f, sector(0) + 12, 0xFFFFFFFE);
    // Links the big stream's sectors in a row from 4 on. Three sectors give 4 -> 5 -> 6 -> end.
    // One FAT sector has 1024 entries, so the stream may take up 1020 sectors at most.
    for (quint32 k = 0; k < bigSectors; ++k)
        set32(f, sector(0) + 4 * (4 + k), k + 1 == bigSectors ? 0xFFFFFFFE : 5 + k);
    // The mini FAT chains 64-byte pieces in the same way: 200 bytes take 4 pieces, giving 0 -> 1
    // -> 2 -> 3 -> end, and the other entries are free.
    const quint32 miniSectors = quint32((small.size() + 63) / 64);
    for (int i = 0; i < ss / 4; ++i)
        set32(f, sector(2) + 4 * i,
              quint32(i) + 1 < miniSectors    ? quint32(i) + 1
              : quint32(i) + 1 == miniSectors ? 0xFFFFFFFE
                                              : 0xFFFFFFFF);
    // The mini stream has just one sector here, so `small` must not be longer than 4096 bytes.
    memcpy(f.data() + sector(3), small.constData(), size_t(small.size()));
    memcpy(f.data() + sector(4), big.constData(), size_t(big.size()));
    // Fills one 128-byte directory entry: the name in UTF-16, its length in bytes with the closing
    // null, the type (5 root, 2 stream), the colour (1 black), the tree links, the first sector
    // and the size.
    auto entry = [&](int i, const QString& name, quint8 type, quint32 left, quint32 right, quint32 child,
                     quint32 start, quint64 size) {
        const qsizetype base = sector(1) + 128 * i;
        memcpy(f.data() + base, name.utf16(), size_t(name.size()) * 2);
        qToLittleEndian<quint16>(quint16((name.size() + 1) * 2), f.data() + base + 64);
        f[base + 66] = char(type);
        f[base + 67] = 1;
        set32(f, base + 68, left);
        set32(f, base + 72, right);
        set32(f, base + 76, child);
        set32(f, base + 116, start);
        qToLittleEndian<quint64>(size, f.data() + base + 120);
    };
    // The root's start and size describe the mini stream as a whole. Its size counts full mini
    // sectors, so 200 bytes of data make it 256.
    entry(0, u"Root Entry"_s, 5, 0xFFFFFFFF, 0xFFFFFFFF, 1, 3, quint64(miniSectors) * 64);
    // Workbook is the top of the sibling tree, with Small on its left because the shorter name
    // sorts first.
    entry(1, u"Workbook"_s, 2, 2, 0xFFFFFFFF, 0xFFFFFFFF, 4, quint64(big.size()));
    entry(2, u"Small"_s, 2, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, quint64(small.size()));
    // A 4096-byte directory sector has 32 entries. The unused ones need "no link" in their tree
    // fields, since the zero left by the fill would point at the root.
    for (int i = 3; i < 32; ++i) {
        set32(f, sector(1) + 128 * i + 68, 0xFFFFFFFF);
        set32(f, sector(1) + 128 * i + 72, 0xFFFFFFFF);
        set32(f, sector(1) + 128 * i + 76, 0xFFFFFFFF);
    }
    return f;
}

// Sibling order in a compound file: length first, then upper-cased code units.
bool cfbLess(const QString& a, const QString& b) {
    if (a.size() != b.size()) return a.size() < b.size();
    return a.toUpper() < b.toUpper();
}

// One directory entry as it stands in the file, before any checks. The links are directory
// indexes, with 0xFFFFFFFF for none, and colour 0 is red, 1 is black.
struct RawEntry {
    QString name;
    int color;
    quint32 left, right, child;
};

// Follows the directory's chain through the FAT and collects all its entries, unused ones
// included, so that positions in the list equal the indexes used by the links. Expects 512-byte
// sectors and a file small enough for one FAT sector.
QList<RawEntry> rawDirectory(const QByteArray& file) {
    QList<RawEntry> out;
    quint32 sector = get32(file, 0x30);
    const qsizetype fatBase = 512 + qsizetype(get32(file, 0x4C)) * 512;
    // The bound stops a broken chain; the test then fails on the entries it finds.
    while (sector != 0xFFFFFFFE && 512 + qsizetype(sector) * 512 < file.size() && out.size() < 100000) {
        for (int i = 0; i < 4; ++i) {
            const qsizetype base = 512 + qsizetype(sector) * 512 + 128 * i;
            // The colour is the byte at offset 67, which is the high half of the little-endian
            // value read at 66.
            out.append({entryName(file, base), int(get16(file, base + 66) >> 8), get32(file, base + 68),
                        get32(file, base + 72), get32(file, base + 76)});
        }
        sector = get32(file, fatBase + 4 * sector);
    }
    return out;
}

// Checks one storage's sibling tree against the red-black rules: sorted in order, no red node with
// a red child, the same number of black nodes on every path. Returns the black height.
int checkRedBlack(const QList<RawEntry>& dir, quint32 node, bool parentRed, QStringList& inOrder,
                  QString& problem) {
    // An absent child counts as one black node. A black node without children thus returns 2, and
    // a red one returns 1.
    if (node == 0xFFFFFFFF) return 1;
    if (node >= quint32(dir.size()) || inOrder.size() > dir.size()) {
        problem = u"a link leads outside the directory or round in a circle"_s;
        return 1;
    }
    const RawEntry& e = dir[node];
    const bool red = e.color == 0;
    // A fault is noted and the walk goes on, so when there are several, `problem` holds the one
    // found last.
    if (red && parentRed) problem = u"two red nodes in a row at "_s + e.name;
    const int left = checkRedBlack(dir, e.left, red, inOrder, problem);
    // Added between the left and the right subtree, which puts the names in the order the tree
    // sorts them; the caller then compares neighbours.
    inOrder.append(e.name);
    const int right = checkRedBlack(dir, e.right, red, inOrder, problem);
    if (left != right) problem = u"black heights differ below "_s + e.name;
    return left + (red ? 0 : 1);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and calls a test once for each
// row of the slot with the same name plus "_data". initTestCase comes first, and if it fails the
// other tests do not run.
class TestCompoundFile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Without this check an empty corpus folder would leave the data-driven tests with no
        // rows.
        QVERIFY2(!corpusFileNames().isEmpty(), qPrintable(u"no corpus in "_s + test::corpusDir()));
    }

    // Every readable corpus file holds its workbook. Of the damaged ones, a truncated file and a
    // broken header are refused with the message naming their fault. Two are read: in the PHPExcel
    // file only the unused tail of the mini stream's chain runs on into the workbook's sectors,
    // while every stream's own sectors are distinct; in the Excel 2016 file a property set stream
    // has a garbage size and is left out, the workbook itself being intact.
    void opensCorpusFiles_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("skipped");
        // A file not named below gets two empty strings and must be read in full. A new damaged
        // file in the corpus therefore needs its own branch here.
        for (const QString& f : corpusFileNames()) {
            QString message, skipped;
            if (f == u"damaged-truncated-cfb.xls"_s)
                message = kTruncated;
            else if (f == u"damaged-excel2016-cfb-byte-order.xls"_s)
                message = kDamaged;
            else if (f == u"damaged-excel2016-xf-length-overrun.xls"_s)
                skipped = u"\u0005SummaryInformation"_s;
            QTest::newRow(qPrintable(f)) << f << message << skipped;
        }
    }
    void opensCorpusFiles() {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QFETCH(QString, skipped);
        const auto result = CompoundFile::read(readFile(QDir(test::corpusDir()).filePath(file)));
        if (!message.isEmpty()) {
            QVERIFY(!result);
            QCOMPARE(result.error().message, message);
            QVERIFY(!result.error().detail.isEmpty());
            return;
        }
        QVERIFY2(result.ok(), qPrintable(result.error().text()));
        // BIFF8 files call the stream "Workbook", and BIFF5 files call it "Book".
        const auto workbook =
            result->stream(u"Workbook"_s) ? result->stream(u"Workbook"_s) : result->stream(u"Book"_s);
        QVERIFY(workbook);
        // Every workbook stream starts with a BOF record (0x0809 in BIFF5 and BIFF8).
        QVERIFY(workbook->startsWith(QByteArray("\x09\x08", 2)));
        if (skipped.isEmpty()) {
            QVERIFY(result->skippedStreams().isEmpty());
        } else {
            QCOMPARE(result->skippedStreams().size(), 1);
            QCOMPARE(result->skippedStreams()[0].path, skipped);
            QVERIFY(!result->stream(skipped));
        }
        // Writers and callers may build storages in list order, so each entry with a slash in its
        // path needs its storage at a smaller index. For "Store/Inner" that is a storage with the
        // path "Store".
        for (qsizetype i = 0; i < result->entries().size(); ++i) {
            const CfbEntry& e = result->entries()[i];
            const qsizetype slash = e.path.lastIndexOf(u'/');
            if (slash < 0) continue;
            // Parents come before their children.
            bool parentSeen = false;
            for (qsizetype k = 0; k < i; ++k)
                parentSeen |=
                    result->entries()[k].isStorage && result->entries()[k].path == e.path.left(slash);
            QVERIFY2(parentSeen, qPrintable(e.path));
        }
    }

    // Read, write, read again: the same entries with the same bytes and CLSIDs.
    void corpusRoundTrip_data() {
        QTest::addColumn<QString>("file");
        for (const QString& f : corpusFileNames()) {
            // These two are refused by the reader, so there is nothing to write back.
            if (f != u"damaged-truncated-cfb.xls"_s && f != u"damaged-excel2016-cfb-byte-order.xls"_s)
                QTest::newRow(qPrintable(f)) << f;
        }
    }
    void corpusRoundTrip() {
        QFETCH(QString, file);
        const auto first = CompoundFile::read(readFile(QDir(test::corpusDir()).filePath(file)));
        QVERIFY2(first.ok(), qPrintable(first.error().text()));
        const QByteArray written = CompoundFile::write(first->entries(), first->rootClsid());
        QCOMPARE(written.size() % 512, 0);
        const auto second = CompoundFile::read(written);
        QVERIFY2(second.ok(), qPrintable(second.error().text()));
        QCOMPARE(second->rootClsid(), first->rootClsid());
        QCOMPARE(second->entries().size(), first->entries().size());
        // Entries are compared by position, so the order must survive the round trip as well as
        // the content.
        for (qsizetype i = 0; i < first->entries().size(); ++i) {
            const CfbEntry& a = first->entries()[i];
            const CfbEntry& b = second->entries()[i];
            QCOMPARE(b.path, a.path);
            QCOMPARE(b.isStorage, a.isStorage);
            QCOMPARE(b.clsid, a.clsid);
            if (a.path == u"Workbook"_s && a.data.size() < 4096) {
                // Padded so that Excel finds it outside the mini stream.
                QCOMPARE(b.data.size(), 4096);
                QCOMPARE(b.data.left(a.data.size()), a.data);
                // Zeros are counted over the whole tail, so the sum fits only if each added byte
                // is zero. A stream of 3000 bytes must be followed by 1096 of them.
                QCOMPARE(b.data.mid(a.data.size()).count('\0'), 4096 - a.data.size());
            } else {
                QCOMPARE(b.data, a.data);
            }
        }
    }

    void streamNamesMatchCaseInsensitively() {
        const QByteArray file = CompoundFile::write({{u"_VBA_PROJECT_CUR/VBA/dir"_s, false, "abc", {}},
                                                     {u"\u0005SummaryInformation"_s, false, "x", {}}});
        const auto cf = CompoundFile::read(file);
        QVERIFY(cf.ok());
        QCOMPARE(cf->stream(u"_vba_project_cur/vba/DIR"_s), QByteArray("abc"));
        QCOMPARE(cf->stream(u"\u0005summaryinformation"_s), QByteArray("x"));
        QVERIFY(!cf->stream(u"_VBA_PROJECT_CUR/VBA"_s)); // a storage, not a stream
        // A lookup needs the full path; the last part of a name is not enough.
        QVERIFY(!cf->stream(u"dir"_s));
        // The storages named by the path were created, parents first.
        QStringList paths;
        for (const CfbEntry& e : cf->entries())
            paths << e.path + (e.isStorage ? u"/"_s : QString());
        // Shorter names sort first.
        QCOMPARE(paths, QStringList({u"_VBA_PROJECT_CUR/"_s, u"_VBA_PROJECT_CUR/VBA/"_s,
                                     u"_VBA_PROJECT_CUR/VBA/dir"_s, u"\u0005SummaryInformation"_s}));
    }

    // Sizes around the mini stream cutoff and the sector size, storages, CLSIDs and empty streams.
    void writesWhatItReads() {
        const QByteArray clsid = QByteArray::fromHex("00020820000000000000000000000046");
        QList<CfbEntry> entries;
        // Each limit is tried from below and above: 64 is a mini sector, 512 a sector, and 4095 is
        // the largest size kept in the mini stream.
        const int sizes[] = {0, 1, 63, 64, 65, 511, 512, 513, 4095, 4096, 4097, 70000};
        int n = 0;
        // Each stream has its own seed, so two streams of similar size that were mixed up would
        // not compare equal.
        for (int size : sizes)
            entries.append({u"S%1"_s.arg(size), false, randomBytes(size, quint32(++n)), {}});
        entries.append({u"Store"_s, true, {}, clsid});
        entries.append({u"Store/Inner"_s, false, randomBytes(300, 99), {}});
        const auto cf = CompoundFile::read(CompoundFile::write(entries, clsid));
        QVERIFY2(cf.ok(), qPrintable(cf.error().text()));
        QCOMPARE(cf->rootClsid(), clsid);
        // "Store" is in the list itself, so the writer has no storage to add and the counts must
        // agree.
        QCOMPARE(cf->entries().size(), entries.size());
        for (const CfbEntry& e : entries) {
            if (e.isStorage) continue;
            // For S0 this also proves that an empty stream is found: a missing stream would not
            // equal an empty array.
            QCOMPARE(cf->stream(e.path), e.data);
        }
        for (const CfbEntry& e : cf->entries()) {
            if (e.path == u"Store"_s)
                QCOMPARE(e.clsid, clsid);
            else
                QVERIFY(e.clsid.isEmpty());
        }
    }

    // The sibling trees we write keep the red-black rules and the name order for 1 to 70 siblings.
    void writesValidRedBlackTrees() {
        for (int count = 1; count <= 70; ++count) {
            QList<CfbEntry> entries;
            for (int i = 0; i < count; ++i) {
                // Mixed lengths and cases so that both parts of the order matter.
                const QString name =
                    (i % 3 == 0 ? u"a"_s : u"B"_s) + QString::number(i * 37 % 101) + QString(i % 4, u'x');
                // The number i * 37 % 101 differs for each i below 101, so no two names clash, not
                // even with case ignored. For i = 5 the name is "B84x", for i = 3 "a10xxx". The
                // short data keeps the file within one FAT sector, as rawDirectory expects.
                entries.append({name, false, QByteArray(i, 'z'), {}});
            }
            const QByteArray file = CompoundFile::write(entries);
            const QList<RawEntry> dir = rawDirectory(file);
            QStringList inOrder;
            QString problem;
            // The root entry itself must be black. Its child field, used next, is the top of the
            // tree being checked.
            QCOMPARE(dir[0].color, 1);
            checkRedBlack(dir, dir[0].child, false, inOrder, problem);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
            // An entry that the tree does not reach would leave the list short. The strict
            // comparison below also catches a name that comes up twice.
            QCOMPARE(inOrder.size(), count);
            for (qsizetype i = 1; i < inOrder.size(); ++i)
                QVERIFY2(cfbLess(inOrder[i - 1], inOrder[i]),
                         qPrintable(inOrder[i - 1] + u" / "_s + inOrder[i]));
            QVERIFY(CompoundFile::read(file).ok());
        }
    }

    // More than 109 FAT sectors need DIFAT sectors; xlrd's own compound-file reader is the judge.
    void largeFileUsesDifat() {
        // 109 FAT sectors describe 109 * 128 * 512 = 7143424 bytes. This stream needs 16385
        // sectors, hence more than 128 FAT sectors.
        const QByteArray big = randomBytes(8 * 1024 * 1024 + 123, 7);
        const QByteArray small = randomBytes(1000, 8);
        const QByteArray file =
            CompoundFile::write({{u"Workbook"_s, false, big, {}}, {u"Small"_s, false, small, {}}});
        QVERIFY(file.size() > 7 * 1024 * 1024);
        QVERIFY(get32(file, 0x2C) > 109); // FAT sectors
        QVERIFY(get32(file, 0x48) >= 1);  // DIFAT sectors
        QVERIFY(get32(file, 0x44) != 0xFFFFFFFE);
        const auto cf = CompoundFile::read(file);
        QVERIFY2(cf.ok(), qPrintable(cf.error().text()));
        QCOMPARE(cf->stream(u"Workbook"_s), big);
        QCOMPARE(cf->stream(u"Small"_s), small);

        // Comes after the checks with our own reader, so those still count on a machine without
        // xlrd.
        if (!test::xlrdAvailable()) QSKIP("python3-xlrd is not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath(u"big.cfb"_s);
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        // Closing writes out the buffered data before Python opens the file.
        f.close();
        // Prints each stream's name and SHA-256 on a line, so that 8 MB of data need not travel
        // through the pipe. The layout must match `expected` below.
        const QString script = uR"(import sys, hashlib, xlrd.compdoc as c
d = c.CompDoc(open(sys.argv[1], 'rb').read(), logfile=sys.stderr)
for name in ('Workbook', 'Small'):
    mem, base, size = d.locate_named_stream(name)
    print(name, hashlib.sha256(mem[base:base + size]).hexdigest())
)"_s;
        QProcess p;
        p.start(u"/usr/bin/python3"_s, {u"-c"_s, script, path});
        QVERIFY(p.waitForFinished(60'000));
        QCOMPARE(p.exitCode(), 0);
        const QString expected = u"Workbook %1\nSmall %2\n"_s.arg(
            QString::fromLatin1(QCryptographicHash::hash(big, QCryptographicHash::Sha256).toHex()),
            QString::fromLatin1(QCryptographicHash::hash(small, QCryptographicHash::Sha256).toHex()));
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()), expected);
    }

    // Around 109 FAT sectors (about 7 MB), where the header's list of FAT sectors runs out and the
    // FAT must also cover the DIFAT sectors: every FAT and DIFAT sector is listed and marked, and
    // the FAT is as large as needed and no larger.
    void fatAndDifatAtTheBoundary() {
        QList<quint32> difatCounts;
        // The FAT has to cover its own sectors too: 109 of them have 13952 entries, which leaves
        // 13843 for other sectors. From 13844 on a 110th FAT sector and the first DIFAT sector are
        // needed, so the loop passes the step in the middle.
        for (quint32 dataSectors = 13838; dataSectors <= 13850; ++dataSectors) {
            const QByteArray data(qsizetype(dataSectors - 1) * 512, 'w'); // plus one directory sector
            const QByteArray file = CompoundFile::write({{u"Workbook"_s, false, data, {}}});
            const quint32 fatCount = get32(file, 0x2C);
            const quint32 difatCount = get32(file, 0x48);
            // The header is not a numbered sector, so it is taken off.
            const quint32 sectors = quint32(file.size() / 512 - 1);
            QVERIFY(quint64(fatCount) * 128 >= sectors);
            QVERIFY(quint64(fatCount - 1) * 128 < sectors);
            // A DIFAT sector lists 127 FAT sectors and uses its last four bytes for the link to
            // the next one. The division rounds up: 110 FAT sectors give (1 + 126) / 127 = 1.
            QCOMPARE(difatCount, fatCount <= 109 ? 0u : (fatCount - 109 + 126) / 127);
            difatCounts << difatCount;

            QList<quint32> fatSectors;
            for (quint32 i = 0; i < qMin(fatCount, 109u); ++i)
                fatSectors << get32(file, 0x4C + 4 * i);
            QList<quint32> difatSectors;
            for (quint32 d = get32(file, 0x44); d != 0xFFFFFFFE;
                 d = get32(file, 512 + qsizetype(d) * 512 + 508)) {
                // Ends the test if the chain runs in a circle; this range needs one DIFAT sector
                // at most.
                QVERIFY(difatSectors.size() < 10);
                difatSectors << d;
                // Stops at fatCount because the slots left over in the last DIFAT sector name no
                // FAT sector.
                for (int k = 0; k < 127 && quint32(fatSectors.size()) < fatCount; ++k)
                    fatSectors << get32(file, 512 + qsizetype(d) * 512 + 4 * k);
            }
            QCOMPARE(quint32(fatSectors.size()), fatCount);
            QCOMPARE(quint32(difatSectors.size()), difatCount);
            // Looks up an entry through the collected list, as the FAT sectors need not lie side
            // by side. Sector 300 is entry 44 of the third FAT sector.
            auto fatEntry = [&](quint32 sector) {
                return get32(file, 512 + qsizetype(fatSectors[sector / 128]) * 512 + 4 * (sector % 128));
            };
            for (quint32 s : fatSectors)
                QCOMPARE(fatEntry(s), 0xFFFFFFFDu);
            for (quint32 s : difatSectors)
                QCOMPARE(fatEntry(s), 0xFFFFFFFCu);
            const auto cf = CompoundFile::read(file);
            QVERIFY2(cf.ok(), qPrintable(cf.error().text()));
            QCOMPARE(cf->stream(u"Workbook"_s), data);
        }
        // Makes sure that the loop met both cases. If the writer's layout changed and the step
        // moved out of the range, the checks above could pass without testing it.
        QVERIFY(difatCounts.contains(0u) && difatCounts.contains(1u));
    }

    void readsVersion4() {
        const QByteArray big = randomBytes(10000, 3);
        const QByteArray small = randomBytes(200, 4);
        const auto cf = CompoundFile::read(version4File(big, small));
        QVERIFY2(cf.ok(), qPrintable(cf.error().text()));
        QCOMPARE(cf->entries().size(), 2);
        QCOMPARE(cf->stream(u"Workbook"_s), big);
        QCOMPARE(cf->stream(u"Small"_s), small);
        // A size of 2^62 in a version 4 entry is refused without trying to allocate it.
        QByteArray hostile = version4File(big, small);
        // The directory is sector 1, so it starts at 4096 * 2; 128 skips the root entry, and 120
        // is the place of the size in the Workbook entry.
        qToLittleEndian<quint64>(quint64(1) << 62, hostile.data() + 4096 * 2 + 128 + 120);
        const auto refused = CompoundFile::read(hostile);
        QVERIFY(!refused);
        QCOMPARE(refused.error().message, kDamaged);
    }

    // Hand-made hostile files: each is refused with the message for its kind of fault, quickly and
    // without reading past the input.
    void hostileInputs_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray base = baseFile();
        // Rows without a message are read; "skipped:" rows lose just the named stream.
        const Layout at(base);
        // The rows below treat wb + 1 and wb + 3 as the second and fourth sectors of Workbook, so
        // they depend on the writer laying a stream's sectors in a row.
        const quint32 wb = at.startOf(u"Workbook"_s);
        // Each row changes a fresh copy. `at` keeps looking at the untouched base, so its offsets
        // stay right whatever has been changed in the copy.
        auto patched = [&](const std::function<void(QByteArray&)>& change) {
            QByteArray b = base;
            change(b);
            return b;
        };
        QTest::newRow("base file is fine") << base << QString();
        QTest::newRow("empty") << QByteArray() << kNotCfb;
        // At 608 bytes this is longer than a header, so it has to be refused for its signature and
        // not for its length.
        QTest::newRow("zip (xlsx)") << QByteArray("PK\x03\x04\x14\x00\x06\x00", 8) + QByteArray(600, 'x')
                                    << kNotCfb;
        QTest::newRow("text") << QByteArray("Дата;Тип\n01.02.03;Л-39\n") << kNotCfb;
        // The signature is right, so the file counts as cut off rather than as some other format.
        QTest::newRow("signature only") << base.left(8) << kTruncated;
        QTest::newRow("header cut") << base.left(300) << kTruncated;
        QTest::newRow("cut inside stream") << base.left(base.size() - 2000) << kTruncated;
        QTest::newRow("byte order FEFF")
            << patched([](QByteArray& b) { b[0x1C] = char(0xFF), b[0x1D] = char(0xFE); }) << kDamaged;
        QTest::newRow("sector shift 12 in version 3")
            << patched([](QByteArray& b) { b[0x1E] = 12; }) << kDamaged;
        QTest::newRow("mini sector shift 7") << patched([](QByteArray& b) { b[0x20] = 7; }) << kDamaged;
        QTest::newRow("version 5") << patched([](QByteArray& b) { b[0x1A] = 5; }) << kDamaged;
        // The second sector links back to the first, so a reader that does not keep track of
        // visited sectors would go round in a circle.
        QTest::newRow("FAT cycle") << patched([&](QByteArray& b) { set32(b, at.fatEntry(wb + 1), wb); })
                                   << kDamaged;
        QTest::newRow("FAT self loop")
            << patched([&](QByteArray& b) { set32(b, at.fatEntry(wb), wb); }) << kDamaged;
        QTest::newRow("cross-linked into directory")
            << patched([&](QByteArray& b) { set32(b, at.fatEntry(wb + 1), get32(b, 0x30)); }) << kDamaged;
        QTest::newRow("sector past the FAT")
            << patched([&](QByteArray& b) { set32(b, at.fatEntry(wb + 1), 100000); }) << kDamaged;
        // The one FAT sector has 128 entries, so 120 is a valid entry number whose sector the file
        // does not have, which counts as lost data. The 100000 in the row above has no FAT entry
        // at all and counts as damage.
        QTest::newRow("sector past the end of file")
            << patched([&](QByteArray& b) { set32(b, at.fatEntry(wb + 1), 120); }) << kTruncated;
        QTest::newRow("free sector inside a chain")
            << patched([&](QByteArray& b) { set32(b, at.fatEntry(wb + 1), 0xFFFFFFFF); }) << kDamaged;
        // The chain now ends after two sectors, 1024 bytes, while the entry still claims 5000.
        QTest::newRow("chain shorter than size")
            << patched([&](QByteArray& b) { set32(b, at.fatEntry(wb + 1), 0xFFFFFFFE); }) << kDamaged;
        // A bad size in Workbook refuses the whole file. The same kind of fault in another stream,
        // as in the next row, costs just that stream.
        QTest::newRow("huge stream size") << patched([&](QByteArray& b) {
            set32(b, at.dirEntry(at.indexOf(u"Workbook"_s)) + 120, 0xFFFFFFF0);
        }) << kDamaged;
        QTest::newRow("huge size of another stream") << patched([&](QByteArray& b) {
            set32(b, at.dirEntry(at.indexOf(u"Small"_s)) + 120, 0xF30000C8);
        }) << u"skipped:Small"_s;
        // 4000 bytes is still below the cutoff, so the stream stays in the mini stream, where it
        // would need 63 mini sectors; its chain has 2.
        QTest::newRow("mini stream longer than its chain")
            << patched([&](QByteArray& b) { set32(b, at.dirEntry(at.indexOf(u"Small"_s)) + 120, 4000); })
            << u"skipped:Small"_s;
        QTest::newRow("mini sector out of range")
            << patched([&](QByteArray& b) { set32(b, at.dirEntry(at.indexOf(u"Small"_s)) + 116, 5000); })
            << u"skipped:Small"_s;
        // A size of 4096 reaches the cutoff, so the start is now taken as a sector of the file and
        // lands on the fourth sector of Workbook.
        QTest::newRow("other stream runs into the workbook") << patched([&](QByteArray& b) {
            set32(b, at.dirEntry(at.indexOf(u"Small"_s)) + 120, 4096);
            set32(b, at.dirEntry(at.indexOf(u"Small"_s)) + 116, wb + 3);
        }) << u"skipped:Small"_s;
        // The root's start sector is where the mini stream begins. The file is refused although
        // Workbook, with 5000 bytes, lies outside the mini stream.
        QTest::newRow("mini stream container damaged")
            << patched([&](QByteArray& b) { set32(b, at.dirEntry(0) + 116, 0xFFFFFFFE); }) << kDamaged;
        // The top entry of the tree becomes its own right sibling.
        QTest::newRow("directory cycle") << patched([&](QByteArray& b) {
            const quint32 top = get32(b, at.dirEntry(0) + 76);
            set32(b, at.dirEntry(top) + 72, top);
        }) << kDamaged;
        QTest::newRow("child points at root")
            << patched([&](QByteArray& b) { set32(b, at.dirEntry(at.indexOf(u"Small"_s)) + 68, 0); })
            << kDamaged;
        QTest::newRow("sibling index out of range")
            << patched([&](QByteArray& b) { set32(b, at.dirEntry(at.indexOf(u"Small"_s)) + 72, 7777); })
            << kDamaged;
        QTest::newRow("directory start out of range")
            << patched([](QByteArray& b) { set32(b, 0x30, 0xFFFFFFF0); }) << kDamaged;
        // Type 2 is a stream, but entry 0 must be the root, type 5.
        QTest::newRow("first entry not root")
            << patched([&](QByteArray& b) { b[at.dirEntry(0) + 66] = 2; }) << kDamaged;
        QTest::newRow("unallocated entry in the tree")
            << patched([&](QByteArray& b) { b[at.dirEntry(at.indexOf(u"Small"_s)) + 66] = 0; }) << kDamaged;
        QTest::newRow("FAT count without DIFAT")
            << patched([](QByteArray& b) { set32(b, 0x2C, 0xFFFFFFFF); }) << kDamaged;
        // The last four bytes of sector wb, where a DIFAT sector keeps its link to the next, are
        // made to point at wb itself. The count of 200 is more than the header's 109 slots, so the
        // DIFAT is needed.
        QTest::newRow("DIFAT cycle") << patched([&](QByteArray& b) {
            set32(b, 0x2C, 200);
            set32(b, 0x44, wb);
            set32(b, 512 + qsizetype(wb + 1) * 512 - 4, wb);
        }) << kDamaged;
        // 0x50 is the second slot of the header's FAT list and gets the same sector number as the
        // first.
        QTest::newRow("FAT sector listed twice") << patched([](QByteArray& b) {
            set32(b, 0x2C, 2);
            set32(b, 0x50, get32(b, 0x4C));
        }) << kDamaged;
    }
    void hostileInputs() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const auto result = CompoundFile::read(bytes);
        if (message.isEmpty() || message.startsWith(u"skipped:"_s)) {
            QVERIFY2(result.ok(), qPrintable(result.error().text()));
            // value_or turns a missing stream into an empty array, which fails the comparison.
            QCOMPARE(result->stream(u"Workbook"_s).value_or(QByteArray()), randomBytes(5000, 1));
            // Cuts off the eight characters of "skipped:". An empty message stays empty, which
            // then means that no stream may be skipped.
            const QString skipped = message.mid(8);
            QCOMPARE(result->skippedStreams().size(), skipped.isEmpty() ? 0 : 1);
            if (!skipped.isEmpty()) {
                QCOMPARE(result->skippedStreams()[0].path, skipped);
                QVERIFY(!result->skippedStreams()[0].detail.isEmpty());
                QCOMPARE(result->entries().size(), 1);
            }
            return;
        }
        QVERIFY2(!result, "a hostile file was accepted");
        QCOMPARE(result.error().message, message);
        QVERIFY(!result.error().detail.isEmpty());
    }

    // LibreOffice reads our re-wrapped copies of corpus files exactly as it reads the originals:
    // a Workbook stream below the cutoff (padded by us), one with extra storages and many
    // streams, a large one, and that one again with DIFAT sectors. One LibreOffice run converts
    // them all.
    void libreOfficeReadsRewrappedFiles() {
        if (!test::libreOfficeAvailable()) QSKIP("LibreOffice is not installed");
        // The large workbook must stay last, because the DIFAT copy below is made from
        // names.last().
        const QStringList names{u"excel2003-1904-small-stream.xls"_s, u"excel97-embedded-chart.xls"_s,
                                u"excel2007-pivot-table.xls"_s};
        QTemporaryDir dir;
        QStringList inputs;
        for (const QString& name : names) {
            const QString original = QDir(test::corpusDir()).filePath(name);
            const auto cf = CompoundFile::read(readFile(original));
            QVERIFY2(cf.ok(), qPrintable(cf.error().text()));
            const QString ours = dir.filePath(u"ours-"_s + name);
            QFile out(ours);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(CompoundFile::write(cf->entries(), cf->rootClsid()));
            out.close();
            // Each original is followed directly by our copy; the comparison at the end walks the
            // results in these pairs.
            inputs << original << ours;
        }
        // Our file with DIFAT sectors: the large workbook's stream padded past 8 MB; BIFF readers
        // stop at the last EOF record, so LibreOffice must show the same cells.
        {
            const QString original = QDir(test::corpusDir()).filePath(names.last());
            auto cf = CompoundFile::read(readFile(original));
            QVERIFY(cf.ok());
            QList<CfbEntry> entries = cf->entries();
            for (CfbEntry& e : entries) {
                if (e.path == u"Workbook"_s) e.data.append(QByteArray(8 * 1024 * 1024, '\0'));
            }
            const QByteArray big = CompoundFile::write(entries, cf->rootClsid());
            QVERIFY(get32(big, 0x48) >= 1); // DIFAT sectors
            // The prefix differs from "ours-" so that this copy does not overwrite the one made
            // from the same workbook above.
            const QString ours = dir.filePath(u"difat-"_s + names.last());
            QFile out(ours);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(big);
            out.close();
            inputs << original << ours;
        }
        QStringList csv;
        QString error;
        QVERIFY2(test::libreOfficeConvert(inputs, u"csv"_s, dir.filePath(u"csv"_s), &csv, &error),
                 qPrintable(error));
        // Expects one CSV path for each input, in the same order: even positions are originals,
        // odd ones our copies.
        for (qsizetype i = 0; i < csv.size(); i += 2) {
            const QByteArray expected = readFile(csv[i]);
            // readFile gives an empty array on failure, so without this check two missing results
            // would pass as equal.
            QVERIFY2(!expected.isEmpty(), qPrintable(csv[i]));
            QCOMPARE(readFile(csv[i + 1]), expected);
        }
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc file has to be
// included here because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCompoundFile)
#include "tst_CompoundFile.moc"
