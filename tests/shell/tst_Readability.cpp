// Every window is laid out from its fonts: at a small and a large application font no label,
// button, option or frame title is narrower than its text, the summaries' date boxes show a whole
// date, and the window opens within the screen's free area at a size its layout fits in, so that
// every control (the viewer's sheet tabs, the buttons at a window's foot) is on screen.
#include "base/MainWindowControl.h"
#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "entry/ui/FrmSmu.h"
#include "gui/HelpWindow.h"
#include "logbook/ui/BackupsDialog.h"
#include "reference/MemoryReferenceTables.h"
#include "shell/WindowRegistry.h"
#include "shell/frmAbout.h"
#include "shell/frmGlavnaja.h"
#include "shell/frmSplash.h"
#include "summaries/MonthlyHours.h"
#include "summaries/ui/HoursChartWindow.h"
#include "summaries/ui/LogbookReviewWindows.h"
#include "summaries/ui/frmResume.h"
#include "summaries/ui/frmSquadron.h"
#include "support/GeneratedLogbook.h"
#include "support/TestPaths.h"
#include "viewer/frmExcel.h"
#include "viewer/frmViewer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

// What does not fit in one window, one line per control.
QStringList cutTexts(QWidget* window) {
    QStringList cut;
    auto report = [&](QWidget* w, const QString& text, int width, int needed) {
        cut << u"%1 «%2»: %3 px wide, its text needs %4"_s.arg(w->objectName(), text).arg(width).arg(needed);
    };
    const auto widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(window)) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || label->wordWrap()) continue;
            if (label->width() < label->sizeHint().width())
                report(label, label->text(), label->width(), label->sizeHint().width());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().isEmpty()) continue;
            if (button->width() < button->sizeHint().width())
                report(button, button->text(), button->width(), button->sizeHint().width());
        } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
            const int needed = box->fontMetrics().horizontalAdvance(box->title());
            if (box->width() < needed) report(box, box->title(), box->width(), needed);
        }
        if (w->height() < std::min(w->sizeHint().height(), w->fontMetrics().height()) &&
            (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)))
            cut << u"%1: %2 px high, its font needs %3"_s.arg(w->objectName())
                       .arg(w->height())
                       .arg(w->fontMetrics().height());
    }
    return cut;
}

// The room a text box gives its text, measured by the style rather than by our own sizing.
int textRoom(QLineEdit* edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    // initFrom() fills in the rectangle, state and font metrics but not the frame width, which the
    // style needs to find the contents rectangle.
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    return contents.width() - margins.left() - margins.right() - 2 * 2; // QLineEdit's inner margin
}

} // namespace

class tst_Readability : public QObject {
    Q_OBJECT

    QFont originalFont;

    void settle(QWidget* window) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCoreApplication::processEvents();
    }
    void check(QWidget* window) {
        settle(window);
        const QStringList cut = cutTexts(window);
        QVERIFY2(cut.isEmpty(), qPrintable(window->objectName() + u": "_s + cut.join(u"; "_s)));
        const QRect free = window->screen()->availableGeometry();
        const QRect frame = window->frameGeometry();
        QVERIFY2(free.contains(frame),
                 qPrintable(u"%1 at %2,%3 %4×%5, the screen's free area %6×%7"_s.arg(window->objectName())
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(free.width())
                                .arg(free.height())));
        const QSize least = window->minimumSizeHint();
        QVERIFY2(window->width() >= least.width() && window->height() >= least.height(),
                 qPrintable(u"%1 is %2×%3, its controls need %4×%5"_s.arg(window->objectName())
                                .arg(window->width())
                                .arg(window->height())
                                .arg(least.width())
                                .arg(least.height())));
        // With SKYLEDGER_SCREENSHOT_DIR set (under a virtual display), a picture of each window at each
        // font size goes there to be looked at.
        if (const QString shots = qEnvironmentVariable("SKYLEDGER_SCREENSHOT_DIR"); !shots.isEmpty())
            window->grab().save(QDir(shots).filePath(
                QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') + u".png"_s));
        // Every button and tab lies inside the window.
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(window) || !(qobject_cast<QAbstractButton*>(w) || qobject_cast<QTabBar*>(w)))
                continue;
            const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
            QVERIFY2(window->rect().contains(at),
                     qPrintable(window->objectName() + u": "_s + w->objectName()));
        }
    }

