/*
 * Runs the main window: it builds the cover and the menu, and each menu item leads to a slot that
 * opens another window or starts a job. Filling in, importing and viewing from the menu first go
 * through ensureLogbook and stop if it fails. The entry form, the summaries and the viewer replace
 * the main window, which hides and is shown again later, while the check, chart, squadron,
 * currency and about windows open beside it. Windows that stay loaded are registered in windows_,
 * so that closing this window can unload them before the program quits. viewerOpener_ remembers
 * which window should return when the viewer closes.
 */
#include "shell/frmGlavnaja.h"

#include "base/AppInfo.h"
#include "entry/FlightImport.h"
#include "gui/HelpWindow.h"
#include "gui/ProductArt.h"
#include "gui/WindowPlacement.h"
#include "logbook/EnsureLogbook.h"
#include "logbook/LogbookFile.h"
#include "logbook/ui/BackupsDialog.h"
#include "shell/CoverFrame.h"
#include "shell/WindowRegistry.h"
#include "shell/frmAbout.h"
#include "summaries/Currency.h"
#include "summaries/LogbookCheck.h"
#include "summaries/ui/HoursChartWindow.h"
#include "summaries/ui/LogbookReviewWindows.h"
#include "summaries/ui/frmResume.h"
#include "summaries/ui/frmSquadron.h"
#include "viewer/LogbookViewing.h"
#include "viewer/WorksheetView.h"
#include "viewer/frmExcel.h"
#include "viewer/frmViewer.h"
#include "workbook/biff/XlsReader.h"
#include "workbook/biff/XlsSave.h"
#include "workbook/model/CellAddress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace skyledger {

// progress_ starts with null widgets because its bar and label do not exist until buildCover() has
// run; the real ones are assigned afterwards, so nothing may report progress before that. The
// registry is kept by reference and must outlive this window.
frmGlavnaja::frmGlavnaja(SharedState& state, WindowRegistry& windows, const QString& programDir,
                         QWidget* parent)
    : QMainWindow(parent), state_(state), windows_(windows), programDir_(programDir), dialogs_(this),
      progress_(nullptr, nullptr) {
    setObjectName(u"frmGlavnaja"_s);
    setWindowTitle(applicationTitle());
    setWindowIcon(applicationIcon());
    buildCover();
    buildMenu();
    lblCurrency = new QLabel(this);
    lblCurrency->setObjectName(u"lblCurrency"_s);
    // The stretch of 1 gives the label the free width of the status bar. Its text comes from
    // updateCurrencyLine(), first called when the window is shown.
    statusBar()->addWidget(lblCurrency, 1);
    progress_ = WidgetProgress(GrooveProgress1, lblGlav);
    resizeWithinScreen(this, QSize(720, 520));
    addHelpKey(this, programDir_, kHelpMainWindowTopic);
    windows_.add(this);
}

