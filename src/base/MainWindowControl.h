#pragma once

#include <QStringList>

namespace skyledger {

// The main window as the logbook commands show and hide it; the GUI passes its main window.
class MainWindowControl {
public:
    virtual ~MainWindowControl() = default;
    virtual void showMainWindow() = 0;
    virtual void hideMainWindow() = 0;
};

// Records the calls ("show", "hide") instead of showing a window, for the CLI and the tests.
class RecordingMainWindow : public MainWindowControl {
public:
    QStringList calls;
    bool visible = false;

    void showMainWindow() override {
        calls.append(QStringLiteral("show"));
        visible = true;
    }
    void hideMainWindow() override {
        calls.append(QStringLiteral("hide"));
        visible = false;
    }
};

} // namespace skyledger
