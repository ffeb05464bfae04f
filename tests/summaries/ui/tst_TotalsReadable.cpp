// The totals of a year of 300 hours read whole everywhere the logbook is shown: as our renderer
// paints them on the screen, in the PDF our print makes, and in LibreOffice's PDF of the file.
#include "base/UserDialogs.h"
#include "support/CliRunner.h"
#include "support/IndependentReaders.h"
#include "support/TotalsFixture.h"
#include "viewer/LogbookViewing.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/model/CellAddress.h"
#include "workbook/model/Workbook.h"
#include "workbook/render/SheetRenderer.h"

#include <QPaintEngine>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace skyledger;
using skyledger::test::FixtureFlight;
using skyledger::test::LogbookFixture;

namespace {

// A screen of 96 dots per inch that keeps the texts painted on it instead of pixels.
class TextCapture : public QPaintDevice {
public:
    QStringList texts() const { return engine_.texts; }
    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 4000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 4000 * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine : public QPaintEngine {
    public:
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawLines(const QLineF*, int) override {}
        void drawRects(const QRectF*, int) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override { texts.append(item.text()); }
        Type type() const override { return QPaintEngine::User; }
        QStringList texts;
    };
    mutable Engine engine_;
};

// The figures of the totals row of the year below, as the sheet shows them.
const QStringList& yearFigures() {
    static const QStringList figures{u"150"_s,    u"300:00"_s, u"112:30"_s, u"150:00"_s,
                                     u"112:30"_s, u"110"_s,    u"120"_s};
    return figures;
}

// 2003: 150 flights of 2 h, each 45 min under the hood, 1 h in complex weather of which 45 min in
// clouds, with an approach and a landing; 110 take-offs and 120 landings at the minimum.
void fillYear2003(LogbookFixture& fx) {
    for (int i = 0; i < 150; ++i) {
        FixtureFlight f;
        f.date = QDate(2003, 1, 6).addDays(i * 2);
        f.exercise = LogbookFixture::exerciseText(1 + i % 3);
        f.totalMinutes = 120;
        f.hoodMinutes = 45;
        f.smuMinutes = 60;
        f.cloudMinutes = 45;
        f.approaches = 1;
        f.landings = 1;
        if (i < 110) f.takeoffs = 1;
        if (i < 120) f.minimumLandings = 1;
        fx.flight(f);
    }
}

QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Which figures `text` lacks, and any run of #### it holds instead of one.
QStringList unreadable(const QStringList& shown) {
    QStringList faults;
    for (const QString& figure : yearFigures())
        if (!shown.contains(figure)) faults << u"no "_s + figure;
    static const QRegularExpression hashes(u"##"_s);
    for (const QString& s : shown)
        if (s.contains(hashes)) faults << s;
    return faults;
}

QStringList wordsOf(const QString& text) {
    return text.split(QRegularExpression(u"\\s+"_s), Qt::SkipEmptyParts);
}

} // namespace

class tst_TotalsReadable : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString pdf;

private slots:
    void initTestCase() {
        LogbookFixture fx;
        fillYear2003(fx);
        QVERIFY(fx.save(dir.path()));
        pdf = dir.filePath(u"totals.pdf"_s);
        const auto run = test::runCli({u"totals"_s, u"--period"_s, u"last-year"_s, u"--print"_s, pdf},
                                      dir.path(), QDate(2004, 3, 1));
        QCOMPARE(run.status, 0);
    }

    // The renderer the viewer and the print share, at the screen's 96 dots per inch.
    void ourRender() {
        const auto book = xls::loadWorkbook(dir.filePath(u"Skyledger.xls"_s));
        QVERIFY(book.ok());
        const xls::Worksheet& totals = *book->sheet(u"Лист4"_s);
        TextCapture screen;
        QPainter painter(&screen);
        SheetRenderer::forWorkbook(book.value())
            .paint(painter, totals, xls::a1(u"A1:U17"), QPointF(0, 0), 1.0, false);
        painter.end();
        const QStringList faults = unreadable(screen.texts());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u", "_s)));
    }

    // With SKYLEDGER_SCREENSHOT set, a picture of the year's totals in the viewer.
    void screenshot() {
        const QString target = qEnvironmentVariable("SKYLEDGER_SCREENSHOT");
        if (target.isEmpty()) QSKIP("SKYLEDGER_SCREENSHOT not set");
        ScriptedDialogs dialogs;
        LogbookViewing viewing(dialogs);
        QVERIFY(viewing.showLogbook(dir.path(), u"Лист4"_s));
        frmViewer* viewer = viewing.viewer();
        viewer->resize(1180, 520);
        QVERIFY(QTest::qWaitForWindowExposed(viewer));
        QTest::qWait(200);
        QVERIFY(viewer->grab().save(target));
        viewing.closeLogbook();
    }

    void ourPdf() {
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const QStringList faults = unreadable(wordsOf(pdfText(pdf)));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u", "_s)));
    }

    void libreOfficePdf() {
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        if (!test::libreOfficeAvailable()) QSKIP("LibreOffice is not available");
        QTemporaryDir out;
        QString converted, error;
        // Each sheet on one page, so that the totals sheet, the first of the file, is page 1 whole.
        const QString format =
            u"pdf:calc_pdf_Export:{\"SinglePageSheets\":{\"type\":\"boolean\",\"value\":\"true\"}}"_s;
        QVERIFY2(test::libreOfficeConvert(dir.filePath(u"Skyledger.xls"_s), format, out.path(), &converted,
                                          &error),
                 qPrintable(error));
        const QString text = pdfText(converted);
        const QStringList faults = unreadable(wordsOf(text.left(text.indexOf(u'\f'))));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u", "_s) + u"\n"_s + text.left(3000)));
    }
};

QTEST_MAIN(tst_TotalsReadable)
#include "tst_TotalsReadable.moc"
