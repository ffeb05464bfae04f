/*
 * Builds two table windows, one listing the problems of a logbook check and one the state of the
 * qualifications. Both are put together by the same helpers: makeTable creates a read-only table,
 * frame lays it out under a summary label, and fitColumns sets its width once rows are in. Results
 * arrive through showReport or showStates and errors through showFailure, and these clear the old
 * rows before showing anything new. The check window can also run the check itself, through a
 * function given to setCheck, and reports a chosen row to its owner as a signal.
 */
#include "summaries/ui/LogbookReviewWindows.h"
#include "gui/WindowPlacement.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

QTableWidget* makeTable(QWidget* parent, const QStringList& headers) {
    // Starts with no rows; the number of headers fixes the number of columns, and the code that
    // fills the rows relies on their order.
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->setWordWrap(false);
    return table;
}

QTableWidgetItem* item(const QString& text) {
    // Has no owner until setItem hands it to a table, which then deletes it, so a created item
    // must go straight into one.
    return new QTableWidgetItem(text);
}

// A window of a summary line, a table and a close button, sized for the table's text.
QDialogButtonBox* frame(QDialog* dialog, QLabel*& summary, QTableWidget* table) {
    auto* layout = new QVBoxLayout(dialog);
    // `summary` refers to the caller's pointer, so this sets the window's own summary_ member. The
    // show functions use it, hence frame has to run in the constructor.
    summary = new QLabel(dialog);
    summary->setWordWrap(true);
    layout->addWidget(summary);
    layout->addWidget(table, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    buttons->button(QDialogButtonBox::Close)->setText(u"Закрыть"_s);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return buttons;
}

void fitColumns(QTableWidget* table) {
    table->resizeColumnsToContents();
    // Starts with what is not column: the vertical scroll bar and the frame on both sides. Columns
    // of 100, 80 and 500 with a bar of 17 and a frame of 1 give 699 pixels. Beyond 1000 the
    // minimum stops growing, so long messages do not force a huge window.
    int width = table->verticalScrollBar()->sizeHint().width() + 2 * table->frameWidth();
    for (int c = 0; c < table->columnCount(); ++c)
        width += table->columnWidth(c);
    table->setMinimumWidth(std::min(width, 1000));
}

} // namespace

LogbookCheckWindow::LogbookCheckWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(u"frmCheck"_s);
    setWindowTitle(u"Проверка аэротетради"_s);
    table_ = makeTable(this, {u"Лист"_s, u"Ячейка"_s, u"Что не так"_s});
    table_->setObjectName(u"lstProblems"_s);
    QDialogButtonBox* buttons = frame(this, summary_, table_);
    recheck_ = buttons->addButton(u"Проверить снова"_s, QDialogButtonBox::ActionRole);
    recheck_->setObjectName(u"cmdRecheck"_s);
    // Hidden until setCheck supplies something to run; an empty function hides it again.
    recheck_->setVisible(false);
    connect(recheck_, &QPushButton::clicked, this, &LogbookCheckWindow::runCheck);
    connect(table_, &QTableWidget::itemActivated, this, [this](QTableWidgetItem* chosen) {
        const int row = chosen->row();
        // Takes the sheet from column 0 and the cell from column 1, as showReport fills them. A
        // change in the column order must be made in both places.
        emit cellChosen(table_->item(row, 0)->text(), table_->item(row, 1)->text());
    });
    resizeWithinScreen(this, QSize(760, 420));
}

void LogbookCheckWindow::setCheck(Check check) {
    check_ = std::move(check);
    recheck_->setVisible(bool(check_));
}

void LogbookCheckWindow::runCheck() {
    if (!check_) return;
    table_->setRowCount(0);
    summary_->setText(u"Проверка..."_s);
    // The check runs in this same call, before control returns to the event loop, so without an
    // immediate repaint the waiting text would not be seen.
    summary_->repaint();
    const auto checked = check_();
    if (checked)
        showReport(checked.value());
    else
        showFailure(checked.error().text());
}

void LogbookCheckWindow::showReport(const LogbookCheckReport& report) {
    // Cleared here too, since a report can be shown without going through runCheck, and rows are
    // appended below.
    table_->setRowCount(0);
    for (const LogbookProblem& p : report.problems) {
        const int row = table_->rowCount();
        table_->insertRow(row);
        table_->setItem(row, 0, item(p.sheet));
        table_->setItem(row, 1, item(p.cell));
        // A warning is marked in its text only. It counts as a remark in the summary like an
        // error, so a report with warnings alone does not say that no errors were found.
        table_->setItem(row, 2, item(p.warning ? p.message + u" (предупреждение)"_s : p.message));
    }
    fitColumns(table_);
    const QString counted = u"Полётов: %1, месяцев: %2. "_s.arg(report.flights).arg(report.months);
    summary_->setText(
        report.problems.empty()
            ? counted + u"Ошибок не найдено."_s
            : counted + u"Найдено замечаний: %1. Выберите строку, чтобы открыть ячейку в просмотре."_s.arg(
                            report.problems.size()));
}

void LogbookCheckWindow::showFailure(const QString& message) {
    table_->setRowCount(0);
    summary_->setText(message);
}

QColor currencyStatusColour(CurrencyStatus status) {
    switch (status) {
    case CurrencyStatus::Never:
        return QColor(0xE0, 0xE0, 0xE0);
    case CurrencyStatus::Expired:
        return QColor(0xF4, 0xB6, 0xB6);
    case CurrencyStatus::Expiring:
        return QColor(0xFA, 0xE3, 0x9C);
    case CurrencyStatus::Valid:
        return QColor(0xC4, 0xE8, 0xC0);
    }
    // Reached only by a value outside the four states; the invalid colour returned sets no
    // particular background.
    return {};
}

CurrencyWindow::CurrencyWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(u"frmCurrency"_s);
    setWindowTitle(u"Допуски"_s);
    table_ = makeTable(this, {u"Допуск"_s, u"Последний полёт"_s, u"Действует до"_s, u"Состояние"_s});
    table_->setObjectName(u"lstCurrency"_s);
    frame(this, summary_, table_);
    resizeWithinScreen(this, QSize(640, 320));
}

void CurrencyWindow::showStates(const std::vector<CurrencyState>& states, const QDate& today) {
    table_->setRowCount(0);
    // A dash stands for a missing date, such as that of a rule with no last flight.
    const auto date = [](const std::optional<QDate>& d) { return d ? d->toString(u"dd.MM.yy"_s) : u"—"_s; };
    for (const CurrencyState& s : states) {
        const int row = table_->rowCount();
        table_->insertRow(row);
        table_->setItem(row, 0, item(s.name));
        table_->setItem(row, 1, item(date(s.last)));
        table_->setItem(row, 2, item(date(s.validUntil)));
        table_->setItem(row, 3, item(currencyStatusText(s.status)));
        for (int c = 0; c < table_->columnCount(); ++c) {
            table_->item(row, c)->setBackground(currencyStatusColour(s.status));
            // The backgrounds are pale whatever the desktop theme, so the text is fixed to black;
            // a dark theme's light text would be hard to read on them.
            table_->item(row, c)->setForeground(QColor(Qt::black));
        }
    }
    fitColumns(table_);
    summary_->setText(
        u"На %1, по правилам файла Currency.csv в папке программы."_s.arg(today.toString(u"dd.MM.yyyy"_s)));
}

void CurrencyWindow::showFailure(const QString& message) {
    // Old states go before the message is shown, so an error never stands above rows from an
    // earlier reading.
    table_->setRowCount(0);
    summary_->setText(message);
}

} // namespace skyledger
