// "Налёт по месяцам": opened from the main window on the program folder's logbook, a year chosen,
// the figures and refusals said on its line, and the picture shown.
#include "logbook/LogbookGrid.h"
#include "shell/WindowRegistry.h"
#include "shell/frmGlavnaja.h"
#include "summaries/ui/HoursChartWindow.h"
#include "support/GeneratedLogbook.h"
#include "support/HoursFixture.h"
#include "support/ModalCatcher.h"

#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

// Two tests reach the chart window through the main window and a saved logbook. The others build
// it directly with a function that takes a year and returns its figures. Each test makes its own
// data, so none depends on another having run.
class tst_HoursChartWindow : public QObject {
    Q_OBJECT
private slots:
    void openedFromTheMainMenuOnTheLogbook();
    void opensOnTheLatestYearWithFlights();
    void enterAppliesTheYear_data();
    void enterAppliesTheYear();
    void missingLogbookIsSaid();
    void savedAsPngAndPdf();
    void screenshot();
};

void tst_HoursChartWindow::openedFromTheMainMenuOnTheLogbook() {
    QTemporaryDir dir;
    test::HoursFixture fx;
    // The logbook must be on disk before the menu item is triggered, since the main window is
    // given only the folder.
    QVERIFY(fx.logbook.save(dir.path()));
    SharedState state;
    WindowRegistry windows;
    frmGlavnaja main(state, windows, dir.path());
    // A fixed date keeps the expected opening year, 2025, independent of the machine's clock.
    main.today = [] { return QDate(2025, 11, 7); };
    main.show();
    QAction* item = main.findChild<QAction*>(u"mnuChartItem"_s);
    QVERIFY(item);
    QCOMPARE(item->text(), u"Налёт по &месяцам"_s);
    item->trigger();
    auto* window = main.findChild<HoursChartWindow*>();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), u"Налёт по месяцам"_s);
    QCOMPARE(window->yearBox()->value(), 2025);
    QVERIFY(window->view()->model());
    // Months count from zero: index 5 is June, and index 11 below is December.
    QCOMPARE(window->view()->model()->months[5].dayHours, 30.0);
    QVERIFY2(window->summaryLine()->text().contains(u"Полётов: 18; всего 36:25"_s),
             qPrintable(window->summaryLine()->text()));
    QVERIFY(window->summaryLine()->text().contains(u"Без отметки «Д» или «Н»: 1"_s));
    QVERIFY(window->view()->width() >= window->view()->minimumSizeHint().width());

    // The model is checked straight after setValue, with no wait, so a change of year has to be
    // applied synchronously. A year without flights still has a model, with noFlights set; a
    // missing logbook leaves the model null.
    window->yearBox()->setValue(2023);
    QVERIFY(window->view()->model()->noFlights);
    QCOMPARE(window->summaryLine()->text(), u"За 2023 год полётов нет."_s);
    window->yearBox()->setValue(2024);
    QCOMPARE(window->view()->model()->months[11].nightHours, 1.0);

    // A second opening brings the same window back, read anew.
    item->trigger();
    QCOMPARE(main.findChildren<HoursChartWindow*>().size(), 1);
}

void tst_HoursChartWindow::opensOnTheLatestYearWithFlights() {
    QTemporaryDir dir;
    test::HoursFixture fx; // flights of 2024-2026
    QVERIFY(fx.logbook.save(dir.path()));
    SharedState state;
    WindowRegistry windows;
    frmGlavnaja main(state, windows, dir.path());
    // The fixture has no flights in 2028, so the window falls back to 2026, the last year that has
    // some. Seen from 2028 that year is over, hence 12 months begun.
    main.today = [] { return QDate(2028, 3, 1); };
    main.show();
    main.showHoursChart();
    auto* window = main.findChild<HoursChartWindow*>();
    QVERIFY(window);
    QCOMPARE(window->yearBox()->value(), 2026);
    QVERIFY(window->view()->model() && !window->view()->model()->noFlights);
    QCOMPARE(window->view()->model()->monthsBegun, 12);
    // This year's chart ends its complex-weather line at this month.
    main.today = [] { return QDate(2026, 4, 20); };
    // The old pointer is checked on purpose: the second call must refresh the existing window.
    // With today in April 2026, monthsBegun drops from 12 to 4.
    main.showHoursChart();
    QCOMPARE(window->yearBox()->value(), 2026);
    QCOMPARE(window->view()->model()->monthsBegun, 4);
}

void tst_HoursChartWindow::enterAppliesTheYear_data() {
    // "shown" is the year left in the box after Enter, and "message" tells whether a warning is
    // expected. Refused years put back the 2025 the window opened with.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("message");
    QTest::newRow("a year of the logbook") << u"2024"_s << 2024 << false;
    QTest::newRow("after 2029") << u"2035"_s << 2025 << true;
    QTest::newRow("before 1930") << u"1929"_s << 2025 << true;
}

