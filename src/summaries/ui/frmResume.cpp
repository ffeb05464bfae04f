/*
 * Lets the user choose a period, computes the totals for it and shows the progress. The option
 * buttons show or hide the date fields; the compute button gathers the choice in periodChoice and
 * passes it to runTotals with an environment of callbacks. Through these the run can make sure of
 * the logbook, hide this window, show a sheet or print, without knowing the window itself. The
 * shared state, the program folder and the main window come from the caller, and closing this
 * window brings the main window back.
 */
#include "summaries/ui/frmResume.h"

#include "base/MainWindowControl.h"
#include "gui/HelpWindow.h"
#include "gui/QtUserDialogs.h"
#include "gui/TextFit.h"
#include "gui/WidgetProgress.h"
#include "logbook/EnsureLogbook.h"
#include "summaries/TotalsRun.h"
#include "summaries/ui/TotalsPrinting.h"
#include "workbook/model/Workbook.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

// Hands the same pointer back in its own type, so a control can be created, named and stored in
// its typed member in one expression.
template <typename W> W* named(W* widget, const char16_t* name) {
    widget->setObjectName(QString::fromUtf16(name));
    return widget;
}

// A control hidden until "период с" is chosen keeps its place, so the window does not jump.
void keepPlaceWhenHidden(QWidget* widget) {
    // The retained size is part of the size policy, so it is set on a copy and written back;
    // changing the copy alone would have no effect.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
    widget->setVisible(false);
}

} // namespace

frmResume::frmResume(SharedState& state, const QString& programDir, MainWindowControl& mainWindow,
                     QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state), programDir_(programDir), mainWindow_(mainWindow) {
    setObjectName(u"frmResume"_s);
    setWindowTitle(u"Итоги"_s);
    // Closing destroys the window, so it must be created with new and not used by its owner
    // afterwards. Hiding it, as a run may do, does not destroy it.
    setAttribute(Qt::WA_DeleteOnClose);
    addHelpKey(this, programDir_, kHelpTotalsTopic);

    fraResume = named(new QGroupBox(u"Подбить итоги за..."_s, this), u"fraResume");
    // The five options have the same parent, fraResume, and Qt keeps such radio buttons exclusive:
    // choosing one clears the others. They must stay under one parent, although the last sits in a
    // layout of its own.
    optCurMonthSum = named(new QRadioButton(u"текущий месяц"_s, fraResume), u"optCurMonthSum");
    optLastMonth = named(new QRadioButton(u"истекший месяц"_s, fraResume), u"optLastMonth");
    optCurYear = named(new QRadioButton(u"текущий год"_s, fraResume), u"optCurYear");
    optLastYear = named(new QRadioButton(u"истекший год"_s, fraResume), u"optLastYear");
    optPeriod = named(new QRadioButton(u"период с"_s, fraResume), u"optPeriod");
    txtC = named(new QLineEdit(fraResume), u"txtC");
    Label1 = named(new QLabel(u"по"_s, fraResume), u"Label1");
    Label1->setAlignment(Qt::AlignCenter);
    txtPo = named(new QLineEdit(fraResume), u"txtPo");
    // The date boxes show a whole date, a four-digit year included.
    for (QLineEdit* date : {txtC, txtPo})
        date->setMinimumWidth(lineEditWidthFor(date, u"00.00.0000"_s));
    lblEtention = named(new QLabel(u"Внимание!"_s, fraResume), u"lblEtention");
    lblEtention->setStyleSheet(u"color: red;"_s);
    lblObrazec = named(new QLabel(u"Даты вводить по образцу 24.09.04 "_s, fraResume), u"lblObrazec");
    cmdItog = named(new QPushButton(u"Считать"_s, fraResume), u"cmdItog");
    GrooveProgress1 = named(new QProgressBar(fraResume), u"GrooveProgress1");
    GrooveProgress1->setTextVisible(false);
    lblCurOperation = named(new QLabel(fraResume), u"lblCurOperation");
    lblCurOperation->setWordWrap(true);
    // Room for two lines of the status, so that a longer one does not push the window about.
    lblCurOperation->setMinimumHeight(2 * lblCurOperation->fontMetrics().lineSpacing());
    lblCurOperation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cmdHelp = named(new QPushButton(u"Помощь"_s, fraResume), u"cmdHelp");

    // The options one under another, the period's dates beside "период с", the date example under
    // them, the two buttons, then the status line and the progress bar.
    auto* period = new QHBoxLayout;
    period->addWidget(optPeriod);
    period->addWidget(txtC);
    period->addWidget(Label1);
    period->addWidget(txtPo);
    period->addStretch();
    auto* example = new QHBoxLayout;
    example->addWidget(lblEtention);
    example->addWidget(lblObrazec);
    example->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    buttons->addWidget(cmdItog);
    buttons->addStretch();

    auto* inner = new QVBoxLayout(fraResume);
    // An option takes the clicks on its circle and caption only, as wide as they are.
    for (QRadioButton* option : {optCurMonthSum, optLastMonth, optCurYear, optLastYear})
        inner->addWidget(option, 0, Qt::AlignLeft);
    inner->addLayout(period);
    inner->addLayout(example);
    // Half a text line, so the gap grows with the font.
    inner->addSpacing(fontMetrics().height() / 2);
    inner->addLayout(buttons);
    inner->addWidget(lblCurOperation);
    inner->addWidget(GrooveProgress1);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(fraResume);
    // Keeps the window from being made smaller than its contents need, while it can still be
    // enlarged.
    outer->setSizeConstraint(QLayout::SetMinimumSize);

    // The tab order is the order of the controls above.
    QWidget* order[] = {optCurMonthSum, optLastMonth, optCurYear, optLastYear, optPeriod,
                        txtC,           txtPo,        cmdItog,    cmdHelp};
    // Each call links one pair of neighbours, so nine controls take eight calls; the loop stops at
    // i = 7, which links the last two.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    // Done after the layouts are filled and before the window takes its size hint, so the first
    // size already has room for these hidden controls.
    for (QWidget* w :
         {static_cast<QWidget*>(txtC), static_cast<QWidget*>(txtPo), static_cast<QWidget*>(lblEtention),
          static_cast<QWidget*>(lblObrazec), static_cast<QWidget*>(GrooveProgress1)})
        keepPlaceWhenHidden(w);
    resize(sizeHint());

    // Connected to clicked, which a user's action sends but setChecked does not. Code that checks
    // an option itself must therefore update the fields itself, as showEvent does.
    for (QRadioButton* o : {optCurMonthSum, optLastMonth, optCurYear, optLastYear})
        connect(o, &QRadioButton::clicked, this, &frmResume::updatePeriodFields);
    connect(optPeriod, &QRadioButton::clicked, this, &frmResume::periodChosen);
    connect(cmdItog, &QPushButton::clicked, this, &frmResume::computeTotals);
    connect(cmdHelp, &QPushButton::clicked, this, &frmResume::showHelp);
}

