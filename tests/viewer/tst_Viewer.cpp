#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "logbook/LogbookFlight.h"
#include "logbook/NewLogbook.h"
#include "support/CliRunner.h"
#include "support/GeneratedLogbook.h"
#include "support/ReferenceFixture.h"
#include "support/TestPaths.h"
#include "viewer/LogbookViewing.h"
#include "viewer/WorksheetView.h"
#include "viewer/frmExcel.h"
#include "viewer/frmViewer.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"
#include "workbook/edit/CellEditing.h"
#include "workbook/edit/SheetClipboard.h"
#include "workbook/edit/SheetFormatting.h"
#include "workbook/formula/ConditionalFormatting.h"
#include "workbook/render/SheetGeometry.h"
#include "workbook/render/SheetRenderer.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;
using namespace skyledger::xls;

namespace {

Status writeFile(const Workbook& book, const QString& path) {
    return saveWorkbook(book, path);
}

WorkbookFiles testFiles() {
    return xlsWorkbookFiles();
}

// A file that cannot be opened gives an empty array, just as an empty file does.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Dark pixels (any channel below 128) down one pixel column from y1 to y2.
int darkRows(const QImage& image, int x, int y1, int y2) {
    int n = 0;
    // Both ends count, so the range y - 5 to y + 5 used below covers eleven pixels.
    for (int y = y1; y <= y2; ++y)
        if (qGray(image.pixel(x, y)) < 128) ++n;
    return n;
}

// The limit of 160 is higher than in darkRows, so that the grey, smoothed edges of thin letters
// count as ink too.
int darkPixels(const QImage& image, const QRect& rect) {
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qGray(image.pixel(x, y)) < 160) ++n;
    return n;
}

// Paints the range at scale 1.0, so that pixel positions in the image match those of SheetGeometry
// when the range starts at A1.
QImage render(const Worksheet& sheet, const CellRange& range) {
    const SheetRenderer renderer;
    const QSize size = SheetRenderer::rangeSize(sheet, range, 1.0).toSize();
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels; without the fill, leftovers could count as ink.
    image.fill(Qt::white);
    QPainter painter(&image);
    renderer.paint(painter, sheet, range, QPointF(0, 0), 1.0, false);
    painter.end();
    return image;
}

} // namespace

class tst_Viewer : public QObject {
    Q_OBJECT

private slots:
    void thickBorderIsHeavierThanThin();
    void zeroTotalIsNotDrawn();
    void rotatedCaptionRunsUpTheCell();
    void wholeTextWithinTheRecordBlock_data();
    void wholeTextWithinTheRecordBlock();
    void showLogbookOpensTheSheet_data();
    void showLogbookOpensTheSheet();
    void frozenPanesStayWhileScrolling();
    void opensAtTheLastFlight();
    void ctrlKeysJumpAsInASpreadsheet_data();
    void ctrlKeysJumpAsInASpreadsheet();
    void closeAfterEdit_data();
    void closeAfterEdit();
    void failedSaveKeepsTheViewerOpen();
    void editsDoNotOverwriteAFlightRecordedMeanwhile();
    void damagedFileIsReported();
    void openInSpreadsheetProgram();
    void screenshot();

private:
    // A program folder holding a logbook file with a few flights.
    void makeProgramDir(int flights = 3);
    // Lives as long as the test object, thus across all test functions: a file that one test
    // leaves here is still there for the next.
    QTemporaryDir dir_;
    QString path_;
};

void tst_Viewer::makeProgramDir(int flights) {
    QVERIFY(dir_.isValid());
    path_ = dir_.filePath(u"Skyledger.xls"_s);
    QVERIFY(writeFile(test::generatedLogbook(flights), path_).ok());
}

