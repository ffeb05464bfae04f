/*
 * Counts a squadron's totals from a folder of pilots' logbooks over a chosen period, shows them as
 * a table and saves them as a workbook. A run goes from cmdCount_Click through squadronLogbooks
 * and summariseSquadron into summary_, and showSummary fills the table from there. Saving writes
 * that stored summary without counting again, so what is saved is what the table was filled from.
 * For the same reason a change of folder, dates or period option drops the summary through
 * clearSummary, and saving stays disabled until a run has found at least one pilot.
 */
#include "summaries/ui/frmSquadron.h"

#include "base/UserDialogs.h"
#include "gui/WindowPlacement.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

const QString kTitle = u"Сводка эскадрильи"_s;

// Hands back the same pointer with its own type, so a widget can be created, named and stored in
// one expression. The object name is what QObject::findChild looks a widget up by.
template <typename W> W* named(W* widget, const char16_t* name) {
    widget->setObjectName(QString::fromUtf16(name));
    return widget;
}

// A column caption broken into short lines, so that fourteen columns fit a screen.
QString headerText(const QString& caption) {
    // Packs words greedily: a word joins the last line while that line, a space and the word stay
    // within 10 characters. Words of 5, 4 and 3 letters give two lines, since 5+1+4 is 10 but
    // 10+1+3 is 14. A longer word gets a line of its own and is not cut; repeated spaces vanish.
    QStringList lines;
    for (const QString& word : caption.split(u' ', Qt::SkipEmptyParts)) {
        if (!lines.isEmpty() && lines.last().size() + 1 + word.size() <= 10)
            lines.last() += u' ' + word;
        else
            lines << word;
    }
    return lines.join(u'\n');
}

// Right alignment lines the figures up by their last digits. The item has no owner until setItem
// gives it to the table.
QTableWidgetItem* figureItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

