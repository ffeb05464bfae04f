/*
 * Drives the real modal dialogs without a user. Each test arms a ModalCatcher with a callback,
 * then makes the call that opens the dialog; the callback reads the dialog and closes it, which
 * lets the call return. Arming must come first, because the call does not come back while its
 * dialog is open. What the callback collected and what the catcher noted are compared afterwards.
 */
#include "gui/QtUserDialogs.h"
#include "support/ModalCatcher.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

class tst_QtUserDialogs : public QObject {
    Q_OBJECT

private slots:
    void tellShowsTitleTextAndIcon_data() {
        // Icons travel through the table as plain ints and are cast back to MessageIcon at the
        // call.
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("boxIcon");
        QTest::newRow("none") << int(MessageIcon::None) << int(QMessageBox::NoIcon);
        QTest::newRow("information") << int(MessageIcon::Information) << int(QMessageBox::Information);
        QTest::newRow("question") << int(MessageIcon::Question) << int(QMessageBox::Question);
        // QMessageBox has no exclamation icon; Warning is its counterpart.
        QTest::newRow("exclamation") << int(MessageIcon::Exclamation) << int(QMessageBox::Warning);
        QTest::newRow("critical") << int(MessageIcon::Critical) << int(QMessageBox::Critical);
    }

    void tellShowsTitleTextAndIcon() {
        QFETCH(int, icon);
        QFETCH(int, boxIcon);
        QtUserDialogs dialogs;
        ModalCatcher catcher;
        QStringList buttons;
        catcher.arm([&buttons](QWidget* box) {
            auto* mb = qobject_cast<QMessageBox*>(box);
            for (QAbstractButton* b : mb->buttons())
                buttons << b->text();
            mb->accept();
        });
        // The markup in the text must come back character for character.
        dialogs.tell(u"Высота"_s, u"На такой высоте можно только ползать. <b>x</b>"_s, MessageIcon(icon));
        QVERIFY(catcher.seen);
        QCOMPARE(catcher.title, u"Высота"_s);
        QCOMPARE(catcher.text, u"На такой высоте можно только ползать. <b>x</b>"_s);
        QCOMPARE(int(catcher.icon), boxIcon);
        QCOMPARE(buttons, QStringList{u"OK"_s});
    }

    void askYesNo_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Да") << true;
        QTest::newRow("Нет") << false;
    }

    void askYesNo() {
        QFETCH(bool, yes);
        QtUserDialogs dialogs;
        ModalCatcher catcher;
        QStringList buttons;
        catcher.arm([&buttons, yes](QWidget* box) {
            auto* mb = qobject_cast<QMessageBox*>(box);
            for (QAbstractButton* b : mb->buttons())
                buttons << b->text();
            // Clicks the actual button, since the answer depends on which one closed the box;
            // accept() would not say.
            mb->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        const bool answer = dialogs.askYesNo(u"Печать"_s, u"Отпечатать итог ?"_s, MessageIcon::Question);
        QCOMPARE(answer, yes);
        QCOMPARE(catcher.title, u"Печать"_s);
        QCOMPARE(int(catcher.icon), int(QMessageBox::Question));
        // Sorting makes the check independent of the order in which the box returns its buttons.
        // The expected captions are written in sorted order.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{u"Да"_s, u"Нет"_s}));
    }

    void askYesNoCancel_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("answer");
        QTest::newRow("Да") << int(QMessageBox::Yes) << int(YesNoCancel::Yes);
        QTest::newRow("Нет") << int(QMessageBox::No) << int(YesNoCancel::No);
        QTest::newRow("Отмена") << int(QMessageBox::Cancel) << int(YesNoCancel::Cancel);
    }

    void askYesNoCancel() {
        QFETCH(int, button);
        QtUserDialogs dialogs;
        ModalCatcher catcher;
        QStringList buttons;
        catcher.arm([&buttons, button](QWidget* box) {
            auto* mb = qobject_cast<QMessageBox*>(box);
            for (QAbstractButton* b : mb->buttons())
                buttons << b->text();
            mb->button(QMessageBox::StandardButton(button))->click();
        });
        const auto answer =
            dialogs.askYesNoCancel(u"Аэротетрадь"_s, u"Сохранить изменения?"_s, MessageIcon::Question);
        // Compares with the "answer" column of the current row, which therefore needs no QFETCH.
        QTEST(int(answer), "answer");
        QCOMPARE(catcher.title, u"Аэротетрадь"_s);
        buttons.sort();
        QCOMPARE(buttons, (QStringList{u"Да"_s, u"Нет"_s, u"Отмена"_s}));
    }

    void askText_data() {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("typed and OK") << true << u"24.09.04"_s << u"24.09.04"_s;
        // An empty "typed" means the input is left alone, so the proposed 01.01.05 must come back.
        QTest::newRow("default kept") << true << QString() << u"01.01.05"_s;
        // Text is entered before cancelling, to show that it is discarded rather than returned.
        QTest::newRow("Cancel") << false << u"24.09.04"_s << QString();
    }

    void askText() {
        QFETCH(bool, accept);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QtUserDialogs dialogs;
        ModalCatcher catcher;
        QString prompt;
        // Capturing by reference is fine here: the callback runs while askText is still waiting,
        // so the locals are alive.
        catcher.arm([&](QWidget* box) {
            auto* input = qobject_cast<QInputDialog*>(box);
            prompt = input->labelText();
            if (!typed.isEmpty()) input->setTextValue(typed);
            if (accept)
                input->accept();
            else
                input->reject();
        });
        const QString answer =
            dialogs.askText(u"Дата полётов"_s, u"Введите дату полётов по образцу 24.09.04"_s, u"01.01.05"_s);
        QVERIFY(catcher.seen);
        QCOMPARE(catcher.title, u"Дата полётов"_s);
        QCOMPARE(prompt, u"Введите дату полётов по образцу 24.09.04"_s);
        // A null and an empty QString compare equal, so the Cancel row accepts either.
        QCOMPARE(answer, expected);
    }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(tst_QtUserDialogs)
#include "tst_QtUserDialogs.moc"
