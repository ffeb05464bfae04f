#pragma once

#include "base/UserDialogs.h"

#include <QPointer>
#include <QWidget>

namespace skyledger {

// The program's message and input boxes: modal, with a Russian text, a title of their own,
// OK, or Да and Нет for questions. Every form answers the core's questions through this.
class QtUserDialogs : public UserDialogs {
public:
    // The boxes are centred on `parent` (may be hidden or null).
    explicit QtUserDialogs(QWidget* parent = nullptr) : parent_(parent) {}

    void tell(const QString& title, const QString& text, MessageIcon icon) override;
    bool askYesNo(const QString& title, const QString& text, MessageIcon icon) override;
    QString askText(const QString& title, const QString& prompt, const QString& defaultText) override;
    // Да, Нет and Отмена; Escape and the close box cancel.
    YesNoCancel askYesNoCancel(const QString& title, const QString& text, MessageIcon icon) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace skyledger
