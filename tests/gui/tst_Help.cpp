/*
 * Checks that the help window opens at the right page and that the help pages hang together. The
 * first slot copies the pages into a Help folder inside a temporary directory, and the tests that
 * expect a topic to open or to be unknown pass that directory as the program folder.
 * ScriptedDialogs records messages, so a failed opening is judged by a null result and one record.
 * The link test reads the source pages directly and uses neither the copy nor a window.
 */
#include "base/UserDialogs.h"
#include "gui/HelpWindow.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

using namespace Qt::StringLiterals;
using namespace skyledger;

class tst_Help : public QObject {
    Q_OBJECT

private:
    QTemporaryDir programDir;

    static QString sourceHelp() { return test::sourceDir() + u"/data/Help"_s; }

private slots:
    void initTestCase() {
        // A program folder as the build lays it out: the help pages in Help/ beside the program.
        QVERIFY(programDir.isValid());
        QDir().mkpath(programDir.filePath(u"Help"_s));
        // Lists the files directly in the folder only; a page placed in a subfolder would not
        // reach the copy.
        QDirIterator it(sourceHelp(), QDir::Files);
        while (it.hasNext()) {
            it.next();
            // QFile::copy does not overwrite, which is fine in a fresh folder. A failure here ends
            // the run before any window test starts.
            QVERIFY(QFile::copy(it.filePath(), programDir.filePath(u"Help/"_s + it.fileName())));
        }
    }

    void opensTopic23() {
        QWidget form;
        ScriptedDialogs dialogs;
        HelpWindow* help = showHelpTopic(&form, programDir.path(), 23, dialogs);
        QVERIFY(help);
        QVERIFY(dialogs.records.isEmpty());
        QVERIFY(help->isVisible());
        // topicPage takes the Help folder itself, whereas showHelpTopic takes the folder above it.
        QCOMPARE(HelpWindow::topicPage(programDir.filePath(u"Help"_s), 23),
                 QDir(programDir.filePath(u"Help"_s)).filePath(u"index.html"_s));
        QCOMPARE(help->browser()->source(), QUrl::fromLocalFile(programDir.filePath(u"Help/index.html"_s)));
        QCOMPARE(help->browser()->documentTitle(), u"Аэротетрадь: содержание справки"_s);

        // A second press brings the same window forward at the topic.
        help->browser()->setSource(QUrl::fromLocalFile(programDir.filePath(u"Help/files.html"_s)));
        // The window has just been moved to files.html, so the source check below passes only if
        // this call navigates back.
        QCOMPARE(showHelpTopic(&form, programDir.path(), 23, dialogs), help);
        QCOMPARE(help->browser()->source(), QUrl::fromLocalFile(programDir.filePath(u"Help/index.html"_s)));
    }

    void defaultTopicIs23() { QCOMPARE(kHelpContentsTopic, 23); }

    void missingHelpFolderIsTold() {
        QTemporaryDir empty;
        QWidget form;
        ScriptedDialogs dialogs;
        QCOMPARE(showHelpTopic(&form, empty.path(), 23, dialogs), nullptr);
        QCOMPARE(dialogs.records.size(), 1);
        QCOMPARE(dialogs.records[0].title, u"Справка"_s);
        QVERIFY(dialogs.records[0].text.contains(QDir::toNativeSeparators(empty.filePath(u"Help"_s))));
        QCOMPARE(dialogs.records[0].icon, MessageIcon::Exclamation);
        // Failure must not leave a window behind under the form, not even a hidden one.
        QVERIFY(!form.findChild<HelpWindow*>());
    }

    void unknownTopicIsTold() {
        QWidget form;
        ScriptedDialogs dialogs;
        // The pages are present here, so only the number can be the reason for the refusal.
        QCOMPARE(showHelpTopic(&form, programDir.path(), 9999, dialogs), nullptr);
        QCOMPARE(dialogs.records.size(), 1);
        QVERIFY(dialogs.records[0].text.contains(u"9999"_s));
    }

    // Every page of the map exists, has a title, and every link between the pages leads to a page
    // that is there (anchors included).
    void pagesAndLinksAreWhole() {
        const QString helpDir = sourceHelp();
        QFile map(helpDir + u"/topics.map"_s);
        QVERIFY(map.open(QIODevice::ReadOnly | QIODevice::Text));
        QSet<QString> pages;
        for (const QString& line : QString::fromUtf8(map.readAll()).split(u'\n')) {
            // Text after # is dropped and runs of spaces collapse: "23   index.html # contents"
            // gives "23" and "index.html". Lines without exactly two parts are skipped.
            const QStringList parts = line.section(u'#', 0, 0).simplified().split(u' ', Qt::SkipEmptyParts);
            if (parts.size() == 2) pages.insert(parts[1]);
        }
        // Without a lower limit, a map that parsed to nothing would let the loop below pass
        // without checking a page.
        QVERIFY(pages.size() >= 8);
        const QRegularExpression href(u"href=\"([^\"]+)\""_s);
        const QRegularExpression anchor(u"(?:id|name)=\"([^\"]+)\""_s);
        for (const QString& page : std::as_const(pages)) {
            QFile file(helpDir + u'/' + page);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(page));
            const QString html = QString::fromUtf8(file.readAll());
            QVERIFY2(html.contains(u"<title>"_s), qPrintable(page));
            for (auto m = href.globalMatch(html); m.hasNext();) {
                const QString target = m.next().captured(1);
                if (target.startsWith(u"http"_s) || target.startsWith(u"mailto:"_s)) continue;
                // "files.html#open" splits into page "files.html" and anchor "open"; "#open" has
                // an empty page part and is looked up in the current page.
                const QString targetPage = target.section(u'#', 0, 0);
                const QString targetAnchor = target.section(u'#', 1);
                const QString inFile = targetPage.isEmpty() ? page : targetPage;
                QVERIFY2(QFile::exists(helpDir + u'/' + inFile), qPrintable(page + u" → "_s + target));
                if (!targetAnchor.isEmpty()) {
                    QFile other(helpDir + u'/' + inFile);
                    QVERIFY(other.open(QIODevice::ReadOnly));
                    QStringList ids;
                    for (auto a = anchor.globalMatch(QString::fromUtf8(other.readAll())); a.hasNext();)
                        ids << a.next().captured(1);
                    QVERIFY2(ids.contains(targetAnchor), qPrintable(page + u" → "_s + target));
                }
            }
        }
    }
};

QTEST_MAIN(tst_Help)
#include "tst_Help.moc"
