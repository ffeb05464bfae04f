#pragma once

#include "base/Progress.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace skyledger {

// Drives a form's progress bar and status label for a long operation of the core. The operation
// runs on the user-interface thread, so each change is painted at once rather than queued.
class WidgetProgress : public Progress {
public:
    WidgetProgress(QProgressBar* bar, QLabel* status) : bar_(bar), status_(status) {}

    void setStatus(const QString& text) override {
        if (!status_) return;
        status_->setText(text);
        status_->repaint();
    }
    void setVisible(bool visible) override {
        if (bar_) bar_->setVisible(visible);
    }
    void setRange(int min, int max) override {
        if (bar_) bar_->setRange(min, max);
    }
    void setValue(int value) override {
        if (!bar_) return;
        bar_->setValue(value);
        bar_->repaint();
    }

private:
    QPointer<QProgressBar> bar_;
    QPointer<QLabel> status_;
};

} // namespace skyledger
