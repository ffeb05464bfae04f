#pragma once

#include "base/SharedState.h"
#include "summaries/PeriodStep.h"

#include <QDate>
#include <QWidget>

#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace skyledger {

class MainWindowControl;
class UserDialogs;

// The summaries window "Итоги": the pilot picks the period (current or past month or year, or a free
// period between two typed dates) and "Считать" runs the totals. Closing it by the title bar
// destroys it and brings the main window back.
class frmResume : public QWidget {
    Q_OBJECT
public:
    frmResume(SharedState& state, const QString& programDir, MainWindowControl& mainWindow,
              QWidget* parent = nullptr);

    // Where the window side of a run goes; the main window sets them (tests may replace them).
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    std::function<void(const QString& sheetName)> showLogbook;
    UserDialogs* dialogsOverride = nullptr; // tests answer the questions themselves

    // The option chosen and the dates typed, as the run reads them.
    PeriodChoice periodChoice() const;
    // The status line lblCurOperation.
    void setStatusLine(const QString& text);

public slots:
    void updatePeriodFields();
    void periodChosen();
    void computeTotals();
    void showHelp();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    SharedState& state_;
    QString programDir_;
    MainWindowControl& mainWindow_;
    bool shownOnce_ = false;

    QGroupBox* fraResume = nullptr;
    QRadioButton* optCurMonthSum = nullptr;
    QRadioButton* optLastMonth = nullptr;
    QRadioButton* optCurYear = nullptr;
    QRadioButton* optLastYear = nullptr;
    QRadioButton* optPeriod = nullptr;
    QLineEdit* txtC = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtPo = nullptr;
    QLabel* lblEtention = nullptr;
    QLabel* lblObrazec = nullptr;
    QPushButton* cmdItog = nullptr;
    QProgressBar* GrooveProgress1 = nullptr;
    QLabel* lblCurOperation = nullptr;
    QPushButton* cmdHelp = nullptr;
};

} // namespace skyledger
