// The page setup a logbook carries, so that a spreadsheet program prints it as the paper book: what
// a logbook made or written holds, what LibreOffice makes of it (landscape pages, the headings on
// every page), and a pilot's own page setup kept through a write.
#include "logbook/LogbookPageSetup.h"
#include "support/CliRunner.h"
#include "support/IndependentReaders.h"
#include "support/ReferenceFixture.h"
#include "support/TotalsFixture.h"
#include "workbook/biff/XlsAnchors.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"
#include "workbook/formula/PrintArea.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;
using skyledger::test::FixtureFlight;
using skyledger::test::LogbookFixture;

namespace {

constexpr quint16 kSetup = 0x00A1, kWsBool = 0x0081, kHeader = 0x0014, kFooter = 0x0015;

std::vector<const xls::RawRecord*> recordsOf(const xls::Worksheet& sheet, quint16 type) {
    std::vector<const xls::RawRecord*> out;
    for (const xls::RawRecord& r : sheet.records)
        if (r.type == type) out.push_back(&r);
    return out;
}

quint16 u16(const QByteArray& data, int at) {
    return quint16(quint8(data[at]) | quint8(data[at + 1]) << 8);
}

// A header or footer record's text (a BIFF8 string: count, flags, characters).
QString marginText(const xls::RawRecord& r) {
    if (r.data.size() < 3) return {};
    const int count = u16(r.data, 0);
    if (r.data[2] & 1)
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(r.data.constData() + 3), count);
    return QString::fromLatin1(r.data.mid(3, count));
}

QStringList recordWords() {
    return QStringList{u"record"_s, u"txtDate=24.09.04"_s} + test::completeL39Words();
}

// Sixty flights of September 2004, enough for a few pages.
LogbookFixture sixtyFlights() {
    LogbookFixture fx;
    for (int i = 0; i < 60; ++i) {
        FixtureFlight f;
        f.date = QDate(2004, 9, 1 + i / 3);
        f.exercise = LogbookFixture::exerciseText(1 + i % 30, u"полёт %1"_s.arg(i));
        f.totalMinutes = 50;
        fx.flight(f);
    }
    return fx;
}

} // namespace

class tst_LogbookPageSetup : public QObject {
    Q_OBJECT
private slots:
    void writtenLogbookCarriesItsPageSetup();
    void libreOfficePrintsLandscapeWithHeadings();
    void pilotsOwnPageSetupIsKept();
};

// A logbook the program writes (here by recording a flight) reads back with Лист1 landscape, one
// page wide, the headings as print titles, the file's name and the page numbers in the margins;
// Лист4 on one page with the totals as its print area.
void tst_LogbookPageSetup::writtenLogbookCarriesItsPageSetup() {
    QTemporaryDir dir;
    QCOMPARE(test::buildSampleReferenceDatabase(dir.path()), QString());
    QCOMPARE(test::runCli({u"ensure"_s}, dir.path()).status, 0);
    const auto made = xls::loadWorkbook(dir.filePath(u"Skyledger.xls"_s));
    QVERIFY(made);
    for (const QString& name : {u"Лист1"_s, u"Лист4"_s}) {
        const xls::Worksheet& sheet = *made->sheet(name);
        const auto setup = recordsOf(sheet, kSetup);
        QCOMPARE(setup.size(), size_t(1));
        const QByteArray& s = setup[0]->data;
        QCOMPARE(u16(s, 0), quint16(9));                        // A4
        QCOMPARE(u16(s, 6), quint16(1));                        // one page wide
        QCOMPARE(u16(s, 8), quint16(name == u"Лист1" ? 0 : 1)); // down: as many as it takes / one
        QCOMPARE(u16(s, 10) & 0x0046, 0);                       // landscape, orientation and paper set
        const auto wsBool = recordsOf(sheet, kWsBool);
        QCOMPARE(wsBool.size(), size_t(1));
        QVERIFY(u16(wsBool[0]->data, 0) & 0x0100); // fit to pages
        QCOMPARE(marginText(*recordsOf(sheet, kHeader).at(0)), u"&L&F"_s);
        QCOMPARE(marginText(*recordsOf(sheet, kFooter).at(0)), u"&CСтр. &P из &N"_s);
    }
    QVERIFY(xls::hasBuiltinName(made.value(), made->sheetIndex(u"Лист1"), xls::builtin_name::PrintTitles));
    QCOMPARE(xls::printArea(made.value(), made->sheetIndex(u"Лист4")),
             std::optional(xls::CellRange(0, 0, 16, 20)));
    // xlrd reads the file and the names: the headings' rows (whole rows, A-IV) and the totals' area.
    if (test::xlrdAvailable()) {
        QString error;
        const QJsonObject dump = test::xlrdDump(dir.filePath(u"Skyledger.xls"_s), &error);
        QVERIFY2(!dump.isEmpty(), qPrintable(error));
        QStringList names;
        for (const QJsonValue& n : dump[u"names"_s].toArray())
            names << n[u"name"_s].toString() + u' ' + n[u"formula_text"_s].toString();
        names.sort();
        QCOMPARE(names, (QStringList{u"Print_Area Лист4!$A$1:$U$17"_s, u"Print_Titles Лист1!$A$1:$IV$6"_s}));
    }

    // Written again, the file keeps one page setup, not two.
    QCOMPARE(test::runCli(recordWords(), dir.path()).status, 0);
    const auto again = xls::loadWorkbook(dir.filePath(u"Skyledger.xls"_s));
    QVERIFY(again);
    QCOMPARE(recordsOf(*again->sheet(u"Лист1"), kSetup).size(), size_t(1));
    int titles = 0;
    for (const xls::DefinedName& n : again->names)
        titles += n.builtin == xls::builtin_name::PrintTitles;
    QCOMPARE(titles, 1);
}

