#include "summaries/ui/frmResume.h"

#include "base/MainWindowControl.h"
#include "gui/HelpWindow.h"
#include "gui/QtUserDialogs.h"
#include "gui/WidgetProgress.h"
#include "logbook/EnsureLogbook.h"
#include "summaries/TotalsRun.h"
#include "summaries/ui/TotalsPrinting.h"
#include "workbook/model/Workbook.h"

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

// The window was laid out in twips; 15 twips make a pixel at the usual 96 dpi.
QRect twips(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

template <typename W> W* placed(W* widget, const char16_t* name, const QRect& geometry) {
    widget->setObjectName(QString::fromUtf16(name));
    widget->setGeometry(geometry);
    return widget;
}

} // namespace

frmResume::frmResume(SharedState& state, const QString& programDir, MainWindowControl& mainWindow,
                     QWidget* parent)
    : QWidget(parent, Qt::Window), m_state(state), m_programDir(programDir), m_mainWindow(mainWindow) {
    setObjectName(u"frmResume"_s);
    setWindowTitle(u"Итоги"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twips(0, 0, 120 + 4575 + 120, 120 + 3615 + 120).size());

    fraResume =
        placed(new QGroupBox(u"Подбить итоги за..."_s, this), u"fraResume", twips(120, 120, 4575, 3615));
    optCurMonthSum = placed(new QRadioButton(u"текущий месяц"_s, fraResume), u"optCurMonthSum",
                            twips(120, 360, 1815, 255));
    optLastMonth =
        placed(new QRadioButton(u"истекший месяц"_s, fraResume), u"optLastMonth", twips(120, 720, 1695, 255));
    optCurYear =
        placed(new QRadioButton(u"текущий год"_s, fraResume), u"optCurYear", twips(120, 1080, 1335, 255));
    optLastYear =
        placed(new QRadioButton(u"истекший год"_s, fraResume), u"optLastYear", twips(120, 1440, 1455, 255));
    optPeriod = placed(new QRadioButton(u"период с"_s, fraResume), u"optPeriod", twips(120, 1800, 975, 255));
    txtC = placed(new QLineEdit(fraResume), u"txtC", twips(1200, 1800, 735, 285));
    Label1 = placed(new QLabel(u"по"_s, fraResume), u"Label1", twips(1920, 1800, 375, 255));
    Label1->setAlignment(Qt::AlignCenter);
    txtPo = placed(new QLineEdit(fraResume), u"txtPo", twips(2400, 1800, 735, 285));
    lblEtention = placed(new QLabel(u"Внимание!"_s, fraResume), u"lblEtention", twips(120, 2160, 855, 255));
    lblEtention->setStyleSheet(u"color: red;"_s);
    lblObrazec = placed(new QLabel(u"Даты вводить по образцу 24.09.04 "_s, fraResume), u"lblObrazec",
                        twips(1080, 2160, 2655, 255));
    cmdItog = placed(new QPushButton(u"Считать"_s, fraResume), u"cmdItog", twips(1440, 2520, 975, 255));
    GrooveProgress1 = placed(new QProgressBar(fraResume), u"GrooveProgress1", twips(120, 3240, 4335, 255));
    GrooveProgress1->setTextVisible(false);
    lblCurOperation = placed(new QLabel(fraResume), u"lblCurOperation", twips(120, 2880, 4335, 255));
    cmdHelp = placed(new QPushButton(u"Помощь"_s, fraResume), u"cmdHelp", twips(120, 2520, 855, 255));

    // The tab order is the order of the controls above.
    QWidget* order[] = {optCurMonthSum, optLastMonth, optCurYear, optLastYear, optPeriod,
                        txtC,           txtPo,        cmdItog,    cmdHelp};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    for (QWidget* w :
         {static_cast<QWidget*>(txtC), static_cast<QWidget*>(txtPo), static_cast<QWidget*>(lblEtention),
          static_cast<QWidget*>(lblObrazec), static_cast<QWidget*>(GrooveProgress1)})
        w->setVisible(false);

    for (QRadioButton* o : {optCurMonthSum, optLastMonth, optCurYear, optLastYear})
        connect(o, &QRadioButton::clicked, this, &frmResume::UpdatePeriodFields);
    connect(optPeriod, &QRadioButton::clicked, this, &frmResume::optPeriod_Click);
    connect(cmdItog, &QPushButton::clicked, this, &frmResume::cmdItog_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmResume::cmdHelp_Click);
}

PeriodChoice frmResume::periodChoice() const {
    PeriodChoice choice;
    if (optLastMonth->isChecked())
        choice.option = PeriodOption::LastMonth;
    else if (optCurYear->isChecked())
        choice.option = PeriodOption::CurrentYear;
    else if (optLastYear->isChecked())
        choice.option = PeriodOption::LastYear;
    else if (optPeriod->isChecked())
        choice.option = PeriodOption::FreePeriod;
    choice.startText = txtC->text();
    choice.endText = txtPo->text();
    return choice;
}

void frmResume::setStatusLine(const QString& text) {
    lblCurOperation->setText(text);
}

void frmResume::UpdatePeriodFields() {
    if (optPeriod->isChecked()) return;
    // The typed dates stay in the hidden fields for the next time "период с" is chosen.
    for (QWidget* w : {static_cast<QWidget*>(txtC), static_cast<QWidget*>(txtPo),
                       static_cast<QWidget*>(lblEtention), static_cast<QWidget*>(lblObrazec)})
        w->setVisible(false);
}

void frmResume::optPeriod_Click() {
    if (!optPeriod->isChecked()) return;
    for (QWidget* w : {static_cast<QWidget*>(txtC), static_cast<QWidget*>(txtPo),
                       static_cast<QWidget*>(lblEtention), static_cast<QWidget*>(lblObrazec)})
        w->setVisible(true);
}

void frmResume::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shownOnce) return;
    // The first control of the tab order takes the focus, and with it the option is chosen.
    m_shownOnce = true;
    optCurMonthSum->setChecked(true);
    optCurMonthSum->setFocus();
    UpdatePeriodFields();
}

void frmResume::closeEvent(QCloseEvent* event) {
    m_mainWindow.showMainWindow();
    event->accept();
}

void frmResume::cmdItog_Click() {
    QtUserDialogs boxes(this);
    UserDialogs& dialogs = dialogsOverride ? *dialogsOverride : boxes;
    WidgetProgress progress(GrooveProgress1, lblCurOperation);
    TotalsRunEnvironment env{
        m_programDir,
        today(),
        m_state,
        dialogs,
        progress,
        m_mainWindow,
        [&] { return bool(EnsureLogbook(m_programDir, m_state, dialogs, progress, m_mainWindow)); },
        [this] { hide(); },
        [this](const QString& sheet) {
            if (showLogbook) showLogbook(sheet);
        },
        [this, &dialogs](const xls::Workbook& book, int sheetIndex) {
            return printTotalsOnDefaultPrinter(book.sheet(sheetIndex), dialogs, this);
        }};
    RunTotals(periodChoice(), env);
}

void frmResume::cmdHelp_Click() {
    showHelpTopic(this, m_programDir, 23);
}

} // namespace skyledger