void frmGlavnaja::buildCover() {
    fraOblozhka = new CoverFrame(this);
    fraOblozhka->setObjectName(u"fraOblozhka"_s);
    fraOblozhka->setFrameShape(QFrame::NoFrame);
    setCentralWidget(fraOblozhka);

    // A copy of the palette with only the text colour changed. It is applied to single labels, so
    // the frame's other children keep their own colours.
    QPalette gold = fraOblozhka->palette();
    gold.setColor(QPalette::WindowText, CoverFrame::goldColor());

    lblMORF = new QLabel(u"МИНИСТЕРСТВО ОБОРОНЫ РФ"_s, fraOblozhka);
    lblMORF->setObjectName(u"lblMORF"_s);
    lblMORF->setAlignment(Qt::AlignCenter);
    QFont morfFont(u"Times New Roman"_s, 15, QFont::Bold);
    morfFont.setStyleHint(QFont::Serif);
    // 100 percent would be the font's normal spacing; 112 spreads the letters slightly, like
    // stamped lettering.
    morfFont.setLetterSpacing(QFont::PercentageSpacing, 112);
    lblMORF->setFont(morfFont);
    lblMORF->setPalette(gold);

    auto* emblem = new QLabel(fraOblozhka);
    emblem->setObjectName(u"imgEmblem"_s);
    emblem->setPixmap(drawCoverEmblem(150));
    emblem->setAlignment(Qt::AlignCenter);

    lblNazvanije = new QLabel(u"АЭРОТЕТРАДЬ"_s, fraOblozhka);
    lblNazvanije->setObjectName(u"lblNazvanije"_s);
    lblNazvanije->setAlignment(Qt::AlignCenter);
    QFont titleFont(u"Times New Roman"_s, 40, QFont::Bold);
    titleFont.setStyleHint(QFont::Serif);
    titleFont.setLetterSpacing(QFont::PercentageSpacing, 108);
    lblNazvanije->setFont(titleFont);
    lblNazvanije->setPalette(gold);

    lblGlav = new QLabel(fraOblozhka);
    lblGlav->setObjectName(u"lblGlav"_s);
    lblGlav->setAlignment(Qt::AlignCenter);
    lblGlav->setWordWrap(true);
    QPalette status = fraOblozhka->palette();
    status.setColor(QPalette::WindowText, QColor(0xf1, 0xe8, 0xc8));
    lblGlav->setPalette(status);

    GrooveProgress1 = new QProgressBar(fraOblozhka);
    GrooveProgress1->setObjectName(u"GrooveProgress1"_s);
    GrooveProgress1->setRange(0, 100);
    GrooveProgress1->setTextVisible(false);
    // Hidden explicitly, so that showing the window does not bring the bar up with it; it appears
    // only while a job reports progress.
    GrooveProgress1->setVisible(false);
    // A groove pressed into the cloth, filling with gold.
    GrooveProgress1->setFixedHeight(14);
    GrooveProgress1->setStyleSheet(
        u"QProgressBar { border: 1px solid #d9b85f; border-radius: 2px; background: #15261b; }"
        u"QProgressBar::chunk { background: #d9b85f; }"_s);

    // The texts sit inside the stamped border that CoverFrame paints (spine on the left).
    auto* layout = new QVBoxLayout(fraOblozhka);
    // CoverFrame draws its inner border 26 + 18 + 7 = 51 pixels from the left edge and 18 + 7 = 25
    // from the others. These margins therefore leave 29 pixels inside it on the left, 27 at the
    // top, 31 on the right and 19 at the bottom. Change them together with the constants there.
    layout->setContentsMargins(80, 52, 56, 44);
    layout->setSpacing(10);
    layout->addWidget(lblMORF);
    // Together with the stretch of 3 below the title this splits the spare height: of 100 spare
    // pixels, 40 go above the emblem and 60 below the title, which places the pair a little above
    // the middle.
    layout->addStretch(2);
    layout->addWidget(emblem);
    layout->addSpacing(6);
    layout->addWidget(lblNazvanije);
    layout->addStretch(3);
    layout->addWidget(lblGlav);
    layout->addWidget(GrooveProgress1);
}