PeriodChoice frmResume::periodChoice() const {
    PeriodChoice choice;
    // No branch for the current month: with that option, or with none chosen, the option stays as
    // PeriodChoice sets it by default.
    if (optLastMonth->isChecked())
        choice.option = PeriodOption::LastMonth;
    else if (optCurYear->isChecked())
        choice.option = PeriodOption::CurrentYear;
    else if (optLastYear->isChecked())
        choice.option = PeriodOption::LastYear;
    else if (optPeriod->isChecked())
        choice.option = PeriodOption::FreePeriod;
    // The texts are copied as typed and whatever the option, so they may be empty or hold dates
    // left from an earlier choice. Nothing is checked here.
    choice.startText = txtC->text();
    choice.endText = txtPo->text();
    return choice;
}

void frmResume::setStatusLine(const QString& text) {
    lblCurOperation->setText(text);
}

void frmResume::updatePeriodFields() {
    // Only hides: with the free period chosen the fields are left to periodChosen, which shows
    // them.
    if (optPeriod->isChecked()) return;
    // The typed dates stay in the hidden fields for the next time "период с" is chosen.
    for (QWidget* w : {static_cast<QWidget*>(txtC), static_cast<QWidget*>(txtPo),
                       static_cast<QWidget*>(lblEtention), static_cast<QWidget*>(lblObrazec)})
        w->setVisible(false);
}

void frmResume::periodChosen() {
    // The counterpart of updatePeriodFields. The two name the same four widgets, and a control
    // added to one list belongs in the other too, or it would stay shown or hidden.
    if (!optPeriod->isChecked()) return;
    for (QWidget* w : {static_cast<QWidget*>(txtC), static_cast<QWidget*>(txtPo),
                       static_cast<QWidget*>(lblEtention), static_cast<QWidget*>(lblObrazec)})
        w->setVisible(true);
}

void frmResume::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window can be hidden during a run and shown again; the first option is set on the first
    // showing only, so later the user's own choice is kept.
    if (shownOnce_) return;
    // The first control of the tab order takes the focus, and with it the option is chosen.
    shownOnce_ = true;
    optCurMonthSum->setChecked(true);
    optCurMonthSum->setFocus();
    // Needed because setChecked sends no clicked signal.
    updatePeriodFields();
}

void frmResume::closeEvent(QCloseEvent* event) {
    // The main window is shown before this one goes away, and the event is accepted, so closing is
    // never refused.
    mainWindow_.showMainWindow();
    event->accept();
}

void frmResume::computeTotals() {
    QtUserDialogs boxes(this);
    // The override, when set, takes the place of the real message boxes. The reference may point
    // at the local `boxes`, so it is good only until this function returns.
    UserDialogs& dialogs = dialogsOverride ? *dialogsOverride : boxes;
    WidgetProgress progress(GrooveProgress1, lblCurOperation);
    // Filled by position, so the entries must follow the order of the fields in
    // TotalsRunEnvironment. Several callbacks capture local variables by reference; they may be
    // called during runTotals but must not be kept after it.
    TotalsRunEnvironment env{
        programDir_,
        today(),
        state_,
        dialogs,
        progress,
        mainWindow_,
        [&] { return bool(ensureLogbook(programDir_, state_, dialogs, progress, mainWindow_)); },
        [this] { hide(); },
        [this](const QString& sheet) {
            if (showLogbook) showLogbook(sheet);
        },
        [this, &dialogs](const xls::Workbook& book, int sheetIndex) {
            // Passes this window as parent for the PDF file dialog, which is offered when no
            // printer is installed.
            return printTotalsOnDefaultPrinter(book.sheet(sheetIndex), dialogs, this);
        },
        {}};
    // The choice is read from the controls now, after the environment is ready; what is changed in
    // them later does not affect this run.
    runTotals(periodChoice(), env);
}

void frmResume::showHelp() {
    showHelpTopic(this, programDir_, kHelpTotalsTopic);
}

} // namespace skyledger
