// How the shell's windows look. The checks run everywhere (offscreen in ctest). Under a real or
// virtual X display, with SKYLEDGER_SCREENSHOT_DIR set, the test also saves pictures of the
// windows there and of the real program starting up (splash, then main window): the pictures
// for the documentation are made this way, e.g.
//   SKYLEDGER_SCREENSHOT_DIR=shots QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24"
//   build/tests/tst_ShellLook
#include "base/SharedState.h"
#include "gui/HelpWindow.h"
#include "shell/CoverFrame.h"
#include "shell/WindowRegistry.h"
#include "shell/frmAbout.h"
#include "shell/frmGlavnaja.h"
#include "shell/frmSplash.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>

using namespace Qt::StringLiterals;
using namespace skyledger;

class tst_ShellLook : public QObject {
    Q_OBJECT

private:
    QString shotDir = qEnvironmentVariable("SKYLEDGER_SCREENSHOT_DIR");

    void save(const QPixmap& picture, const QString& name) {
        if (shotDir.isEmpty()) return;
        QDir().mkpath(shotDir);
        QVERIFY(picture.save(QDir(shotDir).filePath(name)));
    }
    static bool onRealDisplay() { return QGuiApplication::platformName() == u"xcb"_s; }
    static QPixmap screenArea(const QRect& area) {
        return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(),
                                                            area.height());
    }

private slots:
    // The cover reads as a cloth cover with gold lettering: dark background, light title.
    void coverColours() {
        SharedState state;
        WindowRegistry windows;
        frmGlavnaja w(state, windows, u"."_s);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QImage cover = w.findChild<QFrame*>(u"fraOblozhka"_s)->grab().toImage();
        const QColor cloth = cover.pixelColor(cover.width() / 2, cover.height() - 70);
        QVERIFY2(cloth.lightness() < 90, qPrintable(cloth.name()));
        QCOMPARE(w.findChild<QLabel*>(u"lblNazvanije"_s)->palette().color(QPalette::WindowText),
                 CoverFrame::goldColor());
        save(w.grab(), u"main-window-grab.png"_s);

        // While a new logbook is being made: the status line and the bar inside the border.
        w.progress().setStatus(
            u"Заводится новая аэротетрадь. Создаётся и форматируется Лист1  аэротетради. Ждите."_s);
        w.progress().setVisible(true);
        w.progress().setValue(25);
        QTest::qWait(50);
        const auto* status = w.findChild<QLabel*>(u"lblGlav"_s);
        QVERIFY(status->width() > 0 && status->height() >= status->fontMetrics().height());
        save(w.grab(), u"main-window-progress.png"_s);
        w.progress().setVisible(false);
        w.progress().setStatus({});

        if (onRealDisplay()) {
            // The menu opened over the cover, as the pilot sees it.
            auto* mode = w.findChild<QMenu*>(u"mnuMode"_s);
            w.menuBar()->setActiveAction(mode->menuAction());
            QTest::qWait(300);
            auto* show = w.findChild<QMenu*>(u"mnuShow"_s);
            mode->setActiveAction(show->menuAction());
            show->popup(mode->geometry().topRight() +
                        QPoint(0, mode->actionGeometry(show->menuAction()).y()));
            QTest::qWait(300);
            save(screenArea(w.frameGeometry().united(show->geometry())), u"main-window-menu.png"_s);
            show->hide();
            mode->hide();
        }
    }

    void splashPicture() {
        frmSplash splash;
        splash.showAndPaint();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        const auto* name = splash.findChild<QLabel*>(u"lblProductName"_s);
        QVERIFY(name->width() >= name->sizeHint().width()); // the title is not cut
        save(splash.grab(), u"splash.png"_s);
    }

    void aboutPicture() {
        frmAbout about;
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        const auto* description = about.findChild<QLabel*>(u"lblDescription"_s);
        QVERIFY(description->height() >= description->heightForWidth(description->width()));
        save(about.grab(), u"about.png"_s);
    }

    void helpPicture() {
        QWidget parent;
        HelpWindow* help = showHelpTopic(&parent, test::sourceDir() + u"/data"_s);
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        save(help->grab(), u"help.png"_s);
        help->browser()->setSource(QUrl(u"smu.html"_s));
        QCOMPARE(help->browser()->documentTitle(), u"Расчёт СМУ"_s);
        save(help->grab(), u"help-smu.png"_s);
    }

    // The real program under the display: the splash first, then the main window.
    void programStartUp() {
        if (shotDir.isEmpty() || !onRealDisplay())
            QSKIP("pictures of the program only under X with a folder");
        const QString program = test::programPath(u"skyledger"_s);
        QProcess process;
        process.start(program, {});
        QVERIFY(process.waitForStarted());
        QTest::qWait(900);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        save(screenArea(screen), u"startup-splash.png"_s);
        QTest::qWait(2500);
        save(screenArea(screen), u"startup-main.png"_s);
        process.terminate();
        if (!process.waitForFinished(3000)) process.kill();
    }
};

QTEST_MAIN(tst_ShellLook)
#include "tst_ShellLook.moc"