private slots:
    void initTestCase() { originalFont = QApplication::font(); }
    // Runs after each data row, also a failed one, so the font of one row does not reach the next.
    void cleanup() { QApplication::setFont(originalFont); }

    void textsFit_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<qreal>("points");
        for (const auto& name : {u"frmGlavnaja"_s, u"frmSMU"_s, u"frmResume"_s, u"frmViewer"_s, u"frmExcel"_s,
                                 u"frmAbout"_s, u"frmSplash"_s, u"frmSquadron"_s, u"frmChart"_s,
                                 u"frmBackups"_s, u"frmCheck"_s, u"frmCurrency"_s, u"HelpWindow"_s})
            for (qreal points : {9.0, 15.0})
                QTest::newRow(qPrintable(u"%1 %2 pt"_s.arg(name).arg(points))) << name << points;
    }

    void textsFit() {
        QFETCH(QString, window);
        QFETCH(qreal, points);
        QFont font = originalFont;
        font.setPointSizeF(points);
        QApplication::setFont(font);

        SharedState state;
        WindowRegistry windows;
        ScriptedDialogs dialogs;
        MemoryReferenceTables tables;
        RecordingMainWindow mainWindow;
        std::unique_ptr<QWidget> shown;
        if (window == u"frmGlavnaja") {
            shown = std::make_unique<frmGlavnaja>(state, windows, u"."_s);
        } else if (window == u"frmSMU") {
            auto form = std::make_unique<FrmSmu>(state, dialogs, tables);
            EntryForm filled = form->entryForm();
            // The longest texts the form shows: results on screen and the seat captions of Су-24.
            for (auto* result : {&filled.txtZakKab, &filled.txtObl, &filled.txtSMU, &filled.txtUMP})
                *result = ResultField{u"10.00"_s, true};
            filled.lblOgidVisible = true;
            form->setEntryForm(filled);
            shown = std::move(form);
        } else if (window == u"frmResume") {
            auto form = std::make_unique<frmResume>(state, u"."_s, mainWindow);
            form->setAttribute(Qt::WA_DeleteOnClose, false);
            settle(form.get());
            QTest::mouseClick(form->findChild<QRadioButton*>(u"optPeriod"_s), Qt::LeftButton);
            form->setStatusLine(u"Жду Ваших указаний, сэр!"_s);
            for (auto* date :
                 {form->findChild<QLineEdit*>(u"txtC"_s), form->findChild<QLineEdit*>(u"txtPo"_s)}) {
                date->setText(u"01.11.2026"_s);
                QVERIFY2(textRoom(date) >= date->fontMetrics().horizontalAdvance(date->text()),
                         qPrintable(date->objectName()));
            }
            shown = std::move(form);
        } else if (window == u"frmViewer") {
            shown = std::make_unique<frmViewer>(test::generatedLogbook(3), u"Skyledger.xls"_s);
        } else if (window == u"frmExcel") {
            shown = std::make_unique<frmExcel>();
        } else if (window == u"frmAbout") {
            auto about = std::make_unique<frmAbout>(nullptr, &dialogs);
            about->setAttribute(Qt::WA_DeleteOnClose, false);
            shown = std::move(about);
        } else if (window == u"frmSplash") {
            auto splash = std::make_unique<frmSplash>();
            splash->setAttribute(Qt::WA_DeleteOnClose, false);
            shown = std::move(splash);
        } else if (window == u"frmSquadron") {
            shown = std::make_unique<frmSquadron>(dialogs);
        } else if (window == u"frmChart") {
            auto chart = std::make_unique<HoursChartWindow>(
                [](int year) { return yearHours(*test::generatedLogbook(3).sheet(u"Лист1"_s), year); }, 2004);
            chart->reload();
            shown = std::move(chart);
        } else if (window == u"frmBackups") {
            shown = std::make_unique<BackupsDialog>(u"Skyledger.xls"_s, dialogs);
        } else if (window == u"frmCheck") {
            shown = std::make_unique<LogbookCheckWindow>();
        } else if (window == u"frmCurrency") {
            shown = std::make_unique<CurrencyWindow>();
        } else if (window == u"HelpWindow") {
            auto help = std::make_unique<HelpWindow>(test::sourceDir() + u"/data/Help"_s);
            help->setAttribute(Qt::WA_DeleteOnClose, false);
            QVERIFY(help->showTopic(kHelpCheckTopic));
            shown = std::move(help);
        }
        QVERIFY(shown);
        check(shown.get());
    }
};

// On the offscreen platform the screen is the one a large font made too small: 1600 × 1000 pixels
// at 144 dpi, which the program sees as 1067 × 667 at 96 dpi (the platform's own 800 × 800 stands
// for no real screen). Elsewhere the tests take the screen they find.
int main(int argc, char** argv) {
    // The platform's options are split at colons, so the file is named relative to the working
    // folder: a Windows path would be cut at its drive.
    QTemporaryDir configDir(QDir::current().filePath(u"readability-XXXXXX"_s));
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && configDir.isValid()) {
        QFile config(configDir.filePath(u"screen.json"_s));
        if (config.open(QIODevice::WriteOnly)) {
            config.write(R"({"windowFrameMargins": true, "screens": [{"name": "laptop", "x": 0, "y": 0,
                "width": 1067, "height": 667, "logicalDpi": 96}]})");
            config.close();
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" +
                                           QDir::current().relativeFilePath(config.fileName()).toLocal8Bit());
        }
    }
    QApplication app(argc, argv);
    tst_Readability test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Readability.moc"