void tst_Viewer::thickBorderIsHeavierThanThin() {
    Workbook book;
    Worksheet& sheet = book.addSheet(u"Лист1"_s);
    setColumnWidth(sheet, 0, 3, 10);
    setRowHeight(sheet, 0, 3, 30);
    // The three styles go on separate columns with A left bare, so that one image shows them all
    // along the same row edge.
    setBorder(sheet, a1(u"B2"), BorderEdge::Bottom, BorderStyle::Thin);
    setBorder(sheet, a1(u"D2"), BorderEdge::Bottom, BorderStyle::Thick);
    setBorder(sheet, a1(u"C2"), BorderEdge::Bottom, BorderStyle::Medium);
    const QImage image = render(sheet, a1(u"A1:D3"));
    const SheetGeometry geo(sheet);
    // Rows count from 0, so rowY(2) is the top of row 3, which is the bottom edge of row 2 where
    // the borders lie.
    const int y = static_cast<int>(geo.rowY(2));
    // Measuring in the middle of a column keeps clear of the corners, where the border of a
    // neighbour could add dark pixels.
    const auto middle = [&](int col) {
        return static_cast<int>((geo.columnX(col) + geo.columnX(col + 1)) / 2);
    };
    QCOMPARE(darkRows(image, middle(1), y - 5, y + 5), 1);
    QCOMPARE(darkRows(image, middle(2), y - 5, y + 5), 2);
    QCOMPARE(darkRows(image, middle(3), y - 5, y + 5), 3);
    QCOMPARE(darkRows(image, middle(0), y - 5, y + 5), 0); // no border, no grid lines asked for
    // The thin line lies on the last pixel row of B2, where the grid line would be.
    QVERIFY(qGray(image.pixel(middle(1), y - 1)) < 128);
}

void tst_Viewer::zeroTotalIsNotDrawn() {
    Workbook book;
    Worksheet& sheet = book.addSheet(u"Лист4"_s);
    setColumnWidth(sheet, 0, 3, 8);
    setNumberFormat(sheet, a1(u"A1:C1"), u"0"_s);
    sheet.setNumber(0, 0, 0);
    sheet.setNumber(0, 1, 7);
    sheet.setNumber(0, 2, 0);
    // Only A1:B1 hide zeros; C1 shows its 0 so the check below is known to see digits.
    auto rule = cellValueRule(ConditionOperator::Equal, u"0", CellRef{0, 0}, kWhiteColor, std::nullopt);
    QVERIFY(rule.ok());
    addConditionalFormat(sheet, a1(u"A1:B1"), rule.value());
    // The test rests on this colour index really giving white; otherwise a dark count of 0 would
    // have another cause.
    QCOMPARE(SheetRenderer().color(kWhiteColor), QColor(Qt::white));
    const QImage image = render(sheet, a1(u"A1:C1"));
    const SheetGeometry geo(sheet);
    const auto cell = [&](int col) {
        // A QRect made from two points includes both. The next column's start minus 1 is this
        // cell's last pixel, so minus 2 leaves out the line where a border or grid line would lie;
        // the same goes for the row.
        return QRect(QPoint(static_cast<int>(geo.columnX(col)), 0),
                     QPoint(static_cast<int>(geo.columnX(col + 1)) - 2, static_cast<int>(geo.rowY(1)) - 2));
    };
    QCOMPARE(darkPixels(image, cell(0)), 0);
    QVERIFY(darkPixels(image, cell(1)) > 5);
    QVERIFY(darkPixels(image, cell(2)) > 5);
}

void tst_Viewer::rotatedCaptionRunsUpTheCell() {
    Workbook book;
    Worksheet& sheet = book.addSheet(u"Лист1"_s);
    setColumnWidth(sheet, 0, 0, 3);
    setRowHeight(sheet, 0, 0, 120);
    sheet.setText(0, 0, u"ММММММ"_s);
    setRotation(sheet, a1(u"A1"), 90);
    setHorizontalAlignment(sheet, a1(u"A1"), HAlign::Center);
    setVerticalAlignment(sheet, a1(u"A1"), VAlign::Bottom);
    const QImage image = render(sheet, a1(u"A1"));
    // The text stands in the narrow column from its bottom upwards: ink low in the cell, none at the top.
    const int h = image.height();
    // In an image 160 pixels high this looks at rows 80 to 157 for ink, and the next check at rows
    // 0 to 31 for none. Text centred along the height or hung from the top would fail one of them.
    QVERIFY(darkPixels(image, QRect(0, h / 2, image.width(), h / 2 - 2)) > 20);
    QCOMPARE(darkPixels(image, QRect(0, 0, image.width(), h / 5)), 0);
}

