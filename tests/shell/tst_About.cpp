/*
 * Checks the about box: its texts, its web link, that closing it deletes it, and how the system
 * information program is looked up. The lookup is tested through the real button and also through
 * startSystemInfo with a SysInfoSystem, whose three callbacks replace the registry, the file check
 * and the program start. Messages go to a ScriptedDialogs object, whose records the tests read
 * afterwards.
 */
#include "base/UserDialogs.h"
#include "gui/ActiveLinkLabel.h"
#include "shell/SysInfo.h"
#include "shell/frmAbout.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

class tst_About : public QObject {
    Q_OBJECT

private slots:
    void textsAndControls() {
        frmAbout about;
        QCOMPARE(about.windowTitle(), u"О программе Аэротетрадь"_s);
        QCOMPARE(about.findChild<QLabel*>(u"lblTitle"_s)->text(), u"Аэротетрадь"_s);
        QCOMPARE(about.findChild<QLabel*>(u"lblVersion"_s)->text(), u"Версия   1.1.35"_s);
        QCOMPARE(about.findChild<QLabel*>(u"lblDescription"_s)->text(),
                 u"Программа для ведения учёта налёта лётчиков. В данной версии возможна полнофункциональная "
                 u"работа приложения для самолёта Л-39 при условии заполнения базы данных."_s);
        QVERIFY(about.findChild<QLabel*>(u"lblDisclaimer"_s)->text().endsWith(u":"_s));
        QVERIFY(!about.findChild<QLabel*>(u"Image1"_s)->pixmap().isNull());
        QVERIFY(about.findChild<QFrame*>(u"Line1"_s) && about.findChild<QFrame*>(u"Line2"_s));

        auto* ok = about.findChild<QPushButton*>(u"cmdOK"_s);
        QCOMPARE(ok->text(), u"OK"_s);
        QVERIFY(ok->isDefault());
        auto* sysInfo = about.findChild<QPushButton*>(u"cmdSysInfo"_s);
        QCOMPARE(sysInfo->text(), u"&System Info..."_s);
        // Qt derives this shortcut from the ampersand in the caption, so changing the caption's
        // access key changes the shortcut too.
        QCOMPARE(sysInfo->shortcut(), QKeySequence(u"Alt+S"_s));
    }

    void webLink() {
        frmAbout about;
        auto* link = about.findChild<ActiveLinkLabel*>(u"ActiveLinkX1"_s);
        QVERIFY(link);
        QCOMPARE(link->text(), link->activeLink());
        QVERIFY(link->activeLink().startsWith(u"https://"_s));
        QCOMPARE(link->activeColor(), QColor(0, 0, 0));
        QCOMPARE(link->inactiveColor(), QColor(255, 0, 0));
        // An untouched label shows its inactive colour, red; black is the active one.
        QCOMPARE(link->currentColor(), QColor(255, 0, 0));
        QCOMPARE(link->font().family(), u"MS Sans Serif"_s);
        QCOMPARE(link->font().pointSizeF(), 8.25);
    }

