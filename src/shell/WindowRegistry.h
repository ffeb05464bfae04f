#pragma once

#include <QList>
#include <QObject>

class QWidget;

namespace skyledger {

// The program's list of loaded windows in load order. A form is added when it is created and
// drops out by itself when it is destroyed; the quit sequence unloads the windows in this order.
// Registered windows must be heap objects: unloading deletes them.
class WindowRegistry : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Appends a freshly loaded window (a second add of the same window is ignored).
    void add(QWidget* window);
    // The loaded windows, first loaded first.
    QList<QWidget*> windows() const;
    bool contains(const QWidget* window) const;

    // Unloads one window: its own close handling runs, then it is destroyed whatever that decided.
    static void unload(QWidget* window);
    // Unloads every loaded window except `keep`, in load order.
    void unloadAllExcept(const QWidget* keep);

signals:
    // Emitted just before a window is unloaded through this registry.
    void unloading(QWidget* window);

private:
    QList<QWidget*> windows_;
};

} // namespace skyledger