// Bands of rows holding ink, top to bottom, within `rect`: the lines of text a cell shows.
QList<std::pair<int, int>> inkBands(const QImage& image, const QRect& rect) {
    QList<std::pair<int, int>> bands;
    bool inBand = false;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const bool ink = darkPixels(image, QRect(rect.left(), y, rect.width(), 1)) > 0;
        if (ink && !inBand) bands.append({y, y});
        if (ink) bands.last().second = y;
        inBand = ink;
    }
    return bands;
}

void tst_Viewer::wholeTextWithinTheRecordBlock_data() {
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<QString>("text");
    const QString crew = u"В сост. эк. Зад.1 полёт по кругу с имитацией отказа двигателя (контр.) по упр.5"_s;
    QTest::newRow("crew flight") << false << crew;
    QTest::newRow("crew flight, wrapped cell") << true << crew;
    QTest::newRow("own lines") << false << u"Упр. 12 КБП Зад.1\nполёт по кругу\nс имитацией отказа"_s;
    QTest::newRow("own lines, wrapped cell")
        << true << u"Упр. 12 КБП Зад.1\nполёт по кругу\nс имитацией отказа"_s;
}

void tst_Viewer::wholeTextWithinTheRecordBlock() {
    QFETCH(bool, wrap);
    QFETCH(QString, text);
    Workbook book = test::generatedLogbook(1);
    Worksheet& sheet = *book.sheet(u"Лист1"_s);
    sheet.setText(8, 4, text);
    setWrap(sheet, a1(u"E9"), wrap);
    const CellRange block = sheet.merges.areaAt(8, 4).value_or(CellRange(8, 4));
    const QImage image = render(sheet, block);
    // The text takes three lines in the width of column E, and the last one ends clear of the
    // block's lower edge (a cut line runs into it).
    const QRect inside(3, 0, image.width() - 6, image.height());
    const auto bands = inkBands(image, inside);
    QVERIFY2(bands.size() >= 3, qPrintable(QString::number(bands.size())));
    QVERIFY2(bands.last().second < inside.bottom(),
             qPrintable(u"ink down to %1 of %2"_s.arg(bands.last().second).arg(inside.bottom())));
}

void tst_Viewer::showLogbookOpensTheSheet_data() {
    QTest::addColumn<QString>("sheet");
    QTest::newRow("daily records") << u"Лист1"_s;
    QTest::newRow("last totals") << u"Лист4"_s;
}

void tst_Viewer::showLogbookOpensTheSheet() {
    QFETCH(QString, sheet);
    makeProgramDir();
    // Declared before `viewing` so that it is destroyed after it: the viewer may still use its
    // dialogs while it goes away.
    ScriptedDialogs dialogs;
    LogbookViewing viewing(dialogs, testFiles());
    // The spy is connected before anything opens, so that the count below covers the whole life of
    // the window.
    QSignalSpy closed(&viewing, &LogbookViewing::logbookClosed);
    QVERIFY(viewing.showLogbook(dir_.path(), sheet));
    frmViewer* viewer = viewing.viewer();
    QVERIFY(viewer && viewer->isVisible());
    QCOMPARE(viewer->objectName(), u"frmViewer"_s);
    QCOMPARE(viewer->currentSheetName(), sheet);
    // The tabs in the workbook's order: a new logbook has Лист4 first.
    QTabBar* tabs = viewer->findChild<QTabBar*>(u"sheetTabs"_s);
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 4);
    QCOMPARE(tabs->tabText(0), u"Лист4"_s);
    QCOMPARE(tabs->tabText(3), u"Лист1"_s);
    QCOMPARE(tabs->tabText(tabs->currentIndex()), sheet);

    frmExcel* excel = viewing.excelWindow();
    QVERIFY(excel && excel->isVisible());
    QCOMPARE(excel->windowTitle(), u"Закрыть просмотр"_s);
    QCOMPARE(excel->findChild<QLabel*>(u"Label1"_s)->text(),
             u"После окончания просмотра виртуальной аэротетради закрыть её этой кнопкой."_s);
    auto* button = excel->findChild<QPushButton*>(u"cmdCloseExcel"_s);
    QCOMPARE(button->text(), u"Закрыть"_s);
    QVERIFY(excel->windowFlags() & Qt::WindowStaysOnTopHint);
    // The stay-on-top hint is a separate flag; the mask cuts such hints off and leaves only the
    // window type to compare.
    QCOMPARE(excel->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QVERIFY(dialogs.records.isEmpty());

    // Nothing edited: the button closes both windows without a question and hands back.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!viewing.isOpen());
    QVERIFY(dialogs.records.isEmpty());
}

