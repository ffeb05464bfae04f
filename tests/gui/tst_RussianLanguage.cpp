// Qt's own texts in Russian: the standard buttons, the file dialog, dates and numbers. With
// SKYLEDGER_SCREENSHOT_DIR set, saves a picture of the file dialog there.
#include "gui/RussianLanguage.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace Qt::StringLiterals;
using namespace skyledger;

class tst_RussianLanguage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(useRussianLanguage(), "qtbase_ru.qm is missing (qt6-translations-l10n)"); }

    void standardButtons() {
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                             QDialogButtonBox::No);
        auto caption = [&](QDialogButtonBox::StandardButton b) { return box.button(b)->text().remove(u'&'); };
        QCOMPARE(caption(QDialogButtonBox::Cancel), u"Отмена"_s);
        QCOMPARE(caption(QDialogButtonBox::Yes), u"Да"_s);
        QCOMPARE(caption(QDialogButtonBox::No), u"Нет"_s);
    }

    void datesAndNumbers() {
        QCOMPARE(QLocale().toString(QDate(2026, 12, 16), u"d MMMM"_s), u"16 декабря"_s);
        QCOMPARE(QLocale().toString(1.5, 'f', 1), u"1,5"_s);
    }

    void fileDialog() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(u"Итоги"_s));
        QFileDialog dialog(nullptr, u"Сохранить итоги в PDF"_s, dir.path(), u"Документ PDF (*.pdf)"_s);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setViewMode(QFileDialog::Detail);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* model = dialog.findChild<QFileSystemModel*>();
        QVERIFY(model);
        QTRY_VERIFY(model->rowCount(model->index(dir.path())) == 1);
        const QModelIndex folder = model->index(dir.filePath(u"Итоги"_s));
#ifdef Q_OS_WIN
        // Windows names a file's type itself, in the system's language, as Explorer does.
        QVERIFY(!model->data(folder.siblingAtColumn(2)).toString().isEmpty());
#else
        QCOMPARE(model->data(folder.siblingAtColumn(2)).toString(), u"Папка"_s);
#endif
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), u"Имя"_s);
        // The dates of the list follow the system's locale, which the program sets before Qt starts
        // (LC_TIME); the test runs under LC_ALL=C and cannot check them.
        const QString shots = qEnvironmentVariable("SKYLEDGER_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QTest::qWait(300);
            QVERIFY(dialog.grab().save(QDir(shots).filePath(u"file-dialog.png"_s)));
        }
    }
};

QTEST_MAIN(tst_RussianLanguage)
#include "tst_RussianLanguage.moc"
