#pragma once

#include <QList>
#include <QString>

namespace skyledger {

// A progress bar with its status line, as the long operations drive them.
class Progress {
public:
    virtual ~Progress() = default;
    virtual void setStatus(const QString& text) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setRange(int min, int max) = 0;
    virtual void setValue(int value) = 0;
};

// Records every change, for the CLI and the tests; also a do-nothing progress when unread.
class RecordingProgress : public Progress {
public:
    QList<QString> statuses;
    QList<int> values;
    bool visible = false;
    int min = 0, max = 100;

    void setStatus(const QString& text) override { statuses.append(text); }
    void setVisible(bool v) override { visible = v; }
    void setRange(int lo, int hi) override { min = lo, max = hi; }
    void setValue(int value) override { values.append(value); }
};

// Progress nobody watches (many logbooks read at once, a print made in the background).
class SilentProgress : public Progress {
public:
    void setStatus(const QString&) override {}
    void setVisible(bool) override {}
    void setRange(int, int) override {}
    void setValue(int) override {}
};

} // namespace skyledger