void tst_Viewer::frozenPanesStayWhileScrolling() {
    // The steps below go to rows 300 and 390, which needs far more flights than the default three.
    makeProgramDir(200);
    ScriptedDialogs dialogs;
    LogbookViewing viewing(dialogs, testFiles());
    QVERIFY(viewing.showLogbook(dir_.path(), u"Лист1"_s));
    WorksheetView* view = viewing.viewer()->sheetView();
    // A fixed size keeps the number of visible rows and columns the same wherever the test runs.
    view->resize(900, 500);
    // The rectangles are taken before scrolling, to be compared with those after it: two cells
    // from the frozen part and one from the part that moves.
    const QRect header = view->cellRect({0, 0});
    const QRect caption = view->cellRect({0, 4});
    const QRect firstRecord = view->cellRect({8, 12});
    view->scrollTo({300, 15});
    QCOMPARE(view->scrollPosition(), (CellRef{300, 15}));
    QCOMPARE(view->cellRect({0, 0}), header); // rows 1-6 and columns A-L stay put
    QCOMPARE(view->cellRect({0, 4}), caption);
    QVERIFY(view->cellRect({8, 12}) != firstRecord); // the rest scrolled away
    // Two pixels inside the corner, so that the point hits the cell and not its edge. It checks
    // that cellAt undoes cellRect in the frozen part; the same is done below for a scrolled cell.
    QCOMPARE(view->cellAt(header.topLeft() + QPoint(2, 2)), (std::optional<CellRef>(CellRef{0, 0})));
    const QRect scrolled = view->cellRect({300, 15});
    // The first scrolled cell starts where the frozen rows and columns end (below A1:A6, right of L).
    QCOMPARE(scrolled.topLeft(), QPoint(view->cellRect({7, 11}).right() + 1, header.bottom() + 1));
    QCOMPARE(view->cellAt(scrolled.center()), (std::optional<CellRef>(CellRef{300, 15})));
    // Moving the active cell below the window scrolls it into view.
    view->setActiveCell({390, 16});
    QVERIFY(view->scrollPosition().row > 300);
    QVERIFY(view->viewport()->rect().contains(view->cellRect({390, 16}).center()));
    viewing.viewer()->saveDecision().markSaved();
}