void tst_HoursChartWindow::enterAppliesTheYear() {
    QFETCH(QString, typed);
    QFETCH(int, shown);
    QFETCH(bool, message);
    test::HoursFixture fx;
    // The window's function captures this counter and the fixture by reference, so both are
    // declared before the window and outlive it.
    int reads = 0;
    HoursChartWindow window(
        [&](int year) {
            ++reads;
            return yearHours(fx.logbook.flightsSheet(), year);
        },
        2025);
    window.reload();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSpinBox* box = window.yearBox();
    box->setFocus();
    // With the old year selected, the typed digits replace it instead of being inserted into it.
    box->selectAll();
    // The first reload has already called the function, so the count starts again here.
    reads = 0;
    // Typing reads nothing until Enter; Enter opens no save dialog.
    QTest::keyClicks(box, typed);
    QCOMPARE(reads, 0);
    ModalCatcher catcher;
    // Armed before the key press, because a modal box can hold up keyClick until it is closed;
    // reject closes it. For a valid year, nothing may be caught at all.
    catcher.arm([](QWidget* w) {
        if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
    });
    QTest::keyClick(box, Qt::Key_Return);
    QTest::qWait(50);
    QCOMPARE(catcher.seen, message);
    if (message) {
        QVERIFY2(catcher.text.contains(u"от 1930 до 2029"_s), qPrintable(catcher.text));
        QCOMPARE(catcher.icon, QMessageBox::Warning);
    }
    QCOMPARE(box->value(), shown);
    QCOMPARE(window.view()->model()->year, shown);
    // An accepted year is read exactly once, even if Enter sets off more than one signal of the
    // box. A refused one is not read.
    QCOMPARE(reads, message ? 0 : 1);
    QVERIFY(window.isVisible());
}

void tst_HoursChartWindow::missingLogbookIsSaid() {
    QTemporaryDir dir;
    // The temporary folder is empty, so the path names a file that does not exist.
    HoursChartWindow window(
        [&](int year) { return yearHoursOfLogbook(dir.filePath(u"Skyledger.xls"_s), year); }, 2025);
    window.reload();
    QVERIFY(!window.view()->model());
    QVERIFY(window.summaryLine()->text().contains(u"ещё нет"_s));
    QVERIFY(!window.findChild<QPushButton*>(u"cmdSave"_s)->isEnabled());
}

void tst_HoursChartWindow::savedAsPngAndPdf() {
    QTemporaryDir dir;
    test::HoursFixture fx;
    HoursChartWindow window([&](int year) { return yearHours(fx.logbook.flightsSheet(), year); }, 2025);
    window.reload();
    window.show();
    auto* save = window.findChild<QPushButton*>(u"cmdSave"_s);
    ModalCatcher catcher;
    ModalCatcher confirmation;
    // A failed check inside this lambda returns from the lambda only; the test itself goes on to
    // the file checks after the call.
    const auto saveAs = [&](const QString& name, const QString& filter) {
        catcher.arm([&](QWidget* box) {
            auto* dialog = qobject_cast<QFileDialog*>(box);
            if (!dialog) return;
            dialog->selectNameFilter(filter);
            dialog->selectFile(dir.filePath(name));
            // Armed before the dialog is accepted, since the confirmation may open while click()
            // is still running. It needs a second catcher because the first is still in its
            // handler.
            confirmation.arm();
            // The cast only changes access: accept is virtual, so QFileDialog's own version still
            // runs.
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept is protected
        });
        save->click();
        QVERIFY(catcher.seen);
        // The picture saved is confirmed with its file.
        QTRY_VERIFY(confirmation.seen);
        QCOMPARE(confirmation.icon, QMessageBox::Information);
        // The base name is "налёт" for both "налёт" and "налёт.pdf", so one check serves both
        // calls.
        QVERIFY2(confirmation.text.contains(QFileInfo(name).completeBaseName()),
                 qPrintable(confirmation.text));
    };
    // A name without a suffix takes the chosen type's.
    saveAs(u"налёт"_s, u"Рисунок PNG (*.png)"_s);
    QImage image;
    // Loading under the full name proves both that ".png" was added and that the picture can be
    // decoded.
    QVERIFY(image.load(dir.filePath(u"налёт.png"_s)));
    QCOMPARE(image.size(), QSize(1280, 760));
    saveAs(u"налёт.pdf"_s, u"Документ PDF (*.pdf)"_s);
    QFile pdf(dir.filePath(u"налёт.pdf"_s));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // Only the five-byte PDF signature is compared, not the drawing.
    QVERIFY(pdf.read(5) == "%PDF-");
}

// With SKYLEDGER_SCREENSHOT set, saves a picture of the window on a year of a generated logbook.
void tst_HoursChartWindow::screenshot() {
    const QString path = qEnvironmentVariable("SKYLEDGER_SCREENSHOT");
    if (path.isEmpty()) QSKIP("SKYLEDGER_SCREENSHOT not set");
    // The book is captured by reference and must outlive the window.
    const xls::Workbook book = test::monthlyLogbook(2200);
    HoursChartWindow window([&](int year) { return yearHours(*book.sheet(kFlightSheet), year); }, 2000);
    window.reload();
    window.resize(960, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(200);
    // The image format follows the suffix of the path; save returns false if Qt cannot write it.
    QVERIFY(window.grab().save(path));
}

// The class is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(tst_HoursChartWindow)
#include "tst_HoursChartWindow.moc"