void frmGlavnaja::buildMenu() {
    // The slot parameter is auto so that any member function of this window can be passed. The
    // menu owns the action, and its object name allows it to be looked up independently of the
    // caption.
    auto item = [this](QMenu* menu, const char16_t* name, const QString& caption, auto slot) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromUtf16(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };

    // Every menu and item has an access key (the underlined letter), unique within its menu.
    QMenu* mnuMode = menuBar()->addMenu(u"&Режим работы"_s);
    mnuMode->setObjectName(u"mnuMode"_s);
    QMenu* mnuShow = mnuMode->addMenu(u"&Просмотр"_s);
    mnuShow->setObjectName(u"mnuShow"_s);
    item(mnuShow, u"mnuFlightShift", u"по&дённого налёта"_s, &frmGlavnaja::viewFlights);
    item(mnuShow, u"mnuLastSummary", u"последних &итогов"_s, &frmGlavnaja::viewLastTotals);
    item(mnuMode, u"mnuFillBookItem", u"&Заполнение"_s, &frmGlavnaja::fillLogbook);
    item(mnuMode, u"mnuSummaryBookItem", u"Подбить &итоги за..."_s, &frmGlavnaja::openSummaries);
    item(mnuMode, u"mnuChartItem", u"Налёт по &месяцам"_s, &frmGlavnaja::showHoursChart);
    item(mnuMode, u"mnuSquadronItem", u"Сводка &эскадрильи…"_s, &frmGlavnaja::showSquadronSummary);
    item(mnuMode, u"mnuImportItem", u"Импорт по&лётов…"_s, &frmGlavnaja::importPastFlights);
    mnuMode->addSeparator();
    item(mnuMode, u"mnuCheckBookItem", u"Проверить &аэротетрадь"_s, &frmGlavnaja::checkLogbook);
    item(mnuMode, u"mnuCurrencyItem", u"&Допуски"_s, &frmGlavnaja::showCurrency);
    item(mnuMode, u"mnuBackupsItem", u"&Резервные копии…"_s, &frmGlavnaja::showBackups);
    mnuMode->addSeparator();
    item(mnuMode, u"mnuQuitItem", u"&Выход"_s, &frmGlavnaja::quitProgram);

    QMenu* mnuHelp = menuBar()->addMenu(u"&Справка"_s);
    mnuHelp->setObjectName(u"mnuHelp"_s);
    item(mnuHelp, u"mnuAboutItem", u"о &программе"_s, &frmGlavnaja::showAbout);
    item(mnuHelp, u"mnuHelpItem", u"по&мощь"_s, &frmGlavnaja::showHelp);
}

// "Заполнение": the logbook made when missing, the flight date asked, then the entry form instead
// of the main window; a cancelled date brings the main window back.
void frmGlavnaja::fillLogbook() {
    if (!ensureLogbook(programDir_, state_, dialogs_, progress_, *this).ok()) {
        show();
        return;
    }
    // The form is kept between entries and reused while it exists. Its signals are connected only
    // here, once per form, so a reused form does not run the handlers twice.
    if (!frmSmu_) {
        // The tables belong to this window, not to the form, so they survive the form's
        // destruction and serve the next one.
        if (!tables_) tables_ = std::make_unique<SqliteReferenceTables>(programDir_);
        frmSmu_ = new FrmSmu(state_, dialogs_, *tables_);
        frmSmu_->setProgramDir(programDir_);
        addHelpKey(frmSmu_, programDir_, kHelpEntryTopic);
        windows_.add(frmSmu_);
        connect(frmSmu_, &FrmSmu::helpRequested, this,
                [this] { showHelpTopic(frmSmu_, programDir_, kHelpEntryTopic, dialogs_); });
        connect(frmSmu_, &FrmSmu::showRequested, this, [this] { viewLogbookFromEntryForm(); });
        // "Выход" unloads the form and shows the main window again.
        connect(frmSmu_, &FrmSmu::closed, this, [this] {
            // This runs inside a signal sent by the form itself, so the deletion is put off until
            // the form's own code has returned. Once it is gone, frmSmu_ tests as null and the
            // next entry creates a fresh form.
            if (frmSmu_) frmSmu_->deleteLater();
            show();
        });
    }
    // When no entry is started the form is not destroyed, so the next attempt finds it again and
    // only asks anew.
    if (!frmSmu_->startEntry()) {
        show();
        return;
    }
    // Centred only when it is about to appear; a form already on screen stays where the user put
    // it.
    if (!frmSmu_->isVisible()) centreOver(frmSmu_, this);
    frmSmu_->show();
    hide();
}

void frmGlavnaja::showBackups() {
    // A modal dialog on the stack: exec() returns when it is closed. It must not be added to
    // windows_, because the registry deletes the windows it unloads.
    BackupsDialog dialog(logbookFilePath(programDir_, logbookFileName()), dialogs_, this);
    addHelpKey(&dialog, programDir_, kHelpBackupsTopic);
    dialog.exec();
}