    // OK unloads the box, and so does Escape: OK is the cancel button too.
    void okAndEscapeUnload_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("OK") << false;
        QTest::newRow("Escape") << true;
    }

    void okAndEscapeUnload() {
        QFETCH(bool, escape);
        // Closing must delete the box, so it lives on the heap, where a local variable would be
        // destroyed a second time. QPointer turns null on deletion, which is what the last check
        // reads.
        QPointer<frmAbout> about = new frmAbout;
        about->show();
        QVERIFY(QTest::qWaitForWindowExposed(about));
        if (escape)
            QTest::keyClick(about, Qt::Key_Escape);
        else
            QTest::mouseClick(about->findChild<QPushButton*>(u"cmdOK"_s), Qt::LeftButton);
        // deleteLater() only posts an event, and no event loop runs here to deliver it. Sending
        // the DeferredDelete events by hand carries the deletion out before the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(about.isNull());
    }

    // Uses the real lookup, not callbacks. On Windows the outcome depends on what is installed, so
    // nothing is checked there; elsewhere exactly one message must appear.
    void sysInfoButtonOnThisSystem() {
        ScriptedDialogs dialogs;
        frmAbout about(nullptr, &dialogs);
        QTest::mouseClick(about.findChild<QPushButton*>(u"cmdSysInfo"_s), Qt::LeftButton);
#ifndef Q_OS_WIN
        QCOMPARE(dialogs.records.size(), 1);
        QCOMPARE(dialogs.records[0].title, u"Аэротетрадь"_s);
        QCOMPARE(dialogs.records[0].text, u"System Information Is Unavailable At This Time"_s);
        QCOMPARE(dialogs.records[0].icon, MessageIcon::None);
#endif
    }

    // Where the system information program is looked for, and when the message comes instead.
    void startSysInfo_data() {
        QTest::addColumn<QString>("msinfoPath");    // first registry value; empty: missing
        QTest::addColumn<QString>("toolsLocation"); // second registry value; empty: missing
        QTest::addColumn<QStringList>("existing");  // files that exist
        QTest::addColumn<bool>("starts");           // whether starting a program succeeds
        QTest::addColumn<QString>("started");       // expected program; empty: the message
        const QString exe = u"C:\\Program Files\\Common Files\\MSINFO\\MSINFO32.EXE"_s;
        // The first value is a full program path and is started without a file check: the list of
        // existing files is empty, yet the start is expected.
        QTest::newRow("first value") << exe << QString() << QStringList{} << true << exe;
        // The second value is a folder. MSINFO32.EXE is appended to it, and the program is started
        // if that file exists; the next row has the same folder without the file and expects the
        // message.
        QTest::newRow("second value with the program")
            << QString() << u"C:\\Tools"_s << QStringList{u"C:\\Tools\\MSINFO32.EXE"_s} << true
            << u"C:\\Tools\\MSINFO32.EXE"_s;
        QTest::newRow("second value, folder without the program")
            << QString() << u"C:\\Tools"_s << QStringList{} << true << QString();
        QTest::newRow("neither value") << QString() << QString() << QStringList{} << true << QString();
        QTest::newRow("the program does not start")
            << exe << QString() << QStringList{} << false << QString();
    }

    void startSysInfo() {
        QFETCH(QString, msinfoPath);
        QFETCH(QString, toolsLocation);
        QFETCH(QStringList, existing);
        QFETCH(bool, starts);
        QFETCH(QString, started);
        QStringList startAttempts;
        SysInfoSystem system;
        system.getKeyValue = [&](const QString& root, const QString& key, const QString& value,
                                 QString& out) {
            // Clearing the output first keeps the contract that getKeyValueFailsWithoutRegistry
            // checks on the real function: a failed read leaves an empty string. An empty test
            // value therefore means a missing registry value.
            out.clear();
            if (root != u"HKEY_LOCAL_MACHINE"_s) return false;
            if (key == u"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"_s && value == u"PATH"_s)
                out = msinfoPath;
            else if (key == u"SOFTWARE\\Microsoft\\Shared Tools Location"_s && value == u"MSINFO"_s)
                out = toolsLocation;
            return !out.isEmpty();
        };
        system.fileExists = [&](const QString& path) { return existing.contains(path); };
        system.startProgram = [&](const QString& path) {
            // Noted before the outcome is known, so a start that fails is recorded as well.
            startAttempts << path;
            return starts;
        };
        ScriptedDialogs dialogs;
        startSystemInfo(dialogs, system);
        if (started.isEmpty()) {
            QCOMPARE(dialogs.records.size(), 1);
            QCOMPARE(dialogs.records[0].text, u"System Information Is Unavailable At This Time"_s);
            QCOMPARE(dialogs.records[0].title, u"Аэротетрадь"_s);
            QCOMPARE(dialogs.records[0].icon, MessageIcon::None);
        } else {
            // Comparing the whole list also proves that there was a single attempt. The message
            // branch leaves the list alone, since a failed start has one attempt and a missing
            // program none.
            QCOMPARE(startAttempts, QStringList{started});
            QVERIFY(dialogs.records.isEmpty());
        }
    }

    void getKeyValueFailsWithoutRegistry() {
        // Starts with old text so that the last check can tell a cleared output from an untouched
        // one.
        QString value = u"old"_s;
        const bool found = readSystemKeyValue(u"HKEY_LOCAL_MACHINE"_s,
                                              u"SOFTWARE\\No Such Key Of Skyledger"_s, u"PATH"_s, value);
        QVERIFY(!found);
        QCOMPARE(value, QString());
    }
};

QTEST_MAIN(tst_About)
#include "tst_About.moc"
