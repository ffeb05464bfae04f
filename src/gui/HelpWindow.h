#pragma once

#include <QWidget>

class QTextBrowser;

namespace skyledger {

class UserDialogs;

// The help window: the HTML pages of the Help folder beside the program in a browser with
// back, forward and contents buttons. Topics are numbered; Help/topics.map names the page of each.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    HelpWindow(const QString& helpDir, QWidget* parent = nullptr);

    // Shows the page of a topic; false (and nothing changes) when the topic has no page.
    bool showTopic(int topic);
    QTextBrowser* browser() const { return browser_; }
    // The page file of a topic in `helpDir`, or empty when the map or the page is missing.
    static QString topicPage(const QString& helpDir, int topic);

private:
    QString helpDir_;
    QTextBrowser* browser_;
};

// The help topics: the contents page (the main window's "помощь" and the about box), and the page
// of each window, which F1 opens in it (and its "Помощь" button, where it has one).
inline constexpr int kHelpContentsTopic = 23;
inline constexpr int kHelpMainWindowTopic = 24;
inline constexpr int kHelpEntryTopic = 25;
inline constexpr int kHelpViewerTopic = 28;
inline constexpr int kHelpTotalsTopic = 29;
inline constexpr int kHelpChartTopic = 33;
inline constexpr int kHelpSquadronTopic = 34;
inline constexpr int kHelpCheckTopic = 35;
inline constexpr int kHelpCurrencyTopic = 36;
inline constexpr int kHelpBackupsTopic = 37;
inline constexpr int kHelpImportTopic = 38;
inline constexpr int kHelpPrintingTopic = 39;

// The help command of the main window, the flight-entry form and the summaries form: opens (or
// brings forward) the help window of `parent` at `topic`. A missing Help folder or page is told
// through `dialogs`; the result is then null.
HelpWindow* showHelpTopic(QWidget* parent, const QString& programDir, int topic, UserDialogs& dialogs);
// The same with the program's message boxes.
HelpWindow* showHelpTopic(QWidget* parent, const QString& programDir, int topic = kHelpContentsTopic);

// F1 anywhere in `window` opens its help page `topic`, as showHelpTopic does.
void addHelpKey(QWidget* window, const QString& programDir, int topic);

} // namespace skyledger
