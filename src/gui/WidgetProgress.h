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
    WidgetProgress(QProgressBar* bar, QLabel* status) : m_bar(bar), m_status(status) {}

    void setStatus(const QString& text) override {
        if (!m_status) return;
        m_status->setText(text);
        m_status->repaint();
    }
    void setVisible(bool visible) override {
        if (m_bar) m_bar->setVisible(visible);
    }
    void setRange(int min, int max) override {
        if (m_bar) m_bar->setRange(min, max);
    }
    void setValue(int value) override {
        if (!m_bar) return;
        m_bar->setValue(value);
        m_bar->repaint();
    }

private:
    QPointer<QProgressBar> m_bar;
    QPointer<QLabel> m_status;
};

} // namespace skyledger
