#pragma once

#include "base/Progress.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

namespace skyledger {

// Drives a form's progress bar and status label for a long operation of the core. The operation
// runs on the user-interface thread, so what is shown is painted at once rather than queued. A
// status is painted when it changes, the bar when a new range starts and then at most every 40 ms
// (and at the end of the range): a run over 8,000 flights reports 16,000 steps, and a repaint of
// each took seconds, where 25 a second move as smoothly to the eye.
class WidgetProgress : public Progress {
public:
    WidgetProgress(QProgressBar* bar, QLabel* status) : bar_(bar), status_(status) {}

    void setStatus(const QString& text) override {
        if (!status_ || status_->text() == text) return;
        status_->setText(text);
        status_->repaint();
    }
    void setVisible(bool visible) override {
        if (bar_) bar_->setVisible(visible);
    }
    void setRange(int min, int max) override {
        if (bar_) bar_->setRange(min, max);
        shown_.invalidate();
    }
    void setValue(int value) override {
        if (!bar_) return;
        if (shown_.isValid() && shown_.elapsed() < kShownEveryMs && value != bar_->maximum()) return;
        shown_.start();
        // QProgressBar repaints at once by itself when the value moves the bar by a pixel.
        bar_->setValue(value);
    }

private:
    static constexpr qint64 kShownEveryMs = 40;
    QElapsedTimer shown_;
    QPointer<QProgressBar> bar_;
    QPointer<QLabel> status_;
};

} // namespace skyledger
