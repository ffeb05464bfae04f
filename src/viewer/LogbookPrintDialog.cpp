/*
 * Asks which part of the logbook to print and under what page header, and turns the answer into a
 * LogbookPrintRequest. The constructor keeps the months and the selected rows it was given,
 * because request() maps the chosen list entry and the rows option back to them. Typed dates leave
 * as plain text, so judging them is up to whoever handles the request.
 */
#include "viewer/LogbookPrintDialog.h"

#include "base/DateText.h"
#include "logbook/MonthCaption.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace skyledger {

LogbookPrintDialog::LogbookPrintDialog(const std::vector<QDate>& months,
                                       std::optional<std::pair<int, int>> selectedRows, const QString& header,
                                       bool toPdf, QWidget* parent)
    : QDialog(parent), months_(months), rows_(selectedRows) {
    setObjectName(u"frmPrintLogbook"_s);
    setWindowTitle(toPdf ? u"Сохранить аэротетрадь в PDF"_s : u"Печать аэротетради"_s);

    auto* what = new QGroupBox(u"Что печатать"_s, this);
    auto* grid = new QGridLayout(what);
    optAll_ = new QRadioButton(u"Вся аэротетрадь"_s, what);
    optAll_->setObjectName(u"optAll"_s);
    optMonth_ = new QRadioButton(u"Месяц"_s, what);
    optMonth_->setObjectName(u"optMonth"_s);
    cboMonth_ = new QComboBox(what);
    cboMonth_->setObjectName(u"cboMonth"_s);
    // One entry per month in the order of months_, which request() relies on when it uses the list
    // index to find the date. monthName is given the number as two digits, so March goes in as
    // "03".
    for (const QDate& m : months_)
        cboMonth_->addItem(monthName(u"%1"_s.arg(m.month(), 2, 10, QChar(u'0'))) + u' ' +
                           QString::number(m.year()));
    optPeriod_ = new QRadioButton(u"Период с"_s, what);
    optPeriod_->setObjectName(u"optPeriod"_s);
    txtFrom_ = new QLineEdit(what);
    txtFrom_->setObjectName(u"txtFrom"_s);
    txtTo_ = new QLineEdit(what);
    txtTo_->setObjectName(u"txtTo"_s);
    for (QLineEdit* e : {txtFrom_, txtTo_}) {
        e->setPlaceholderText(u"ДД.ММ.ГГ"_s);
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(u"00.00.0000"_s) + 16);
    }
    // Offers the first month of the list as the free period, from the date given to the month's
    // last day: 01.02.2024 leads to an end on 29 February. Without months both fields stay empty.
    if (!months_.empty()) {
        txtFrom_->setText(dateToText(months_.front()));
        txtTo_->setText(dateToText(
            QDate(months_.front().year(), months_.front().month(), months_.front().daysInMonth())));
    }
    // The rows are counted from 0 inside and from 1 on screen, so the pair 4 and 9 reads as 5–10.
    optRows_ =
        new QRadioButton(rows_ ? u"Выделенные строки %1–%2"_s.arg(rows_->first + 1).arg(rows_->second + 1)
                               : u"Выделенные строки (выделите их на листе)"_s,
                         what);
    optRows_->setObjectName(u"optRows"_s);
    optRows_->setEnabled(rows_.has_value());

    grid->addWidget(optAll_, 0, 0, 1, 4);
    grid->addWidget(optMonth_, 1, 0);
    grid->addWidget(cboMonth_, 1, 1, 1, 3);
    grid->addWidget(optPeriod_, 2, 0);
    grid->addWidget(txtFrom_, 2, 1);
    grid->addWidget(new QLabel(u"по"_s, what), 2, 2);
    grid->addWidget(txtTo_, 2, 3);
    grid->addWidget(optRows_, 3, 0, 1, 4);
    grid->setColumnStretch(4, 1);

    txtHeader_ = new QLineEdit(header, this);
    txtHeader_->setObjectName(u"txtHeader"_s);
    txtHeader_->setToolTip(u"Печатается вверху каждой страницы и запоминается для следующих раз"_s);
    auto* form = new QFormLayout;
    form->addRow(u"Заголовок страниц:"_s, txtHeader_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(toPdf ? u"Сохранить…"_s : u"Печать…"_s);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(u"cmdOK"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"Отмена"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(what);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // Choosing a month or typing a date picks its option.
    connect(cboMonth_, &QComboBox::activated, optMonth_, [this] { optMonth_->setChecked(true); });
    // textEdited reports typing and not setText, so filling the fields from code does not pick the
    // period option.
    for (QLineEdit* e : {txtFrom_, txtTo_})
        connect(e, &QLineEdit::textEdited, optPeriod_, [this] { optPeriod_->setChecked(true); });
    (rows_ ? optRows_ : months_.empty() ? optAll_ : optMonth_)->setChecked(true);
    // The month option is disabled only when the line above has not chosen it: with no months the
    // start falls to the selected rows or to the whole logbook.
    cboMonth_->setEnabled(!months_.empty());
    optMonth_->setEnabled(!months_.empty());
}

// For the whole logbook no branch applies and the request goes out as constructed, so its default
// scope has to mean everything. The same happens if the month option is checked with no entry in
// the list.
LogbookPrintRequest LogbookPrintDialog::request() const {
    LogbookPrintRequest r;
    if (optRows_->isChecked() && rows_) {
        r.scope = LogbookPrintScope::Rows;
        r.firstRow = rows_->first;
        r.lastRow = rows_->second;
    } else if (optMonth_->isChecked() && cboMonth_->currentIndex() >= 0) {
        r.scope = LogbookPrintScope::Period;
        // A past month is asked for as the "current" one by moving today: choosing March 2024
        // sends CurrentMonth with a date in March 2024. The real date plays no part in the
        // request.
        r.period = PeriodChoice{PeriodOption::CurrentMonth, {}, {}};
        r.today = months_[static_cast<size_t>(cboMonth_->currentIndex())];
    } else if (optPeriod_->isChecked()) {
        r.scope = LogbookPrintScope::Period;
        r.period = PeriodChoice{PeriodOption::FreePeriod, txtFrom_->text(), txtTo_->text()};
    }
    return r;
}

// Outer blanks are dropped, so a header of spaces alone comes back empty.
QString LogbookPrintDialog::header() const {
    return txtHeader_->text().trimmed();
}

} // namespace skyledger
