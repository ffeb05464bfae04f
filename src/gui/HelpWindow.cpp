/*
 * Shows numbered help topics as local HTML pages in a text browser. A topic number is looked up in
 * the map file of the help folder, and the page found there is loaded into the browser, whose own
 * history drives the two arrow actions. showHelpTopic checks the folder and the page before it
 * looks for a window, so a failed request leaves an open help window as it was. The shortcut set
 * up by addHelpKey takes the same path, with message boxes over the requesting window.
 */
#include "gui/HelpWindow.h"

#include "base/AppInfo.h"
#include "gui/ProductArt.h"
#include "gui/QtUserDialogs.h"
#include "gui/WindowPlacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QShortcut>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {
const QString kTopicMap = u"topics.map"_s;
}

HelpWindow::HelpWindow(const QString& helpDir, QWidget* parent)
    : QWidget(parent, Qt::Window), helpDir_(helpDir), browser_(new QTextBrowser(this)) {
    setObjectName(u"HelpWindow"_s);
    // Closing destroys the window, so a pointer returned by showHelpTopic must not be kept past
    // that; the next request builds a new window with an empty history.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(applicationTitle() + u" — справка"_s);
    setWindowIcon(applicationIcon());

    browser_->setObjectName(u"helpBrowser"_s);
    browser_->setSearchPaths({helpDir});
    browser_->setOpenExternalLinks(true);
    browser_->document()->setDocumentMargin(12);

    auto* tools = new QToolBar(this);
    QAction* back = tools->addAction(u"◀ Назад"_s, browser_, &QTextBrowser::backward);
    QAction* forward = tools->addAction(u"Вперёд ▶"_s, browser_, &QTextBrowser::forward);
    tools->addAction(u"Содержание"_s, this, [this] { showTopic(kHelpContentsTopic); });
    // The history is empty at first, and the two signals connected below only report later
    // changes, so the starting state is set by hand.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    // The signal comes once the new page is loaded, so documentTitle already belongs to it. A page
    // without a title leaves the plain caption.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        setWindowTitle(applicationTitle() + u" — справка"_s +
                       (title.isEmpty() ? QString() : u": "_s + title));
    });

    // F1 in the help itself leads to the contents.
    auto* contents = new QShortcut(QKeySequence::HelpContents, this);
    connect(contents, &QShortcut::activated, this, [this] { showTopic(kHelpContentsTopic); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addWidget(browser_);
    resizeWithinScreen(this, QSize(760, 620));
}

QString HelpWindow::topicPage(const QString& helpDir, int topic) {
    QFile map(QDir(helpDir).filePath(kTopicMap));
    if (!map.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    while (!map.atEnd()) {
        // A line is "<topic number> <page file>"; '#' starts a comment.
        const QString line = QString::fromUtf8(map.readLine()).section(u'#', 0, 0).trimmed();
        // Only spaces separate the two parts: "25 entry.html" gives topic 25, while a file name
        // containing a space makes three parts and the line is skipped.
        const QStringList parts = line.split(u' ', Qt::SkipEmptyParts);
        bool isNumber = false;
        // toInt yields 0 for text that is no number, so isNumber keeps such a line from matching
        // topic 0. The first matching line decides, even if its page file does not exist.
        if (parts.size() == 2 && parts[0].toInt(&isNumber) == topic && isNumber) {
            const QString page = QDir(helpDir).filePath(parts[1]);
            return QFileInfo(page).isFile() ? page : QString();
        }
    }
    return {};
}

bool HelpWindow::showTopic(int topic) {
    const QString page = topicPage(helpDir_, topic);
    if (page.isEmpty()) return false;
    browser_->setSource(QUrl::fromLocalFile(page));
    return true;
}

HelpWindow* showHelpTopic(QWidget* parent, const QString& programDir, int topic, UserDialogs& dialogs) {
    const QString helpDir = QDir(programDir).filePath(helpFolderName());
    if (!QFileInfo(helpDir).isDir()) {
        dialogs.tell(u"Справка"_s,
                     u"Справка не найдена: нет папки "_s + QDir::toNativeSeparators(helpDir) +
                         u". Папка Help с файлами справки должна лежать рядом с программой."_s,
                     MessageIcon::Exclamation);
        return nullptr;
    }
    if (HelpWindow::topicPage(helpDir, topic).isEmpty()) {
        dialogs.tell(u"Справка"_s,
                     u"В справке нет раздела "_s + QString::number(topic) + u" (папка "_s +
                         QDir::toNativeSeparators(helpDir) + u", файл "_s + kTopicMap + u")."_s,
                     MessageIcon::Exclamation);
        return nullptr;
    }
    // One help window per form: a second press brings it forward at the topic.
    HelpWindow* window =
        parent ? parent->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    // With a null parent there is nothing to search, so each call makes a new window. Only a new
    // window is centred; one already open stays where the user put it.
    if (!window) {
        window = new HelpWindow(helpDir, parent);
        centreOver(window, parent);
    }
    window->showTopic(topic);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

HelpWindow* showHelpTopic(QWidget* parent, const QString& programDir, int topic) {
    QtUserDialogs dialogs(parent);
    return showHelpTopic(parent, programDir, topic, dialogs);
}

void addHelpKey(QWidget* window, const QString& programDir, int topic) {
    // The shortcut belongs to the window and goes with it. The lambda holds its own copy of the
    // folder path, fixed at this moment.
    auto* key = new QShortcut(QKeySequence::HelpContents, window);
    key->setObjectName(u"helpKey"_s);
    QObject::connect(key, &QShortcut::activated, window,
                     [window, programDir, topic] { showHelpTopic(window, programDir, topic); });
}

} // namespace skyledger