void tst_Viewer::opensAtTheLastFlight() {
    QVERIFY(dir_.isValid());
    path_ = dir_.filePath(u"Skyledger.xls"_s);
    // Months of flights with their captions; the last flight is the last block written.
    QVERIFY(writeFile(test::monthlyLogbook(900), path_).ok());
    const auto written = loadWorkbook(path_);
    QVERIFY(written.ok());
    const std::optional<int> last = lastFlightRow(*written->sheet(u"Лист1"));
    QVERIFY(last && *last > 1000);
    ScriptedDialogs dialogs;
    LogbookViewing viewing(dialogs, testFiles());
    QVERIFY(viewing.showLogbook(dir_.path(), u"Лист1"_s));
    WorksheetView* view = viewing.viewer()->sheetView();
    QCOMPARE(view->activeCell(), (CellRef{*last, 0}));
    const QRect viewport = view->viewport()->rect();
    // The whole block in view, and the flight before it above.
    QVERIFY(viewport.contains(view->cellRect({*last, 0})));
    QVERIFY(viewport.contains(view->cellRect({*last - 2, 0})));
    QCOMPARE(view->lastUsedCell().row, *last + 1);

    // The scroll range ends with the last flight at the bottom of the window.
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(bar->maximum());
    QVERIFY(viewport.contains(view->cellRect({*last, 0})));
    QVERIFY2(view->cellRect({*last + 2, 0}).top() >= viewport.bottom() - 2,
             qPrintable(u"%1 below the last flight, window %2"_s.arg(view->cellRect({*last + 2, 0}).top())
                            .arg(viewport.bottom())));
    // Ctrl+Home goes to the first cell below and right of the frozen panes, Ctrl+End to the last
    // used row and column.
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(view->activeCell(), (CellRef{6, 12}));
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(view->activeCell().row, *last);
    QCOMPARE(view->activeCell().col, view->lastUsedCell().col);
    QVERIFY(view->lastUsedCell().col >= 19);
    QVERIFY(viewport.contains(view->cellRect(view->activeCell())));
    // Going on below it still works: the range grows with the active cell.
    view->setActiveCell({*last + 40, 0});
    QVERIFY(viewport.contains(view->cellRect({*last + 40, 0}).center()));
    viewing.viewer()->saveDecision().markSaved();

    // The last totals open where they were left.
    QVERIFY(viewing.closeLogbook());
    QVERIFY(viewing.showLogbook(dir_.path(), u"Лист4"_s));
    QCOMPARE(viewing.viewer()->sheetView()->activeCell(), activeCell(*written->sheet(u"Лист4")));
}

void tst_Viewer::ctrlKeysJumpAsInASpreadsheet_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<CellRef>("from");
    QTest::addColumn<CellRef>("to");
    // Five flights in rows 9-18 under the month caption of rows 7-8 (A empty there); rows 1-6 and
    // columns A-L are frozen, A1:A6 holds the header of column A.
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("down through the flights") << Qt::Key_Down << ctrl << CellRef{8, 0} << CellRef{16, 0};
    QTest::newRow("down from the last flight") << Qt::Key_Down << ctrl << CellRef{16, 0} << CellRef{65535, 0};
    QTest::newRow("down from the caption") << Qt::Key_Down << ctrl << CellRef{6, 0} << CellRef{8, 0};
    QTest::newRow("up through the flights") << Qt::Key_Up << ctrl << CellRef{16, 0} << CellRef{8, 0};
    QTest::newRow("up to the header") << Qt::Key_Up << ctrl << CellRef{8, 0} << CellRef{0, 0};
    QTest::newRow("up from far below") << Qt::Key_Up << ctrl << CellRef{3000, 0} << CellRef{16, 0};
    QTest::newRow("right past the used columns")
        << Qt::Key_Right << ctrl << CellRef{8, 25} << CellRef{8, 255};
    QTest::newRow("home") << Qt::Key_Home << ctrl << CellRef{16, 4} << CellRef{6, 12};
    QTest::newRow("plain down: one record") << Qt::Key_Down << 0 << CellRef{8, 0} << CellRef{10, 0};
}

void tst_Viewer::ctrlKeysJumpAsInASpreadsheet() {
    QFETCH(Qt::Key, key);
    QFETCH(int, modifiers);
    QFETCH(CellRef, from);
    QFETCH(CellRef, to);
    frmViewer viewer(test::generatedLogbook(5), u"Skyledger.xls"_s);
    viewer.showSheet(u"Лист1"_s);
    viewer.resize(1000, 700);
    viewer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    WorksheetView* view = viewer.sheetView();
    view->setActiveCell(from);
    QTest::keyClick(view, key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(view->activeCell(), to);
    QVERIFY(view->viewport()->rect().intersects(view->cellRect(to)));
}

void tst_Viewer::closeAfterEdit_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("yes saves") << int(YesNoCancel::Yes);
    QTest::newRow("no leaves the file alone") << int(YesNoCancel::No);
    QTest::newRow("cancel keeps viewing") << int(YesNoCancel::Cancel);
}

