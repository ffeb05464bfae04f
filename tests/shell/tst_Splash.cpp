/*
 * These tests hold the splash form to its labels, fonts and rules for closing. Form and behaviour
 * are checked through child widgets found by object name, so renaming one breaks a test. Closing
 * means that the form deletes itself: the event tests create it on the heap, keep a QPointer to
 * it, send one key or click, flush the pending deletions and look whether the pointer went null. A
 * test whose splash survives deletes it itself.
 */
#include "shell/frmSplash.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;
using skyledger::frmSplash;

class tst_Splash : public QObject {
    Q_OBJECT

private:
    // The deletion is expected as a deferred one, which waits for the event loop. The tests never
    // return to the loop between input and check, so the pending deletions are delivered here by
    // hand, and QPointer turns null once the object is destroyed.
    static bool unloaded(QPointer<frmSplash>& splash) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return splash.isNull();
    }
    // The form lives on the heap because it may delete itself, which would be fatal for one on the
    // stack. The caller owns whatever is left of it.
    static QPointer<frmSplash> shown() {
        QPointer<frmSplash> splash = new frmSplash;
        splash->showAndPaint();
        return splash;
    }

private slots:
    void labelsAndFonts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text"); // empty: a text of our own, only checked to be there
        QTest::addColumn<qreal>("points");
        QTest::addColumn<bool>("bold");
        QTest::newRow("lblCompanyProduct") << u"lblCompanyProduct"_s << QString() << 18.0 << true;
        QTest::newRow("lblProductName") << u"lblProductName"_s << u"Аэротетрадь"_s << 32.25 << true;
#ifdef Q_OS_WIN
        QTest::newRow("lblPlatform") << u"lblPlatform"_s << u"Windows, Qt 6"_s << 15.75 << true;
#else
        QTest::newRow("lblPlatform") << u"lblPlatform"_s << u"Linux, Qt 6"_s << 15.75 << true;
#endif
        QTest::newRow("lblVersion") << u"lblVersion"_s << u"Version 1.1.35"_s << 12.0 << true;
        QTest::newRow("lblCopyright") << u"lblCopyright"_s << QString() << 8.25 << false;
        QTest::newRow("lblCompany") << u"lblCompany"_s << QString() << 8.25 << false;
        QTest::newRow("lblWarning") << u"lblWarning"_s << QString() << 8.25 << false;
    }

    void labelsAndFonts() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(qreal, points);
        QFETCH(bool, bold);
        frmSplash splash;
        auto* frame = splash.findChild<QFrame*>(u"Frame1"_s);
        QVERIFY(frame);
        auto* label = frame->findChild<QLabel*>(name);
        QVERIFY2(label, qPrintable(name));
        if (text.isEmpty())
            QVERIFY(!label->text().trimmed().isEmpty());
        else
            QCOMPARE(label->text(), text);
        // QFont::family() gives the family asked for, not the one substituted, so this holds on
        // machines without Arial too.
        QCOMPARE(label->font().family(), u"Arial"_s);
        QCOMPARE(label->font().pointSizeF(), points);
        QCOMPARE(label->font().bold(), bold);
        QVERIFY(frame->findChild<QLabel*>(u"imgLogo"_s));
    }

    void rightAlignedLines() {
        frmSplash splash;
        // Alignment is a set of flags, so one bit is tested and the vertical alignment stays free.
        for (const auto& name : {u"lblPlatform"_s, u"lblVersion"_s})
            QVERIFY(splash.findChild<QLabel*>(name)->alignment() & Qt::AlignRight);
        QVERIFY(splash.findChild<QLabel*>(u"lblWarning"_s)->text().contains(u"@"_s)); // a contact address
    }

    void keyThatProducesACharacterUnloads_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("unloads");
        QTest::newRow("letter") << int(Qt::Key_A) << u"a"_s << true;
        QTest::newRow("digit") << int(Qt::Key_5) << u"5"_s << true;
        QTest::newRow("Enter") << int(Qt::Key_Return) << u"\r"_s << true;
        // What separates the rows is the text and not the key: Enter and Escape carry a control
        // character and so unload, while Shift, arrows and F5 carry none.
        QTest::newRow("Escape") << int(Qt::Key_Escape) << u"\x1b"_s << true;
        QTest::newRow("Shift alone") << int(Qt::Key_Shift) << QString() << false;
        QTest::newRow("arrow") << int(Qt::Key_Left) << QString() << false;
        QTest::newRow("F5") << int(Qt::Key_F5) << QString() << false;
    }

    void keyThatProducesACharacterUnloads() {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(bool, unloads);
        QPointer<frmSplash> splash = shown();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        // The event goes straight to the form and is handled before sendEvent returns, so neither
        // focus nor an active window is needed.
        QApplication::sendEvent(splash, &press);
        QCOMPARE(unloaded(splash), unloads);
        // If the form has already gone, data() is null and the delete does nothing, so one line
        // serves both kinds of row.
        delete splash.data();
    }

    void clickOnTheFrameUnloads() {
        QPointer<frmSplash> splash = shown();
        auto* frame = splash->findChild<QFrame*>(u"Frame1"_s);
        QTest::mouseClick(frame, Qt::LeftButton, {}, QPoint(4, frame->height() / 2));
        QVERIFY(unloaded(splash));
    }

    void clickOnALabelDoesNot_data() {
        QTest::addColumn<QString>("name");
        for (const auto& name : {u"lblProductName"_s, u"lblVersion"_s, u"lblWarning"_s, u"imgLogo"_s})
            QTest::newRow(qPrintable(name)) << name;
    }

    void clickOnALabelDoesNot() {
        QFETCH(QString, name);
        QPointer<frmSplash> splash = shown();
        auto* label = splash->findChild<QLabel*>(name);
        // With no position given the click falls on the label's centre. Qt hands a mouse event
        // that a child ignores on to its parent, so a label's click must not pass for a click on
        // the frame.
        QTest::mouseClick(label, Qt::LeftButton);
        QVERIFY(!unloaded(splash));
        // Not deleted is not enough: a form that had merely hidden itself would pass the line
        // above.
        QVERIFY(splash->isVisible());
        delete splash.data();
    }

    void rightClickOnTheFrameDoesNot() {
        QPointer<frmSplash> splash = shown();
        auto* frame = splash->findChild<QFrame*>(u"Frame1"_s);
        QTest::mouseClick(frame, Qt::RightButton, {}, QPoint(4, frame->height() / 2));
        QVERIFY(!unloaded(splash));
        delete splash.data();
    }
};

QTEST_MAIN(tst_Splash)
#include "tst_Splash.moc"
