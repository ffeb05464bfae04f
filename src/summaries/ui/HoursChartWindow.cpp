/*
 * Shows one year's flying hours as a painted chart with a summary line and writes the picture to a
 * file. A year comes either from the box, through yearChosen, or from the owner, through showYear;
 * both settle shownYear_ and then call reload, which asks the reader for the hours and hands a
 * fresh model to the view. The view's model is the shared state: without one the view paints a
 * blank ground and there is nothing to save. The constructor reads nothing, so the owner must call
 * reload or showYear to fill the window.
 */
#include "summaries/ui/HoursChartWindow.h"

#include "gui/QtUserDialogs.h"
#include "gui/WindowPlacement.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace skyledger {

HoursChartView::HoursChartView(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void HoursChartView::setModel(std::optional<HoursChartModel> model) {
    model_ = std::move(model);
    update();
}

QSize HoursChartView::minimumSizeHint() const {
    return hoursChartMinimumSize(font(), this).toSize();
}

QSize HoursChartView::sizeHint() const {
    // Half as large again as the minimum: 400 × 240 gives 600 × 360.
    return minimumSizeHint() * 3 / 2;
}

void HoursChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The white ground is painted first, so a view whose model was taken away shows blank rather
    // than the former chart.
    if (!model_) return;
    painter.setFont(font());
    paintHoursChart(painter, QRectF(rect()), *model_);
}

void HoursChartView::changeEvent(QEvent* event) {
    // The minimum size is measured from the font, so the layout has to ask for the size hints
    // again when the font changes.
    if (event->type() == QEvent::FontChange) updateGeometry();
    QWidget::changeEvent(event);
}

HoursChartWindow::HoursChartWindow(Reader reader, int year, QWidget* parent)
    : QDialog(parent), reader_(std::move(reader)) {
    setObjectName(u"frmChart"_s);
    setWindowTitle(u"Налёт по месяцам"_s);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* yearLabel = new QLabel(u"&Год:"_s, this);
    spnYear = new QSpinBox(this);
    spnYear->setObjectName(u"spnYear"_s);
    // Any four-digit year can be typed, so that one outside the logbook's years is told, not
    // silently refused keystroke by keystroke; a year is taken on Enter (or leaving the box).
    spnYear->setRange(1000, 9999);
    spnYear->setKeyboardTracking(false);
    // The box accepts 1000 to 9999, but shownYear_ must stay within the logbook's years, since it
    // is what reload reads and what a refused entry falls back to.
    shownYear_ = std::clamp(year, kFirstHoursYear, kLastHoursYear);
    spnYear->setValue(shownYear_);
    yearLabel->setBuddy(spnYear);
    lblChart = new QLabel(this);
    lblChart->setObjectName(u"lblChart"_s);
    lblChart->setWordWrap(true);
    top->addWidget(yearLabel);
    top->addWidget(spnYear);
    top->addSpacing(12);
    top->addWidget(lblChart, 1);
    layout->addLayout(top);
    picChart = new HoursChartView(this);
    picChart->setObjectName(u"picChart"_s);
    layout->addWidget(picChart, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(u"Закрыть"_s);
    cmdSave = buttons->addButton(u"&Сохранить рисунок…"_s, QDialogButtonBox::ActionRole);
    cmdSave->setObjectName(u"cmdSave"_s);
    // Enter in the year box applies the year; it presses no button.
    for (QAbstractButton* button : buttons->buttons())
        if (auto* push = qobject_cast<QPushButton*>(button)) push->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cmdSave, &QPushButton::clicked, this, &HoursChartWindow::saveChart);
    layout->addWidget(buttons);
    // Connected after the first setValue, so that filling the box during construction does not
    // start a reading.
    connect(spnYear, &QSpinBox::valueChanged, this, &HoursChartWindow::yearChosen);
    resizeWithinScreen(this, sizeHint().expandedTo(QSize(900, 560)));
}