frmSquadron::frmSquadron(UserDialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs) {
    setObjectName(u"frmSquadron"_s);
    setWindowTitle(kTitle);

    txtFolder = named(new QLineEdit(this), u"txtFolder");
    txtFolder->setPlaceholderText(u"папка, где лежат аэротетради лётчиков (.xls)"_s);
    auto* cmdFolder = named(new QPushButton(u"Выбрать…"_s, this), u"cmdFolder");
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(u"Папка:"_s, this));
    folderRow->addWidget(txtFolder, 1);
    folderRow->addWidget(cmdFolder);

    auto* fraPeriod = named(new QGroupBox(u"Период"_s, this), u"fraPeriod");
    optCurMonth = named(new QRadioButton(u"текущий месяц"_s, fraPeriod), u"optCurMonth");
    optLastMonth = named(new QRadioButton(u"истекший месяц"_s, fraPeriod), u"optLastMonth");
    optCurYear = named(new QRadioButton(u"текущий год"_s, fraPeriod), u"optCurYear");
    optLastYear = named(new QRadioButton(u"истекший год"_s, fraPeriod), u"optLastYear");
    optPeriod = named(new QRadioButton(u"период с"_s, fraPeriod), u"optPeriod");
    txtC = named(new QLineEdit(fraPeriod), u"txtC");
    txtPo = named(new QLineEdit(fraPeriod), u"txtPo");
    for (QLineEdit* date : {txtC, txtPo}) {
        date->setPlaceholderText(u"24.09.04"_s);
        // Sized for a four-digit year, although the placeholder shows two digits; the 16 pixels
        // are added to the bare text width.
        date->setMaximumWidth(date->fontMetrics().horizontalAdvance(u"00.00.0000"_s) + 16);
        date->setEnabled(false);
    }
    // Checked before the signals are connected further down, so this first choice does not reach
    // clearSummary while the table and the labels are still null.
    optCurMonth->setChecked(true);
    // The fixed periods on one line, the free one below them, so that the window stays narrow
    // enough for a small screen with a large font.
    auto* periodGrid = new QGridLayout(fraPeriod);
    // Doubles as the column count: it ends at 4, so the options take columns 0 to 3, the empty
    // column 4 takes the spare width, and the free period's row spans all 5.
    int fixedPeriods = 0;
    for (QRadioButton* option : {optCurMonth, optLastMonth, optCurYear, optLastYear})
        periodGrid->addWidget(option, 0, fixedPeriods++);
    periodGrid->setColumnStretch(fixedPeriods, 1);
    auto* freeRow = new QHBoxLayout;
    freeRow->addWidget(optPeriod);
    freeRow->addWidget(txtC);
    freeRow->addWidget(new QLabel(u"по"_s, fraPeriod));
    freeRow->addWidget(txtPo);
    freeRow->addStretch(1);
    periodGrid->addLayout(freeRow, 1, 0, 1, fixedPeriods + 1);
    // toggled fires on leaving the option as well, so the date fields are disabled again when
    // another period is picked; their text is kept.
    connect(optPeriod, &QRadioButton::toggled, this, [this](bool on) {
        txtC->setEnabled(on);
        txtPo->setEnabled(on);
    });

    auto* cmdCount = named(new QPushButton(u"Считать"_s, this), u"cmdCount");
    cmdCount->setDefault(true);

    // The pilot's name takes column 0, so squadronColumns()[c] is shown in table column c + 1.
    // showSummary fills the rows by the same shift, and both must follow the same column list.
    QStringList headers{squadronPilotCaption()};
    for (const SquadronColumn& column : squadronColumns())
        headers << headerText(column.caption);
    lstPilots = named(new QTableWidget(0, static_cast<int>(headers.size()), this), u"lstPilots");
    lstPilots->setHorizontalHeaderLabels(headers);
    lstPilots->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstPilots->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstPilots->verticalHeader()->hide();
    lstPilots->setWordWrap(false);

    lblFailed = named(new QLabel(this), u"lblFailed");
    lblFailed->setWordWrap(true);
    lblFailed->setStyleSheet(u"color: #a00000;"_s);
    lblFailed->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(this);
    // ActionRole keeps the dialog open after a click, while the RejectRole button below ends it
    // through rejected.
    cmdSave = named(buttons->addButton(u"Сохранить…"_s, QDialogButtonBox::ActionRole), u"cmdSave");
    cmdSave->setEnabled(false);
    named(buttons->addButton(u"Закрыть"_s, QDialogButtonBox::RejectRole), u"cmdClose");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* countRow = new QHBoxLayout;
    countRow->addWidget(cmdCount);
    countRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(folderRow);
    layout->addWidget(fraPeriod);
    layout->addLayout(countRow);
    layout->addWidget(lstPilots, 1);
    layout->addWidget(lblFailed);
    layout->addWidget(buttons);

    // A table of another folder or period would be read as this one's.
    connect(txtFolder, &QLineEdit::textChanged, this, &frmSquadron::clearSummary);
    // These connections must stay below the creation of lstPilots, lblFailed and cmdSave, because
    // clearSummary uses all three without checking them.
    for (QLineEdit* date : {txtC, txtPo})
        connect(date, &QLineEdit::textChanged, this, &frmSquadron::clearSummary);
    for (QRadioButton* option : {optCurMonth, optLastMonth, optCurYear, optLastYear, optPeriod})
        connect(option, &QRadioButton::toggled, this, &frmSquadron::clearSummary);

    connect(cmdFolder, &QPushButton::clicked, this, &frmSquadron::cmdFolder_Click);
    connect(cmdCount, &QPushButton::clicked, this, &frmSquadron::cmdCount_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmSquadron::cmdSave_Click);

    // Set in the constructor because the dialogs need this window as their parent. Both Qt
    // functions return an empty string on cancel, and a replacement has to do the same, since the
    // click handlers take an empty answer as "do nothing".
    chooseFolder = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, u"Папка с аэротетрадями"_s, start);
    };
    chooseSummaryFile = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(this, u"Сохранить сводку"_s, suggested,
                                            u"Книга Excel 97-2003 (*.xls)"_s);
    };
    resizeWithinScreen(this, QSize(1100, 520));
}

