#pragma once

#include "summaries/Currency.h"
#include "summaries/LogbookCheck.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace skyledger {

// "Проверка аэротетради": the problems the check found, one row each (sheet, cell, what is wrong).
// Choosing a row (double click or Enter) asks the owner to show that cell in the viewer.
class LogbookCheckWindow : public QDialog {
    Q_OBJECT
public:
    using Check = std::function<Result<LogbookCheckReport>()>;

    explicit LogbookCheckWindow(QWidget* parent = nullptr);
    // What "Проверить снова" runs (the button is there once it is set).
    void setCheck(Check check);
    // Runs the check afresh: the last list goes first, so that a run that fails, or finds the
    // logbook changed, never leaves the old problems in view.
    void runCheck();
    // Shows a check's result, or the reason the logbook could not be read.
    void showReport(const LogbookCheckReport& report);
    void showFailure(const QString& message);
    QTableWidget* table() const { return table_; }

signals:
    void cellChosen(const QString& sheet, const QString& cell);

private:
    Check check_;
    QLabel* summary_ = nullptr;
    QTableWidget* table_ = nullptr;
    QPushButton* recheck_ = nullptr;
};

// "Допуски": every qualification rule with its last matching flight, the date it is valid until
// and its state, the row coloured by the state.
class CurrencyWindow : public QDialog {
    Q_OBJECT
public:
    explicit CurrencyWindow(QWidget* parent = nullptr);
    void showStates(const std::vector<CurrencyState>& states, const QDate& today);
    void showFailure(const QString& message);
    QTableWidget* table() const { return table_; }

private:
    QLabel* summary_ = nullptr;
    QTableWidget* table_ = nullptr;
};

// The background of a row of the qualifications table for a state (the colour a pilot reads first).
QColor currencyStatusColour(CurrencyStatus status);

} // namespace skyledger