// LibreOffice prints the flight sheet of a logbook we wrote on landscape pages, the headings on
// every page, the file's name on top and its own page numbers at the foot.
void tst_LogbookPageSetup::libreOfficePrintsLandscapeWithHeadings() {
    if (!test::libreOfficeAvailable()) QSKIP("LibreOffice is not available");
    if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty() ||
        QStandardPaths::findExecutable(u"pdfinfo"_s).isEmpty())
        QSKIP("poppler-utils are not installed");
    QTemporaryDir dir;
    LogbookFixture fx = sixtyFlights();
    giveLogbookPageSetup(fx.book());
    QVERIFY(fx.save(dir.path()));
    QTemporaryDir out;
    QString pdf, error;
    QVERIFY2(test::libreOfficeConvert(dir.filePath(u"Skyledger.xls"_s), u"pdf"_s, out.path(), &pdf, &error),
             qPrintable(error));
    QProcess info;
    info.start(u"pdfinfo"_s, {u"-f"_s, u"1"_s, u"-l"_s, u"100"_s, pdf});
    QVERIFY(info.waitForFinished(60000));
    const QString sizes = QString::fromUtf8(info.readAllStandardOutput());
    QProcess text;
    text.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    QVERIFY(text.waitForFinished(60000));
    const QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(u'\f');
    static const QRegularExpression pageSize(u"Page\\s+(\\d+) size:\\s+([\\d.]+) x ([\\d.]+)"_s);
    QMap<int, bool> landscape;
    for (auto m = pageSize.globalMatch(sizes); m.hasNext();) {
        const auto match = m.next();
        landscape[match.captured(1).toInt()] = match.captured(2).toDouble() > match.captured(3).toDouble();
    }
    int flightPages = 0;
    QSet<QString> flightsSeen;
    for (int p = 0; p < pages.size(); ++p) {
        static const QRegularExpression flight(u"Упр\\.\\s+\\d+ полёт (\\d+)"_s);
        bool any = false;
        for (auto m = flight.globalMatch(pages[p]); m.hasNext(); any = true)
            flightsSeen.insert(m.next().captured(1));
        if (!any) continue;
        ++flightPages;
        QVERIFY2(landscape.value(p + 1), qPrintable(u"page %1 is not landscape"_s.arg(p + 1)));
        QVERIFY2(pages[p].contains(u"Номер упражнения и краткое"_s), qPrintable(pages[p]));
        QVERIFY2(pages[p].contains(u"Skyledger"_s), qPrintable(pages[p]));
        // LibreOffice numbers the pages of the whole workbook: the sheets before Лист1 come first.
        QVERIFY2(pages[p].contains(QRegularExpression(u"Стр\\. %1 из \\d+"_s.arg(p + 1))),
                 qPrintable(pages[p]));
    }
    QVERIFY2(flightPages >= 2, qPrintable(QString::number(flightPages)));
    // Every flight printed (LibreOffice may break a page inside a flight's two rows, and then shows
    // its merged cells on both pages).
    QCOMPARE(flightsSeen.size(), 60);
}

// A page setup the pilot made in a spreadsheet program (portrait, 80 %, his own header) and his own
// print titles stay as they are when the program writes the logbook.
void tst_LogbookPageSetup::pilotsOwnPageSetupIsKept() {
    QTemporaryDir dir;
    QCOMPARE(test::buildSampleReferenceDatabase(dir.path()), QString());
    LogbookFixture fx = sixtyFlights();
    xls::Workbook& book = fx.book();
    QByteArray pilots(34, '\0');
    pilots[0] = 9;
    pilots[2] = 80;    // 80 %
    pilots[10] = 0x02; // portrait
    xls::Worksheet& flights = *book.sheet(u"Лист1");
    flights.records.push_back(xls::RawRecord{kSetup, pilots, xls::anchor::sheet::AfterDefaultRowHeight});
    const QByteArray header = QByteArray::fromHex("0b0000") + "&CMy logbook";
    flights.records.push_back(xls::RawRecord{kHeader, header, xls::anchor::sheet::AfterDefaultRowHeight});
    xls::setPrintTitleRows(book, book.sheetIndex(u"Лист1"), 0, 2);
    QVERIFY(fx.save(dir.path()));

    QCOMPARE(test::runCli(recordWords(), dir.path()).status, 0);
    const auto written = xls::loadWorkbook(dir.filePath(u"Skyledger.xls"_s));
    QVERIFY(written);
    const xls::Worksheet& sheet = *written->sheet(u"Лист1");
    const auto setup = recordsOf(sheet, kSetup);
    QCOMPARE(setup.size(), size_t(1));
    QCOMPARE(setup[0]->data, pilots);
    QCOMPARE(recordsOf(sheet, kHeader).size(), size_t(1));
    QCOMPARE(recordsOf(sheet, kHeader)[0]->data, header);
    for (const xls::DefinedName& n : written->names)
        if (n.builtin == xls::builtin_name::PrintTitles) QCOMPARE(quint8(n.tokens[5]), quint8(2)); // rows 1-3
    // Лист4, without a page setup of its own, gets the logbook's.
    QCOMPARE(recordsOf(*written->sheet(u"Лист4"), kSetup).size(), size_t(1));
}

QTEST_MAIN(tst_LogbookPageSetup)
#include "tst_LogbookPageSetup.moc"