// The field holds the path with the system's separators, so code that reads it converts back with
// fromNativeSeparators. A text that differs from the present one also clears the last summary
// through textChanged.
void frmSquadron::setFolder(const QString& folder) {
    txtFolder->setText(QDir::toNativeSeparators(folder));
}

// optCurMonth is not tested: for it the default PeriodChoice is returned, so this relies on that
// default being the current month. The typed dates are passed on as raw text, and for the free
// period only; nothing is parsed here.
PeriodChoice frmSquadron::periodChoice() const {
    PeriodChoice choice;
    if (optLastMonth->isChecked())
        choice.option = PeriodOption::LastMonth;
    else if (optCurYear->isChecked())
        choice.option = PeriodOption::CurrentYear;
    else if (optLastYear->isChecked())
        choice.option = PeriodOption::LastYear;
    else if (optPeriod->isChecked())
        choice = {PeriodOption::FreePeriod, txtC->text(), txtPo->text()};
    return choice;
}

void frmSquadron::cmdFolder_Click() {
    const QString chosen = chooseFolder(QDir::fromNativeSeparators(txtFolder->text()));
    if (!chosen.isEmpty()) setFolder(chosen);
}

// Keeps summary_, the rows, the notes and the save button in step. Switching between two radio
// buttons toggles both and so runs this twice, which does no harm because a second pass finds
// everything already empty.
void frmSquadron::clearSummary() {
    summary_.reset();
    lstPilots->setRowCount(0);
    lblFailed->clear();
    lblFailed->setVisible(false);
    cmdSave->setEnabled(false);
}

void frmSquadron::cmdCount_Click() {
    // A run that fails shows nothing rather than the rows of the one before.
    clearSummary();
    const QString folder = QDir::fromNativeSeparators(txtFolder->text().trimmed());
    if (folder.isEmpty()) {
        dialogs_.tell(kTitle, u"Выберите папку с аэротетрадями лётчиков."_s, MessageIcon::Exclamation);
        return;
    }
    // A folder that cannot be listed ends the run here with the core's own message, before any
    // logbook is read.
    const auto logbooks = squadronLogbooks({folder});
    if (!logbooks) {
        dialogs_.tell(kTitle, logbooks.error().text(), MessageIcon::Exclamation);
        return;
    }
    // The cursor is restored before the result is looked at, so an error message does not appear
    // under the wait cursor. today() is asked anew for each run, so a window left open past
    // midnight counts from the new date.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    auto summary = summariseSquadron(logbooks.value(), periodChoice(), today());
    QGuiApplication::restoreOverrideCursor();
    if (!summary) {
        dialogs_.tell(kTitle, summary.error().text(), MessageIcon::Exclamation);
        return;
    }
    // Stored first and shown from the stored copy, so that the table and a later save rest on the
    // same object.
    summary_ = std::move(summary).value();
    showSummary(*summary_);
}

