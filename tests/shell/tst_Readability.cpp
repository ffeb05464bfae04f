// Every window is laid out from its fonts: at a small and a large application font no label,
// button, option or frame title is narrower than its text, and the summaries' date boxes show a
// whole date.
#include "base/MainWindowControl.h"
#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "entry/ui/FrmSmu.h"
#include "reference/MemoryReferenceTables.h"
#include "shell/WindowRegistry.h"
#include "shell/frmAbout.h"
#include "shell/frmGlavnaja.h"
#include "shell/frmSplash.h"
#include "summaries/ui/frmResume.h"
#include "support/GeneratedLogbook.h"
#include "viewer/frmExcel.h"
#include "viewer/frmViewer.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyleOptionFrame>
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
    }

private slots:
    void initTestCase() { originalFont = QApplication::font(); }
    void cleanup() { QApplication::setFont(originalFont); }

    void textsFit_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<qreal>("points");
        for (const auto& name : {u"frmGlavnaja"_s, u"frmSMU"_s, u"frmResume"_s, u"frmViewer"_s, u"frmExcel"_s,
                                 u"frmAbout"_s, u"frmSplash"_s})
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
        }
        QVERIFY(shown);
        check(shown.get());
    }
};

QTEST_MAIN(tst_Readability)
#include "tst_Readability.moc"