void tst_Viewer::closeAfterEdit() {
    QFETCH(int, answer);
    makeProgramDir();
    const QByteArray before = fileBytes(path_);
    ScriptedDialogs dialogs;
    // The second answer is used only in the Cancel case, which closes twice; after Yes or No the
    // viewer is already gone.
    dialogs.yesNoCancelAnswers = {YesNoCancel(answer), YesNoCancel::No};
    LogbookViewing viewing(dialogs, testFiles());
    QSignalSpy closed(&viewing, &LogbookViewing::logbookClosed);
    QVERIFY(viewing.showLogbook(dir_.path(), u"Лист1"_s));
    WorksheetView* view = viewing.viewer()->sheetView();

    // The pilot types a combat-use grade into T9 (the lower half of the merged T9:T10) and presses Enter.
    view->setActiveCell({9, 19});
    // A merged area is edited through its top left cell, so choosing row 9 must land on row 8,
    // where the value is checked later.
    QCOMPARE(view->activeCell(), (CellRef{8, 19}));
    // The first key goes to the view and opens the editor; Return must then be sent to the editor,
    // which has taken over the input.
    QTest::keyClicks(view, u"5"_s);
    QVERIFY(view->isEditing());
    QTest::keyClick(view->editor(), Qt::Key_Return);
    QVERIFY(!view->isEditing());
    QCOMPARE(displayText(*view->sheet(), 8, 19), u"5"_s);
    // From row 8 to row 10, not 9: the merged cell spans both rows of the record.
    QCOMPARE(view->activeCell(), (CellRef{10, 19})); // Enter moves below the record
    // Escape drops what is typed.
    QTest::keyClicks(view, u"9"_s);
    QTest::keyClick(view->editor(), Qt::Key_Escape);
    QVERIFY(view->sheet()->value(10, 19).isEmpty());

    // The dropped 9 does not count; the edited state comes from the grade entered before it.
    QVERIFY(viewing.viewer()->saveDecision().isEdited());
    // Closing the viewer window itself asks like the button does.
    viewing.viewer()->close();
    QCOMPARE(dialogs.records.size(), 1);
    QCOMPARE(dialogs.records.first().kind, DialogRecord::Kind::Question);

    switch (YesNoCancel(answer)) {
    case YesNoCancel::Yes: {
        QCOMPARE(closed.count(), 1);
        QVERIFY(!viewing.isOpen());
        // Read from the disk and not from the viewer, which proves that the save reached the file.
        auto reread = loadWorkbook(path_);
        QVERIFY2(reread.ok(), qPrintable(reread.error().text()));
        const Worksheet& sheet = *reread.value().sheet(u"Лист1");
        // The typed text "5" must be stored as a number, not as text that merely looks the same.
        QCOMPARE(sheet.value(8, 19), CellValue::fromNumber(5));
        QCOMPARE(displayText(sheet, 8, 19), u"5"_s);
        QCOMPARE(displayText(sheet, 8, 6), u"1:05"_s); // the rest is still there
        break;
    }
    case YesNoCancel::No:
        QCOMPARE(closed.count(), 1);
        QVERIFY(!viewing.isOpen());
        // The bytes are compared, so even a save that changed no cell but wrote the file
        // differently would be noticed.
        QCOMPARE(fileBytes(path_), before);
        break;
    case YesNoCancel::Cancel:
        QCOMPARE(closed.count(), 0);
        QVERIFY(viewing.isOpen() && viewing.viewer()->isVisible() && viewing.excelWindow()->isVisible());
        // Cancel must keep the edit too, not just the windows.
        QCOMPARE(displayText(*viewing.viewer()->sheetView()->sheet(), 8, 19), u"5"_s);
        // The next close is answered No.
        QTest::mouseClick(viewing.excelWindow()->findChild<QPushButton*>(u"cmdCloseExcel"_s), Qt::LeftButton);
        QCOMPARE(closed.count(), 1);
        QCOMPARE(fileBytes(path_), before);
        break;
    }
}

