/*
 * Implements the dialog interface with modal Qt boxes, so each call returns only after the user
 * has answered. The parent is held as a guarded pointer: once that widget is destroyed, later
 * boxes open without a parent.
 */
#include "gui/QtUserDialogs.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::None:
        return QMessageBox::NoIcon;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void QtUserDialogs::tell(const QString& title, const QString& text, MessageIcon icon) {
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Ok, parent_);
    // Plain text keeps Qt from guessing the format and reading characters such as "<" in a message
    // as markup.
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Ok)->setText(u"OK"_s);
    box.exec();
}

// Enter answers yes by default, while Escape or closing the box counts as no, so true needs a
// deliberate choice.
bool QtUserDialogs::askYesNo(const QString& title, const QString& text, MessageIcon icon) {
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Yes | QMessageBox::No, parent_);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(u"Да"_s);
    box.button(QMessageBox::No)->setText(u"Нет"_s);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

YesNoCancel QtUserDialogs::askYesNoCancel(const QString& title, const QString& text, MessageIcon icon) {
    QMessageBox box(boxIcon(icon), title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    parent_);
    box.setTextFormat(Qt::PlainText);
    box.button(QMessageBox::Yes)->setText(u"Да"_s);
    box.button(QMessageBox::No)->setText(u"Нет"_s);
    box.button(QMessageBox::Cancel)->setText(u"Отмена"_s);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return YesNoCancel::Yes;
    case QMessageBox::No:
        return YesNoCancel::No;
    // Whatever is not an explicit yes or no counts as cancel.
    default:
        return YesNoCancel::Cancel;
    }
}

// Cancelling returns an empty string, and so does OK on an emptied field, so a caller testing
// isEmpty() cannot tell the two apart. Accepted text is returned as typed, without trimming.
QString QtUserDialogs::askText(const QString& title, const QString& prompt, const QString& defaultText) {
    QInputDialog box(parent_);
    box.setWindowTitle(title);
    box.setLabelText(prompt);
    box.setTextValue(defaultText);
    box.setOkButtonText(u"OK"_s);
    box.setCancelButtonText(u"Отмена"_s);
    return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}

} // namespace skyledger