// "Импорт полётов…": past flights from a CSV file, all or none, through the import the CLI runs;
// its progress on the cover, then what was added or the line that refused it.
void frmGlavnaja::importPastFlights() {
    const QString title = u"Импорт полётов"_s;
    // When chooseImportFile is set it supplies the path in place of the file dialog. Either way an
    // empty path means cancelled, and the method leaves before touching the logbook.
    const QString csv =
        chooseImportFile
            ? chooseImportFile()
            : QFileDialog::getOpenFileName(this, title, programDir_, u"Файлы CSV (*.csv);;Все файлы (*)"_s);
    if (csv.isEmpty()) return;
    if (!ensureLogbook(programDir_, state_, dialogs_, progress_, *this).ok()) {
        show();
        return;
    }
    // The progress bar and status text are on the cover, so the window has to be visible before
    // the import starts.
    show();
    progress_.setStatus(u"Импорт полётов из %1…"_s.arg(QFileInfo(csv).fileName()));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto imported = importFlights(
        {csv, programDir_, logbookFilePath(programDir_, state_.LogbookFileName), today(), &progress_});
    // Override cursors form a stack, so each set needs its own restore. It is done before the
    // outcome is examined, so that neither message box appears under the wait cursor.
    QApplication::restoreOverrideCursor();
    progress_.setVisible(false);
    progress_.setStatus(QString());
    if (!imported) {
        dialogs_.tell(title, imported.error().text(), MessageIcon::Exclamation);
        return;
    }
    dialogs_.tell(title, importSummary(imported.value()), MessageIcon::Information);
    // The window is already visible here, so no show event will come to refresh the line after the
    // new flights were added.
    updateCurrencyLine();
}

void frmGlavnaja::viewFlights() {
    viewLogbookFromMenu(u"Лист1"_s);
}

void frmGlavnaja::viewLastTotals() {
    viewLogbookFromMenu(u"Лист4"_s);
}

// Creates the viewing object at first use and connects its closing signal just once. Other methods
// reach it through this call, never through viewing_ directly, which may still be null.
LogbookViewing& frmGlavnaja::logbookViewing() {
    if (!viewing_) {
        viewing_ = std::make_unique<LogbookViewing>(dialogs_);
        // cmdCloseExcel: the viewer closed, the window it was opened from comes back (the entry
        // form with everything typed, or else the main window).
        connect(viewing_.get(), &LogbookViewing::logbookClosed, this, [this] {
            // If the remembered window has been destroyed in the meantime, viewerOpener_ is null
            // and the main window comes back instead. It is cleared next, so that the following
            // viewing does not inherit an old opener.
            QWidget* back = viewerOpener_ ? viewerOpener_.data() : this;
            viewerOpener_ = nullptr;
            back->show();
            back->raise();
            back->activateWindow();
        });
    }
    return *viewing_;
}

void frmGlavnaja::viewLogbookFromMenu(const QString& sheetName) {
    // Has to be read before showLogbook(), which changes the answer. It tells a new viewing from a
    // mere change of sheet in a viewer that is already open.
    const bool opening = !logbookViewing().isOpen();
    // The viewer is not tried when the logbook could not be ensured. If either step fails, the
    // main window stays available.
    if (!ensureLogbook(programDir_, state_, dialogs_, progress_, *this).ok() ||
        !logbookViewing().showLogbook(programDir_, sheetName, this)) {
        show();
        return;
    }
    // A null opener stands for the main window. An open viewer keeps its opener: if the entry form
    // opened it and a sheet is then chosen from the menu, closing it still returns to the form.
    if (opening) viewerOpener_ = nullptr;
    hide();
}

void frmGlavnaja::viewLogbookFromEntryForm() {
    const bool opening = !logbookViewing().isOpen();
    // The result is stored instead of leaving at once, because the main window must be hidden
    // again on failure too.
    const bool ensured = ensureLogbook(programDir_, state_, dialogs_, progress_, *this).ok();
    // The logbook check shows the main window (for its progress and messages); while the entry
    // form is up the main window stays hidden, so that "Заполнение" cannot start over the typed flight.
    if (frmSmu_) hide();
    if (!ensured || !logbookViewing().showLogbook(programDir_, u"Лист1"_s, frmSmu_)) return;
    if (frmSmu_) {
        // Recorded before the form is hidden, so that the closing handler can bring back the same
        // form with its contents. If the viewer was already open, the earlier opener stands.
        if (opening) viewerOpener_ = frmSmu_.data();
        frmSmu_->hide();
    }
}

