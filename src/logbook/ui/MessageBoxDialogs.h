#pragma once

#include "host/UserDialogs.h"

class QWidget;

namespace skyledger {

// Answers the program's questions with message and input boxes over the active window.
class MessageBoxDialogs : public UserDialogs {
public:
    void tell(const QString& title, const QString& text, MessageIcon icon) override;
    bool askYesNo(const QString& title, const QString& text, MessageIcon icon) override;
    QString askText(const QString& title, const QString& prompt, const QString& defaultText) override;
    YesNoCancel askYesNoCancel(const QString& title, const QString& text, MessageIcon icon) override;
};

} // namespace skyledger
