#include "host/AppInfo.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(skyledger::applicationTitle());
    window.show();
    return app.exec();
}
