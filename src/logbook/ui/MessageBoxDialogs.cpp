/*
 * Answers the program's dialog requests with modal Qt boxes. The messages and questions go through
 * one helper, ask, which blocks until a button is pressed, and each method turns that button into
 * its own result; text input uses QInputDialog instead.
 */
#include "logbook/ui/MessageBoxDialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace skyledger {

namespace {

QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton ask(const QString& title, const QString& text, MessageIcon icon,
                                QMessageBox::StandardButtons buttons) {
    // The active window becomes the parent, so the box is modal over it; with no active window the
    // parent is null and the box stands alone.
    QMessageBox box(boxIcon(icon), title, text, buttons, QApplication::activeWindow());
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void MessageBoxDialogs::tell(const QString& title, const QString& text, MessageIcon icon) {
    ask(title, text, icon, QMessageBox::Ok);
}

bool MessageBoxDialogs::askYesNo(const QString& title, const QString& text, MessageIcon icon) {
    // Escape counts as No here, so only a pressed Yes gives true.
    return ask(title, text, icon, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString MessageBoxDialogs::askText(const QString& title, const QString& prompt, const QString& defaultText) {
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal,
                                               defaultText, &ok);
    // A cancelled prompt gives a null string, whatever had been typed.
    return ok ? text : QString();
}

YesNoCancel MessageBoxDialogs::askYesNoCancel(const QString& title, const QString& text, MessageIcon icon) {
    switch (ask(title, text, icon, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return YesNoCancel::Yes;
    case QMessageBox::No:
        return YesNoCancel::No;
    // Escape or closing the box also arrives as Cancel, so leaving without an answer is not taken
    // for No.
    default:
        return YesNoCancel::Cancel;
    }
}

} // namespace skyledger