void HoursChartWindow::yearChosen(int year) {
    // Both bounds are themselves allowed. A refused year leaves shownYear_ untouched, so it still
    // names the year to go back to.
    if (year >= kFirstHoursYear && year <= kLastHoursYear) {
        shownYear_ = year;
        reload();
        return;
    }
    {
        // With signals on, putting the old year back would call yearChosen again and read the
        // logbook for a chart that is already in view. The block ends before the message opens.
        const QSignalBlocker blocker(spnYear);
        spnYear->setValue(shownYear_);
    }
    QtUserDialogs(this).tell(windowTitle(),
                             u"Год %1 не годится: налёт по месяцам показывается за годы от %2 до %3 "
                             u"(в датах аэротетради год записан двумя цифрами)."_s.arg(year)
                                 .arg(kFirstHoursYear)
                                 .arg(kLastHoursYear),
                             MessageIcon::Exclamation);
}

void HoursChartWindow::showYear(int year) {
    {
        // Blocked so that the reading happens once, in the reload below, and also happens when the
        // box already holds this year and would report no change.
        const QSignalBlocker blocker(spnYear);
        shownYear_ = std::clamp(year, kFirstHoursYear, kLastHoursYear);
        spnYear->setValue(shownYear_);
    }
    reload();
}

void HoursChartWindow::reload() {
    const int year = shownYear_;
    const auto hours = reader_(year);
    if (!hours) {
        // A failed reading drops the model and disables saving together, so the chart of another
        // year cannot stay beside the error text or be saved under it.
        picChart->setModel(std::nullopt);
        cmdSave->setEnabled(false);
        lblChart->setText(hours.error().text());
        return;
    }
    // An empty `today` function passes a null date, the same as the default argument of
    // hoursChartModel.
    picChart->setModel(hoursChartModel(hours.value(), today ? today() : QDate()));
    cmdSave->setEnabled(true);
    double day = 0, night = 0, smu = 0;
    for (const MonthHours& m : hours->months) {
        day += m.dayDays;
        night += m.nightDays;
        smu += m.smuDays;
    }
    // The total is day plus night. The complex-weather time is reported beside it and not added:
    // 30 h by day and 10 h by night, 5 h of them in complex weather, make 40 h in all.
    QString text =
        hours->flights() == 0
            ? u"За %1 год полётов нет."_s.arg(year)
            : u"Полётов: %1; всего %2 (день %3, ночь %4), в СМУ %5."_s.arg(hours->flights())
                  .arg(durationText(day + night), durationText(day), durationText(night), durationText(smu));
    // Tested apart from the flight count, so the note can follow either form of the line.
    if (hours->unmarkedFlights > 0)
        text += u" Без отметки «Д» или «Н»: %1 — не входят, как и в итоги."_s.arg(hours->unmarkedFlights);
    lblChart->setText(text);
}

void HoursChartWindow::saveChart() {
    if (!picChart->model()) return;
    const QString pdf = u"Документ PDF (*.pdf)"_s;
    QString filter;
    QString path =
        QFileDialog::getSaveFileName(this, u"Сохранить рисунок"_s, u"Налёт %1.png"_s.arg(spnYear->value()),
                                     u"Рисунок PNG (*.png);;"_s + pdf, &filter);
    if (path.isEmpty()) return;
    // A name that isHoursChartFileName turns down gets its suffix from the filter chosen in the
    // dialog: with the PDF filter ".pdf" is appended, otherwise ".png".
    if (!isHoursChartFileName(path)) path += filter == pdf ? u".pdf"_s : u".png"_s;
    // The view's font goes along, so the file is drawn with the same font as the chart on screen.
    const Status written = writeHoursChart(*picChart->model(), path, picChart->font());
    QtUserDialogs dialogs(this);
    if (!written)
        dialogs.tell(windowTitle(), written.error().text(), MessageIcon::Exclamation);
    else
        dialogs.tell(windowTitle(), u"Рисунок сохранён: %1"_s.arg(QDir::toNativeSeparators(path)),
                     MessageIcon::Information);
}

} // namespace skyledger