void tst_Viewer::failedSaveKeepsTheViewerOpen() {
    makeProgramDir();
    const QByteArray before = fileBytes(path_);
    ScriptedDialogs dialogs;
    // One answer for each of the two closeLogbook calls: the refused save leaves the edit pending,
    // so the second call asks again.
    dialogs.yesNoCancelAnswers = {YesNoCancel::Yes, YesNoCancel::Yes};
    LogbookViewing viewing(dialogs);
    QVERIFY(viewing.showLogbook(dir_.path(), u"Лист1"_s));
    WorksheetView* view = viewing.viewer()->sheetView();
    view->setActiveCell({8, 20});
    view->startEditing(u"4"_s);
    QVERIFY(view->commitEditing());
    // LibreOffice has the logbook open: our save would later be wiped by its own, so it is refused.
    QFile lock(dir_.filePath(u".~lock.Skyledger.xls#"_s));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.close();
    QVERIFY(!viewing.closeLogbook());
    QVERIFY(viewing.isOpen());
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.messages().first().icon, MessageIcon::Critical);
    // If a failed save cleared this mark, the next close would drop the edit without a question.
    QVERIFY(viewing.viewer()->saveDecision().isEdited());
    QCOMPARE(fileBytes(path_), before);
    // Once the other program let go, the same close saves.
    QVERIFY(lock.remove());
    QVERIFY(viewing.closeLogbook());
    QCOMPARE(displayText(*loadWorkbook(path_).value().sheet(u"Лист1"), 8, 20), u"4"_s);
}

namespace {

// Whether Лист1 holds a flight with that landing count (F).
bool holdsLandings(const Workbook& book, int landings) {
    const Worksheet& sheet = *book.sheet(u"Лист1");
    // Records start at row index 8 and take two rows each, with their values in the upper one,
    // hence the step of 2.
    for (int r = 8; r < sheet.rowCount(); r += 2)
        if (sheet.value(r, 5) == CellValue::fromNumber(landings)) return true;
    return false;
}

} // namespace

void tst_Viewer::editsDoNotOverwriteAFlightRecordedMeanwhile() {
    makeProgramDir();
    QCOMPARE(test::buildSampleReferenceDatabase(dir_.path()), QString());
    ScriptedDialogs dialogs;
    dialogs.yesNoCancelAnswers = {YesNoCancel::Yes};
    dialogs.yesNoAnswers = {true}; // read the file again
    LogbookViewing viewing(dialogs, testFiles());
    QVERIFY(viewing.showLogbook(dir_.path(), u"Лист1"_s));
    WorksheetView* view = viewing.viewer()->sheetView();
    view->setActiveCell({8, 20});
    view->startEditing(u"4"_s);
    QVERIFY(view->commitEditing());

    const auto recorded = test::runCli(
        {u"record"_s, u"txtDate=10.01.05"_s, u"cboTyp=Л-39"_s, u"txtTpolChas=1"_s, u"txtTpolMin=00"_s,
         u"txtHpol=5000"_s, u"txtBal=8"_s, u"txtHn=400"_s, u"txtHv=3000"_s, u"optDSMU=1"_s, u"optForward=1"_s,
         u"optPrivate=1"_s, u"txtPol=7"_s, u"txtUpr=5"_s, u"txtVidKm=4"_s, u"txtVidSm=5"_s},
        dir_.path(), QDate(2005, 1, 31));
    QVERIFY2(recorded.status == 0, qPrintable(recorded.err));
    const QByteArray withFlight = fileBytes(path_);

    // The save is refused and says why; the question to read the file again follows.
    QVERIFY(!viewing.closeLogbook());
    QCOMPARE(fileBytes(path_), withFlight);
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.messages().first().icon, MessageIcon::Critical);
    QVERIFY(dialogs.messages().first().text.contains(u"изменён другой программой"_s));
    QCOMPARE(dialogs.records.last().kind, DialogRecord::Kind::Question);

    // Read again: the recorded flight is on screen, the edit is gone, closing asks nothing.
    QVERIFY(viewing.isOpen());
    QVERIFY(holdsLandings(viewing.viewer()->workbook(), 7));
    QVERIFY(!viewing.viewer()->saveDecision().isEdited());
    QVERIFY(viewing.closeLogbook());
    QCOMPARE(fileBytes(path_), withFlight);
}

