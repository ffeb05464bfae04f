#include "shell/WindowRegistry.h"

#include <QPointer>
#include <QWidget>

namespace skyledger {

void WindowRegistry::add(QWidget* window) {
    if (!window || windows_.contains(window)) return;
    windows_.append(window);
    // Compared as a QObject only: by the time destroyed() fires the widget part is gone.
    connect(window, &QObject::destroyed, this,
            [this](QObject* gone) { windows_.removeIf([gone](QWidget* w) { return w == gone; }); });
}

QList<QWidget*> WindowRegistry::windows() const {
    return windows_;
}

bool WindowRegistry::contains(const QWidget* window) const {
    return windows_.contains(window);
}

void WindowRegistry::unload(QWidget* window) {
    QPointer<QWidget> guard(window);
    if (guard) guard->close();
    delete guard.data();
}

void WindowRegistry::unloadAllExcept(const QWidget* keep) {
    // A window's own unload handling may load or unload others, so the list is read afresh each time.
    for (;;) {
        QWidget* next = nullptr;
        for (QWidget* w : std::as_const(windows_))
            if (w != keep) {
                next = w;
                break;
            }
        if (!next) return;
        emit unloading(next);
        unload(next);
    }
}

} // namespace skyledger
