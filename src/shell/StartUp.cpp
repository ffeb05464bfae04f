#include "shell/StartUp.h"

#include "base/AppInfo.h"
#include "base/SharedState.h"
#include "gui/ProductArt.h"
#include "shell/SingleInstance.h"
#include "shell/WindowRegistry.h"
#include "shell/frmGlavnaja.h"
#include "shell/frmSplash.h"

#include <QApplication>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

// The splash stays up for the pause and keeps painting, but takes no input: a click cannot reach a
// window that is not ready yet.
void holdSplash(std::chrono::milliseconds pause) {
    QEventLoop loop;
    QTimer::singleShot(pause, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

int Main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Skyledger"_s);
    QApplication::setApplicationDisplayName(applicationTitle());
    QApplication::setApplicationVersion(versionText());
    QApplication::setWindowIcon(applicationIcon());

    SingleInstance instance;
    if (!instance.tryAcquire()) return 0;

    // Standard buttons and dialogs of Qt in Russian, like every text of the program.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Russian), u"qtbase"_s, u"_"_s,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    // Windows are unloaded by the quit sequence, never by the last one closing: the main window
    // is only hidden while another form is up.
    QApplication::setQuitOnLastWindowClosed(false);

    SharedState state;
    WindowRegistry windows;

    QPointer<frmSplash> splash = new frmSplash;
    windows.add(splash);
    splash->showAndPaint();

    QPointer<frmGlavnaja> main = new frmGlavnaja(state, windows, QApplication::applicationDirPath());
    holdSplash(kSplashPause);
    if (splash) WindowRegistry::unload(splash);
    if (const QScreen* screen = QApplication::primaryScreen())
        main->move(screen->availableGeometry().center() - main->rect().center());
    main->show();

    const int status = QApplication::exec();
    delete main.data();
    return status;
}

} // namespace skyledger