void tst_Viewer::damagedFileIsReported() {
    QVERIFY(dir_.isValid());
    path_ = dir_.filePath(u"Skyledger.xls"_s);
    QFile file(path_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("PK\x03\x04 this is not an Excel 97 workbook", 40));
    file.close();
    ScriptedDialogs dialogs;
    LogbookViewing viewing(dialogs, testFiles());
    // A failed load must leave no half-open viewer behind and must be reported exactly once, with
    // a text.
    QVERIFY(!viewing.showLogbook(dir_.path(), u"Лист1"_s));
    QVERIFY(!viewing.isOpen());
    QCOMPARE(dialogs.messages().size(), 1);
    QCOMPARE(dialogs.messages().first().icon, MessageIcon::Critical);
    QVERIFY(!dialogs.messages().first().text.isEmpty());
}

void tst_Viewer::openInSpreadsheetProgram() {
    makeProgramDir();
    ScriptedDialogs dialogs;
    // Answers the question whether to save, which comes up because the cell below is edited before
    // the file is handed over.
    dialogs.yesNoCancelAnswers = {YesNoCancel::Yes};
    LogbookViewing viewing(dialogs, testFiles());
    QList<QUrl> opened;
    // Takes the place of the real opener: it notes the address and reports success, so no other
    // program starts during the test.
    viewing.setExternalOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    QSignalSpy closed(&viewing, &LogbookViewing::logbookClosed);
    QVERIFY(viewing.showLogbook(dir_.path(), u"Лист1"_s));
    WorksheetView* view = viewing.viewer()->sheetView();
    view->setActiveCell({8, 19});
    view->startEditing(u"3"_s);
    QVERIFY(view->commitEditing());
    // Triggers the action itself, found by its object name, so the test does not depend on where a
    // menu or toolbar shows it.
    viewing.viewer()->findChild<QAction*>(u"actOpenExternal"_s)->trigger();
    // The edit is saved first, so that the other program sees it, and our window goes away.
    QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(path_)});
    QCOMPARE(closed.count(), 1);
    // Loaded from the disk, since that is the copy the other program would read.
    QCOMPARE(displayText(*loadWorkbook(path_).value().sheet(u"Лист1"), 8, 19), u"3"_s);
}

void tst_Viewer::screenshot() {
    // Set SKYLEDGER_SCREENSHOT to a PNG path to look at the viewer with a logbook of a few flights.
    const QString target = qEnvironmentVariable("SKYLEDGER_SCREENSHOT");
    if (target.isEmpty()) QSKIP("SKYLEDGER_SCREENSHOT not set");
    makeProgramDir(40);
    ScriptedDialogs dialogs;
    LogbookViewing viewing(dialogs, testFiles());
    QVERIFY(viewing.showLogbook(dir_.path(), u"Лист1"_s));
    frmViewer* viewer = viewing.viewer();
    viewer->resize(1180, 640);
    viewer->showLastFlight(); // as it opens: the flight written last, those before it above
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QVERIFY(viewer->grab().save(target));
}

// Unlike the guiless variant, this creates the GUI application object without which no widget can
// be made.
QTEST_MAIN(tst_Viewer)
#include "tst_Viewer.moc"
