#pragma once

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <functional>

// Handles the next modal box a test triggers: once it is up, `act` sees it and answers it.
// Tests call arm() before the action that opens the box; `seen` tells whether one came.
class ModalCatcher {
public:
    bool seen = false;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;

    ModalCatcher() = default;
    // A copy carries what was seen, not the polls still running.
    ModalCatcher(const ModalCatcher& other)
        : seen(other.seen), title(other.title), text(other.text), icon(other.icon) {}
    ModalCatcher& operator=(const ModalCatcher&) = delete;

    void arm(const std::function<void(QWidget*)>& act = {}) {
        seen = false;
        QTimer::singleShot(0, &context_, [this, act] { poll(act, 200); });
    }

private:
    // The polls end with the catcher: one armed in a test that saw no window must not take the next
    // test's window.
    QObject context_;

    void poll(const std::function<void(QWidget*)>& act, int triesLeft) {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) {
            if (triesLeft > 0)
                QTimer::singleShot(10, &context_, [this, act, triesLeft] { poll(act, triesLeft - 1); });
            return;
        }
        seen = true;
        title = box->windowTitle();
        if (auto* mb = qobject_cast<QMessageBox*>(box)) {
            text = mb->text();
            icon = mb->icon();
        }
        if (act)
            act(box);
        else if (auto* dialog = qobject_cast<QDialog*>(box))
            dialog->accept();
    }
};
