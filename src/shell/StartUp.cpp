#include "shell/StartUp.h"

#include "base/AppInfo.h"
#include "base/SharedState.h"
#include "gui/ProductArt.h"
#include "gui/RussianLanguage.h"
#include "shell/SingleInstance.h"
#include "shell/WindowRegistry.h"
#include "shell/frmGlavnaja.h"
#include "shell/frmSplash.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QScreen>
#include <QTimer>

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
    // Qt's file dialog shows dates in the system's locale, read when Qt starts: Russian as well,
    // unless the user fixed every category (LC_ALL).
    if (qEnvironmentVariableIsEmpty("LC_ALL")) qputenv("LC_TIME", "ru_RU.UTF-8");
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Skyledger"_s);
    QApplication::setApplicationDisplayName(applicationTitle());
    QApplication::setApplicationVersion(versionText());
    QApplication::setWindowIcon(applicationIcon());

    SingleInstance instance;
    if (!instance.tryAcquire()) return 0;

    useRussianLanguage();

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