void frmSquadron::showSummary(const SquadronSummary& summary) {
    const auto& columns = squadronColumns();
    lstPilots->setRowCount(0);
    // Serves the pilots and the totals row alike, because squadronTotals also yields a PilotTotals
    // and the same column functions read both.
    const auto addRow = [&](const QString& name, const PilotTotals& figures, bool bold) {
        const int row = lstPilots->rowCount();
        lstPilots->insertRow(row);
        lstPilots->setItem(row, 0, new QTableWidgetItem(name));
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const double value = columns[c].value(figures);
            // Duration columns get their own text form; the others go through QString::number,
            // which prints a whole double without a fraction, so 12.0 appears as 12.
            lstPilots->setItem(
                row, static_cast<int>(c) + 1,
                figureItem(columns[c].duration ? squadronDurationText(value) : QString::number(value)));
        }
        if (!bold) return;
        // Runs after the cells are set: item() returns null for an empty cell, and the loop above
        // has filled every column of the row.
        for (int c = 0; c < lstPilots->columnCount(); ++c) {
            QFont font = lstPilots->item(row, c)->font();
            font.setBold(true);
            lstPilots->item(row, c)->setFont(font);
        }
    };
    for (const PilotTotals& pilot : summary.pilots)
        addRow(pilot.pilot, pilot, false);
    // Without pilots there is no totals row either, and the table stays empty.
    if (!summary.pilots.empty()) addRow(summary.totalsLabel, squadronTotals(summary.pilots), true);
    lstPilots->resizeColumnsToContents();
    // The window grows to show every column while the screen has room for it.
    int tableWidth = 2 * lstPilots->frameWidth() + lstPilots->verticalScrollBar()->sizeHint().width();
    // Added to the frame and scroll bar widths, this gives the width at which no column needs
    // scrolling.
    for (int c = 0; c < lstPilots->columnCount(); ++c)
        tableWidth += lstPilots->columnWidth(c);
    // width() minus the table's width is what the window needs around the table. With a window of
    // 1100, a table of 1080 and columns needing 1300, wanted is 1320; on a screen with 1280
    // available, room is 1240, so the window becomes 1240 wide and the table scrolls. When the
    // columns already fit, the size is left alone.
    const int wanted = width() - lstPilots->width() + tableWidth;
    const int room = screen() ? screen()->availableGeometry().width() - 40 : wanted;
    if (wanted > width()) resize(std::min(wanted, room), height());

    QStringList failed;
    // The two-argument arg fills both places in one pass, so a "%1" inside a file name is not
    // taken for a marker.
    for (const SquadronFailure& f : summary.failed)
        failed << u"%1: %2"_s.arg(QFileInfo(f.file).fileName(), f.message);
    // Failures and duplicates do not stop a run: the readable logbooks are still counted, and
    // these notes tell which files are left out of the sums and why. With no notes the label is
    // hidden and takes no room.
    QStringList notes;
    if (!failed.isEmpty()) notes << u"Не прочитаны:\n"_s + failed.join(u'\n');
    for (const SquadronDuplicate& d : summary.duplicates)
        notes << u"%1 — тот же файл, что и %2: учтён один раз."_s.arg(QFileInfo(d.file).fileName(),
                                                                      QFileInfo(d.sameAs).fileName());
    lblFailed->setText(notes.join(u'\n'));
    lblFailed->setVisible(!notes.isEmpty());
    cmdSave->setEnabled(!summary.pilots.empty());
}

void frmSquadron::cmdSave_Click() {
    // The slot is public and can be called while the button is disabled, so it checks for itself
    // that there is something to write.
    if (!summary_ || summary_->pilots.empty()) return;
    // Beside the folder rather than in it: a summary among the logbooks would be read as one next time.
    const QDir folder(QDir::fromNativeSeparators(txtFolder->text().trimmed()));
    // The parent folder takes the file: for C:/Flights/Second the suggestion is C:/Flights/Сводка
    // Second.xls.
    const QString suggested =
        QFileInfo(folder.absolutePath()).dir().filePath(u"Сводка "_s + folder.dirName() + u".xls"_s);
    QString path = chooseSummaryFile(suggested);
    if (path.isEmpty()) return;
    // Done before the check below, which must see the final name: "May" becomes "May.xls", while
    // "May.XLS" is left as it is.
    if (!path.endsWith(u".xls"_s, Qt::CaseInsensitive)) path += u".xls"_s;
    // The folder is listed again, so logbooks added since the count are also protected from being
    // overwritten by the summary.
    if (const auto logbooks = squadronLogbooks({folder.path()});
        logbooks && logbookAtSummaryPath(logbooks.value(), path)) {
        dialogs_.tell(kTitle,
                      u"Файл %1 — аэротетрадь лётчика; сводку сохраните в другой файл."_s.arg(
                          QDir::toNativeSeparators(path)),
                      MessageIcon::Exclamation);
        return;
    }
    const Status saved = saveSquadronWorkbook(*summary_, path);
    if (saved)
        dialogs_.tell(kTitle, u"Сводка сохранена в файл %1."_s.arg(QDir::toNativeSeparators(path)),
                      MessageIcon::Information);
    else
        dialogs_.tell(kTitle, saved.error().text(), MessageIcon::Critical);
}

} // namespace skyledger
