// Making sure the logbook exists: the creation's visible sequence, the file search, and the
// cases in which no logbook can be made.
#include "base/MainWindowControl.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "logbook/EnsureLogbook.h"
#include "logbook/LogbookFile.h"
#include "support/CliRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

// The main window, its progress bar and status line and the message boxes, as one log of what the
// user sees, in order. When a message is shown it also notes whether the logbook is on disk yet.
class ScreenLog : public Progress, public UserDialogs, public MainWindowControl {
public:
    // The path is only tested for existence when a message arrives; the file need not exist yet.
    explicit ScreenLog(QString watchedFile) : watchedFile_(std::move(watchedFile)) {}

    QStringList events;

    void setStatus(const QString& text) override { events << u"status: "_s + text; }
    void setVisible(bool visible) override { events << (visible ? u"bar shown"_s : u"bar hidden"_s); }
    // Not logged, so the expected sequences say nothing about the range.
    void setRange(int, int) override {}
    void setValue(int value) override { events << u"value: "_s + QString::number(value); }
    void tell(const QString& title, const QString& text, MessageIcon icon) override {
        events << u"message (%1, %2): %3"_s.arg(title, iconName(icon), text);
        // Each message thus adds two entries, the message and the state of the disk at that
        // moment. This is how the order of message and save becomes visible.
        events << (QFileInfo::exists(watchedFile_) ? u"file is there"_s : u"no file yet"_s);
    }
    // Questions are logged and declined. An unexpected one shows up as an extra entry and breaks
    // the comparison of the sequence.
    bool askYesNo(const QString&, const QString&, MessageIcon) override {
        events << u"question"_s;
        return false;
    }
    QString askText(const QString&, const QString&, const QString&) override {
        events << u"input"_s;
        return {};
    }
    YesNoCancel askYesNoCancel(const QString&, const QString&, MessageIcon) override {
        events << u"question"_s;
        return YesNoCancel::No;
    }
    void showMainWindow() override { events << u"main window shown"_s; }
    void hideMainWindow() override { events << u"main window hidden"_s; }

private:
    QString watchedFile_;
};

// Both ends are included: values(2, 4) gives the entries for 2, 3 and 4.
QStringList values(int first, int last) {
    QStringList out;
    for (int v = first; v <= last; ++v)
        out << u"value: "_s + QString::number(v);
    return out;
}

// Builds the path as it is shown to the user, with the platform's separators. The logbook need not
// exist for this.
QString nativeLogbookPath(const QString& dir) {
    return QDir::toNativeSeparators(QDir(dir).absolutePath()) + QDir::separator() + u"Skyledger.xls"_s;
}

// Includes hidden and system entries, so that temporary and lock files count as well. The names
// come sorted, which lets two listings be compared directly.
QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

