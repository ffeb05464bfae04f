#pragma once

#include "summaries/SquadronSummary.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace skyledger {

class UserDialogs;

// "Сводка эскадрильи": a folder of pilots' logbooks and a period chosen, "Считать" shows a row per
// pilot and the squadron's totals, "Сохранить…" writes the summary workbook. The reading and the
// sums are the core's (summariseSquadron); the window only shows them.
class frmSquadron : public QDialog {
    Q_OBJECT
public:
    frmSquadron(UserDialogs& dialogs, QWidget* parent = nullptr);

    // The date the periods are counted from, and where "Выбрать…" and "Сохранить…" ask for a
    // path (tests put their own answers in).
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    std::function<QString(const QString& start)> chooseFolder;
    std::function<QString(const QString& suggested)> chooseSummaryFile;

    void setFolder(const QString& folder);
    QTableWidget* table() const { return lstPilots; }
    const std::optional<SquadronSummary>& summary() const { return summary_; }

public slots:
    void cmdFolder_Click(); // "Выбрать…"
    void cmdCount_Click();  // "Считать"
    void cmdSave_Click();   // "Сохранить…"

private:
    PeriodChoice periodChoice() const;
    void showSummary(const SquadronSummary& summary);
    // Takes the last run's rows away: they belong to the folder and the period of that run only.
    void clearSummary();

    UserDialogs& dialogs_;
    std::optional<SquadronSummary> summary_;
    QLineEdit* txtFolder = nullptr;
    QRadioButton* optCurMonth = nullptr;
    QRadioButton* optLastMonth = nullptr;
    QRadioButton* optCurYear = nullptr;
    QRadioButton* optLastYear = nullptr;
    QRadioButton* optPeriod = nullptr;
    QLineEdit* txtC = nullptr;
    QLineEdit* txtPo = nullptr;
    QTableWidget* lstPilots = nullptr;
    QLabel* lblFailed = nullptr;
    QPushButton* cmdSave = nullptr;
};

} // namespace skyledger