void frmGlavnaja::openSummaries() {
    if (!resume_) {
        resume_ = new frmResume(state_, programDir_, *this);
        centreOver(resume_, this);
        // "No" to printing: the saved totals in the viewer; the main window comes back with it closed.
        resume_->showLogbook = [this](const QString& sheet) {
            // The same rule as for the menu: only a call that really opens the viewer resets the
            // opener. If showing fails, the main window appears so that the user is not left
            // without it.
            const bool opening = !logbookViewing().isOpen();
            if (!logbookViewing().showLogbook(programDir_, sheet, resume_))
                show();
            else if (opening)
                viewerOpener_ = nullptr;
        };
        windows_.add(resume_);
    }
    resume_->show();
    resume_->raise();
    hide();
    // Set at each opening and not just at creation, since a reused form could still carry the line
    // of its last job.
    resume_->setStatusLine(u"Жду Ваших указаний, сэр!"_s);
}

// "Проверить аэротетрадь": the check's list; a chosen problem opens the viewer at its cell.
void frmGlavnaja::checkLogbook() {
    // No member pointer is kept for this window. It is a direct child, so the search finds it
    // while it is loaded and returns null once it has been unloaded, whereupon a new one is built.
    auto* window = findChild<LogbookCheckWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) {
        window = new LogbookCheckWindow(this);
        // A widget with a parent would otherwise be embedded in the main window. Changing window
        // flags hides a widget, so this comes before show().
        window->setWindowFlag(Qt::Window);
        addHelpKey(window, programDir_, kHelpCheckTopic);
        windows_.add(window);
        centreOver(window, this);
        connect(window, &LogbookCheckWindow::cellChosen, this,
                [this](const QString& sheet, const QString& cell) {
                    const auto ref = xls::parseCellA1(cell);
                    // showLogbook() is evaluated first, so the sheet opens even when the cell
                    // address cannot be parsed; only the move to the cell is skipped.
                    if (!logbookViewing().showLogbook(programDir_, sheet, this) || !ref) return;
                    if (frmViewer* viewer = logbookViewing().viewer())
                        viewer->sheetView()->setActiveCell(*ref);
                });
        // The path and the date are worked out when the check runs, not when it is set, so a
        // window kept open past midnight or through a change of logbook name checks the current
        // values.
        window->setCheck([this] {
            return checkLogbookFile(logbookFilePath(programDir_, state_.LogbookFileName), today());
        });
    }
    window->runCheck();
    window->show();
    window->raise();
    window->activateWindow();
}

// "Налёт по месяцам": the chart of the hours of a year, read anew at each opening; it opens on the
// latest year with flights up to this one (this year while there are none).
void frmGlavnaja::showHoursChart() {
    auto* window = findChild<HoursChartWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) {
        window = new HoursChartWindow(
            [this](int year) {
                return yearHoursOfLogbook(logbookFilePath(programDir_, state_.LogbookFileName), year);
            },
            today().year(), this);
        window->setWindowFlag(Qt::Window);
        // The window asks this one for the date at each call, so both agree on what today is.
        window->today = [this] { return today(); };
        addHelpKey(window, programDir_, kHelpChartTopic);
        windows_.add(window);
        centreOver(window, this);
    }
    const QString logbook = logbookFilePath(programDir_, state_.LogbookFileName);
    const int thisYear = today().year();
    // If this year is 2024, a latest flight in 2022 opens 2022, a flight dated 2025 is held back
    // to 2024, and a logbook without flights, or one that yields no year, also opens 2024.
    window->showYear(std::min(latestFlightYearOfLogbook(logbook).value_or(thisYear), thisYear));
    window->show();
    window->raise();
    window->activateWindow();
}