// Each test works in a temporary folder of its own and starts with a fresh SharedState or a
// separate command-line run, so no test depends on another's logbook.
class tst_EnsureLogbook : public QObject {
    Q_OBJECT

private slots:
    void creation_showsEachStepThenSavesAfterTheMessage() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"Skyledger.xls"_s);
        ScreenLog screen(file);
        SharedState state;
        // One object fills all three roles, so messages, progress and window changes land in a
        // single list in the order they happen.
        const auto result = ensureLogbook(dir.path(), state, screen, screen, screen);
        QVERIFY2(result.ok(), qPrintable(result.error().text()));
        QVERIFY(result->created);
        QCOMPARE(result->path, nativeLogbookPath(dir.path()));

        const QString location = u"Аэротетрадь размещается  в "_s + nativeLogbookPath(dir.path());
        QStringList expected{
            u"main window shown"_s, u"bar shown"_s, u"status: Создаётся новая пустая аэротетрадь. Ждите!"_s,
            u"value: 1"_s,
            u"status: Заводится новая аэротетрадь. Создаётся и форматируется Лист1  аэротетради. Ждите."_s};
        // After the initial 1, Лист1 takes steps 2 to 25 and the other three sheets twelve each,
        // up to 61; then the bar jumps to 100. "no file yet" after the message fixes that the save
        // comes later, and the empty status and the two hidden entries close the sequence.
        expected << values(2, 25) << u"status: Создаётся и форматируется Лист2  аэротетради."_s
                 << values(26, 37) << u"status: Создаётся и форматируется Лист3  аэротетради."_s
                 << values(38, 49) << u"status: Создаётся и форматируется Лист4  аэротетради."_s
                 << values(50, 61) << u"status: "_s + location << u"value: 100"_s
                 << u"message (Сохранение аэротетради, information): "_s + location << u"no file yet"_s
                 << u"status: "_s << u"bar hidden"_s << u"main window hidden"_s;
        QCOMPARE(screen.events, expected);
        QVERIFY(QFileInfo(file).isFile());
        QCOMPARE(filesIn(dir.path()), QStringList{u"Skyledger.xls"_s}); // no temporary file left
        // The shared state must end at the same value as the bar.
        QCOMPARE(state.ProgressStep.value(), 100);
        QCOMPARE(state.LogbookFileName, u"Skyledger.xls"_s);
    }

    void presentLogbook_isNotTouched() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"Skyledger.xls"_s);
        // Content that no reader would accept: the file must not even be read.
        const QByteArray content = "not a workbook, but the user's own file";
        {
            // The inner scope closes the file, so its content is on disk before the modification
            // time is taken.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        const QDateTime modified = QFileInfo(file).lastModified();
        ScreenLog screen(file);
        SharedState state;
        const auto result = ensureLogbook(dir.path(), state, screen, screen, screen);
        QVERIFY(result.ok());
        QVERIFY(!result->created);
        // For a present logbook the window is shown and nothing else happens: no bar, no status,
        // no message and no hiding.
        QCOMPARE(screen.events, QStringList{u"main window shown"_s});
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
        QCOMPARE(QFileInfo(file).lastModified(), modified);
        // The search has to leave the found name in the shared state, for the steps that come
        // after.
        QCOMPARE(state.LogbookFoundName, u"Skyledger.xls"_s);
    }

    void deletedLogbook_isCreatedAgain() {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"Skyledger.xls"_s);
        SharedState state;
        ScriptedDialogs dialogs;
        RecordingProgress progress;
        RecordingMainWindow mainWindow;
        // The same SharedState goes through all three calls, so the name found by the second must
        // not make the third believe the deleted file is still there.
        QVERIFY(ensureLogbook(dir.path(), state, dialogs, progress, mainWindow)->created);
        QVERIFY(!ensureLogbook(dir.path(), state, dialogs, progress, mainWindow)->created);
        QVERIFY(QFile::remove(file));
        QVERIFY(ensureLogbook(dir.path(), state, dialogs, progress, mainWindow)->created);
        QVERIFY(QFileInfo(file).isFile());
        // One message per creation; the call that finds the logbook stays silent.
        QCOMPARE(dialogs.messages().size(), 2);
        // Show and hide for the first creation, show alone for the present file, show and hide
        // again for the second creation.
        QCOMPARE(mainWindow.calls, (QStringList{u"show"_s, u"hide"_s, u"show"_s, u"show"_s, u"hide"_s}));
    }

    void findLogbookFile_data() {
        QTest::addColumn<QString>("name");  // the logbook's file name to look for
        QTest::addColumn<QString>("entry"); // what is in the folder under that name
        QTest::addColumn<bool>("found");
        QTest::newRow("regular file") << u"Skyledger.xls"_s << u"file"_s << true;
        QTest::newRow("nothing") << u"Skyledger.xls"_s << u"none"_s << false;
        QTest::newRow("folder") << u"Skyledger.xls"_s << u"folder"_s << false;
        // Hidden means the hidden attribute on Windows (QFileInfo::isHidden); elsewhere a name
        // that starts with a dot, which only a different file name can have.
        QTest::newRow("hidden file") << u".Skyledger.xls"_s << u"file"_s << false;
        QTest::newRow("link to a file") << u"Skyledger.xls"_s << u"link"_s << true;
    }
    void findLogbookFile() {
        QFETCH(QString, name);
        QFETCH(QString, entry);
        QFETCH(bool, found);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (entry == u"file") {
            QFile f(path);
            // Opening for writing is enough to create the file; it stays empty, as the search goes
            // by the entry and not by its content.
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else if (entry == u"folder") {
            QVERIFY(QDir(dir.path()).mkdir(name));
        } else if (entry == u"link") {
            // The link needs an existing target, here a file under a different name, so that only
            // the link can match the name searched for.
            QFile f(dir.filePath(u"elsewhere.xls"_s));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.close();
            QVERIFY(QFile::link(dir.filePath(u"elsewhere.xls"_s), path));
        }
        SharedState state;
        state.LogbookFileName = name;
        // A leftover value shows that an unsuccessful search clears the name instead of leaving it
        // as it was.
        state.LogbookFoundName = u"stale"_s;
        // The qualification is needed: inside the class the plain name means this test slot, which
        // hides the function.
        skyledger::findLogbookFile(dir.path(), state);
        QCOMPARE(state.LogbookFoundName, found ? name : QString());
    }

    void noLogbookCanBeMade_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("messagePart");
        QTest::newRow("folder of that name") << u"folder"_s << u"папка"_s;
        QTest::newRow("program folder missing") << u"missing"_s << u"не найдена"_s;
        QTest::newRow("program folder read-only") << u"read-only"_s << u"нельзя записывать"_s;
        QTest::newRow("open in another program") << u"lock"_s << u"не сохранена"_s;
    }
    void noLogbookCanBeMade() {
        QFETCH(QString, obstacle);
        QFETCH(QString, messagePart);
        QTemporaryDir base;
        QString programDir = base.path();
        if (obstacle == u"folder") {
            QVERIFY(QDir(programDir).mkdir(u"Skyledger.xls"_s));
        } else if (obstacle == u"missing") {
            // This folder is never created, so the program folder itself is what is missing.
            programDir = base.filePath(u"gone"_s);
        } else if (obstacle == u"read-only") {
            QFile::setPermissions(programDir, QFile::ReadOwner | QFile::ExeOwner);
            // Some users, such as root, may write regardless of the permission bits. The obstacle
            // would then not exist, so the permissions are put back and the row is skipped.
            if (QFileInfo(programDir).isWritable()) {
                QFile::setPermissions(programDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("this user may write into read-only folders");
            }
        } else if (obstacle == u"lock") {
            // The file remains on disk when the QFile goes out of scope. Its presence under this
            // name, even empty, is what marks the logbook as open elsewhere.
            QFile lock(base.filePath(u".~lock.Skyledger.xls#"_s));
            QVERIFY(lock.open(QIODevice::WriteOnly));
        }
        // Taken after the obstacle is set up, so the obstacle itself belongs to the expected
        // content. A missing folder has nothing to list and is not compared later.
        const QStringList before = QFileInfo(programDir).isDir() ? filesIn(programDir) : QStringList();

        ScriptedDialogs dialogs;
        RecordingProgress progress;
        RecordingMainWindow mainWindow;
        SharedState state;
        const auto result = ensureLogbook(programDir, state, dialogs, progress, mainWindow);
        // Comes before the first check, because a failed check leaves the function at once and the
        // temporary folder could then not be removed. It uses base, which exists even when
        // programDir does not.
        QFile::setPermissions(base.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QVERIFY(!result.ok());
        QVERIFY2(result.error().text().contains(messagePart), qPrintable(result.error().text()));
        const auto messages = dialogs.messages();
        QVERIFY(!messages.isEmpty());
        QCOMPARE(messages.last().icon, MessageIcon::Critical);
        // The user must read the same text that the caller receives as the error.
        QCOMPARE(messages.last().text, result.error().text());
        QVERIFY(messages.last().text.contains(messagePart));
        // Nothing is left behind, the progress bar is gone and the main window stays up.
        if (QFileInfo(programDir).isDir()) QCOMPARE(filesIn(programDir), before);
        // Asks for a regular file rather than mere existence, since in the folder row an entry of
        // that name is there by design.
        QVERIFY(!QFileInfo(programDir + u"/Skyledger.xls"_s).isFile());
        QVERIFY(!progress.visible);
        // One show and no hide: after a failure the window is left open.
        QCOMPARE(mainWindow.calls, QStringList{u"show"_s});
    }

    // Runs the command three times: it creates the logbook, then finds it in the same folder, then
    // is refused for a folder that does not exist.
    void cli_ensure() {
        QTemporaryDir dir;
        const auto first = test::runCli({u"--json"_s, u"ensure"_s}, dir.path());
        QCOMPARE(first.status, 0);
        const QJsonObject json = QJsonDocument::fromJson(first.out.toUtf8()).object();
        QVERIFY(json[u"created"_s].toBool());
        QCOMPARE(json[u"path"_s].toString(), nativeLogbookPath(dir.path()));
        const QJsonArray messages = json[u"messages"_s].toArray();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0)[u"title"_s].toString(), u"Сохранение аэротетради"_s);
        QCOMPARE(messages.at(0)[u"icon"_s].toString(), u"information"_s);
        QCOMPARE(messages.at(0)[u"text"_s].toString(),
                 u"Аэротетрадь размещается  в "_s + nativeLogbookPath(dir.path()));
        const QJsonArray progress = json[u"progress"_s].toArray();
        // 62 values are the steps 1 to 61 followed by 100, so index 60 holds 61 and the last entry
        // is 100.
        QCOMPARE(progress.size(), 62);
        QCOMPARE(progress.first().toInt(), 1);
        QCOMPARE(progress.at(60).toInt(), 61);
        QCOMPARE(progress.last().toInt(), 100);
        // Two texts at the start, one each for Лист2, Лист3 and Лист4, the location, and the empty
        // text that clears the line.
        QCOMPARE(json[u"statuses"_s].toArray().size(), 7);

        const auto second = test::runCli({u"ensure"_s}, dir.path());
        QCOMPARE(second.status, 0);
        QCOMPARE(second.out.trimmed(), u"Аэротетрадь уже есть: "_s + nativeLogbookPath(dir.path()));

        const auto refused = test::runCli({u"ensure"_s}, dir.filePath(u"gone"_s));
        // A refusal is exit code 1 with the reason on the error stream, not in the normal output.
        QCOMPARE(refused.status, 1);
        QVERIFY(refused.err.contains(u"не найдена"_s));
    }
};

// The screen is replaced by recording objects throughout, so no display is needed.
QTEST_GUILESS_MAIN(tst_EnsureLogbook)
#include "tst_EnsureLogbook.moc"