// "Сводка эскадрильи…": a window of its own beside the main window, kept while the program runs.
void frmGlavnaja::showSquadronSummary() {
    auto* window = findChild<frmSquadron*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) {
        window = new frmSquadron(dialogs_, this);
        window->setWindowFlag(Qt::Window);
        addHelpKey(window, programDir_, kHelpSquadronTopic);
        window->today = [this] { return today(); };
        windows_.add(window);
        centreOver(window, this);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

// "Допуски": the qualification rules and how each stands today.
void frmGlavnaja::showCurrency() {
    auto* window = findChild<CurrencyWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!window) {
        window = new CurrencyWindow(this);
        window->setWindowFlag(Qt::Window);
        addHelpKey(window, programDir_, kHelpCurrencyTopic);
        windows_.add(window);
        centreOver(window, this);
    }
    // Read once, so that the states and the date shown with them belong to the same day even
    // around midnight.
    const QDate date = today();
    const auto states = currencyOfProgramFolder(programDir_, date);
    if (states)
        window->showStates(states.value(), date);
    else
        window->showFailure(states.error().text());
    window->show();
    window->raise();
    window->activateWindow();
}

void frmGlavnaja::updateCurrencyLine() {
    // Without the rules file or the logbook there is nothing to judge, so the line is left blank
    // instead of showing an error.
    if (!QFileInfo::exists(QDir(programDir_).filePath(kCurrencyFileName)) ||
        !QFileInfo::exists(logbookFilePath(programDir_, state_.LogbookFileName))) {
        lblCurrency->clear();
        return;
    }
    const auto states = currencyOfProgramFolder(programDir_, today());
    if (!states) {
        lblCurrency->setText(u"Допуски не прочитаны: "_s + states.error().message);
        return;
    }
    // An expired qualification takes precedence over any approaching date. The first one in list
    // order is shown, even if others have expired as well.
    for (const CurrencyState& s : states.value())
        if (s.status == CurrencyStatus::Expired) {
            // validUntil is the last valid day, so the lapse begins a day later: valid until 31.03
            // reads as expired from 01.04. The code relies on an expired state having that date.
            lblCurrency->setText(u"Допуск «%1» просрочен с %2"_s.arg(
                s.name, s.validUntil->addDays(1).toString(u"dd.MM.yy"_s)));
            return;
        }
    const auto nearest = nearestExpiry(states.value());
    // When no qualification has a coming expiry, nearest is empty and the line is cleared, which
    // also removes an older text.
    lblCurrency->setText(nearest ? u"Ближайший срок: «%1» до %2"_s.arg(
                                       nearest->name, nearest->validUntil->toString(u"dd.MM.yy"_s))
                                 : QString());
}

// The main window is hidden while other forms are up, so each return to it passes through here and
// picks up flights entered meanwhile.
void frmGlavnaja::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    updateCurrencyLine();
}

// Goes through close() so that the menu item and the window's own close button take the same path
// in closeEvent().
void frmGlavnaja::quitProgram() {
    close();
}

void frmGlavnaja::showAbout() {
    // A loaded about box is shown again rather than loaded a second time.
    auto* about = findChild<frmAbout*>(QString(), Qt::FindDirectChildrenOnly);
    if (!about) {
        // The box deletes itself on closing, so the search above finds it only while it is loaded.
        // No dialogs object is passed, so it uses its own message boxes.
        about = new frmAbout(this);
        addHelpKey(about, programDir_, kHelpContentsTopic);
        windows_.add(about);
        centreOver(about, this);
    }
    about->show();
    about->raise();
    about->activateWindow();
}

void frmGlavnaja::showHelp() {
    showHelpTopic(this, programDir_);
}

void frmGlavnaja::closeEvent(QCloseEvent* event) {
    // The other windows go first, while the members they were given, such as dialogs_ and tables_,
    // still exist. Left to Qt, child windows would be destroyed by the base class, after those
    // members.
    windows_.unloadAllExcept(this);
    event->accept();
    // Deletion is deferred because this is the window's own event handler. Main holds the window
    // in a QPointer, so its final delete does nothing if the deferred deletion has already
    // happened.
    deleteLater();
    QCoreApplication::quit();
}

} // namespace skyledger
