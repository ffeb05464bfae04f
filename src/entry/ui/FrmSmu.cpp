/*
 * Builds the flight entry window and keeps its widgets in step with EntryForm, the plain value
 * that the entry procedures work on. Button presses, edits, timer ticks and focus moves lead to
 * run, which reads the widgets into an EntryForm, passes it to a procedure and writes the result
 * back to the widgets. Two flags keep this path from crossing itself: applying_ marks the form's
 * own writes to the widgets, and running_ marks a procedure still at work. What does not fit into
 * a widget, such as the stale results mark, is kept in members between runs. Undoing the last
 * recording does not use run, because it changes the logbook and the status line but no entered
 * value.
 */
#include "entry/ui/FrmSmu.h"

#include "base/AppInfo.h"
#include "entry/FlightEntry.h"
#include "entry/FlightRecording.h"
#include "entry/SmuCalculation.h"
#include "gui/TextFit.h"
#include "logbook/BackupRestore.h"
#include "logbook/LogbookFile.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

// Passes the questions of a procedure on, but first shows the form as the procedure has filled it
// so far: a message about the results appears with the results already on the screen.
class ShowingDialogs : public UserDialogs {
public:
    // Holds the inner dialogs by reference and does not own them. The show callback refers to a
    // local of run, so an object of this class must not outlive the run call that made it.
    ShowingDialogs(UserDialogs& inner, std::function<void()> show) : inner_(inner), show_(std::move(show)) {}
    void tell(const QString& title, const QString& text, MessageIcon icon) override {
        show_();
        inner_.tell(title, text, icon);
    }
    bool askYesNo(const QString& title, const QString& text, MessageIcon icon) override {
        show_();
        return inner_.askYesNo(title, text, icon);
    }
    QString askText(const QString& title, const QString& prompt, const QString& defaultText) override {
        show_();
        return inner_.askText(title, prompt, defaultText);
    }
    YesNoCancel askYesNoCancel(const QString& title, const QString& text, MessageIcon icon) override {
        show_();
        return inner_.askYesNoCancel(title, text, icon);
    }

private:
    UserDialogs& inner_;
    std::function<void()> show_;
};

// The form keeps a colour as 24 bits, and entryForm masks the alpha off when it reads one. Full
// opacity is put back here, so 0x00FF00 becomes 0xFF00FF00 and the value survives a round trip.
QColor colourOf(std::uint32_t rgb) {
    return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | rgb));
}

// Writing the same text again would still move the cursor to the end and drop the selection. As
// the whole form is written back after each keystroke, that would disturb a pilot typing in the
// middle of a field.
void setTextIfChanged(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) edit->setText(text);
}

// An auto-exclusive option that is checked cannot simply be unchecked.
void setOption(QRadioButton* option, bool selected) {
    // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted for
    // the moment of the change. This is how a group gets back to having no choice at all, as in an
    // empty form.
    if (option->isChecked() == selected) return;
    if (!selected) option->setAutoExclusive(false);
    option->setChecked(selected);
    option->setAutoExclusive(true);
}

void setResult(QLineEdit* edit, const ResultField& field) {
    setTextIfChanged(edit, field.text);
    edit->setHidden(!field.visible);
}

// Asks isHidden and not isVisible: a child of a window that is not on the screen yet counts as not
// visible, even when nobody has hidden it. The result's own flag has to be read regardless of the
// window.
ResultField resultOf(const QLineEdit* edit) {
    return {edit->text(), !edit->isHidden()};
}

// A drop-down shows its entries and the chosen one; an editable one also a typed text that is none
// of them.
void setDropDown(QComboBox* box, const DropDown& dropDown) {
    // The refill comes before the text is compared, because adding entries to an empty box makes
    // the first one current. The comparison below then sees that text and corrects it if the form
    // wants another.
    if (box->count() != dropDown.items.size()) {
        box->clear();
        box->addItems(dropDown.items);
    }
    if (box->currentText() == dropDown.text) return;
    // An index of -1 empties the edit line of an editable box, so a typed text that is not in the
    // list has to be put in after this call.
    box->setCurrentIndex(dropDown.listIndex);
    if (dropDown.listIndex < 0 && box->isEditable()) box->setEditText(dropDown.text);
}

} // namespace

// The state, dialogs and tables are held by reference and must outlive the window. The
// QCoreApplication object must exist already, since the program directory is taken from it here.
FrmSmu::FrmSmu(SharedState& state, UserDialogs& dialogs, ReferenceTables& tables, Clock today,
               QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state), dialogs_(dialogs), tables_(tables),
      today_(std::move(today)), programDir_(QCoreApplication::applicationDirPath()) {
    setObjectName(u"frmSMU"_s);
    setWindowTitle(applicationTitle());
    buildControls();
    // Needs controls_, which buildControls fills at its end. The empty form is applied after the
    // handlers are connected, yet starts no change handling, because setEntryForm sets applying_
    // while it writes.
    connectHandlers();
    setEntryForm(EntryForm()); // As loaded: the entries, everything off and hidden
}

// Widgets are made without a parent. The layouts hand them to their frames and finally to this
// window, which then owns and deletes them.
void FrmSmu::buildControls() {
    // A text field as wide as the characters it accepts (at least two), plus its frame.
    auto field = [](const QString& name, int widthInChars = 0) {
        auto* edit = new QLineEdit;
        edit->setObjectName(name);
        // A limit of 0 leaves the length at Qt's default. The width is measured in zeros: a limit
        // of 4 gives five of them, a limit of 0 or 1 gives three, and an explicit width such as
        // the 9 of txtDate is taken as it is.
        const int limit = EntryForm::textLimit(name);
        if (limit > 0) edit->setMaxLength(limit);
        const int chars = widthInChars > 0 ? widthInChars : std::max(limit, 2) + 1;
        edit->setFixedWidth(lineEditWidthFor(edit, QString(chars, u'0')));
        return edit;
    };
    // A result is an ordinary field that can disappear without moving its neighbours.
    auto result = [field](const QString& name, int widthInChars = 0) {
        QLineEdit* edit = field(name, widthInChars);
        QSizePolicy policy = edit->sizePolicy();
        policy.setRetainSizeWhenHidden(true); // the frame keeps its shape while the result is hidden
        edit->setSizePolicy(policy);
        return edit;
    };
    auto option = [](const QString& name, const QString& caption) {
        auto* button = new QRadioButton(caption);
        button->setObjectName(name);
        return button;
    };
    auto frame = [](const QString& name, const QString& title) {
        auto* box = new QGroupBox(title);
        box->setObjectName(name);
        return box;
    };
    auto label = [](const QString& caption, QWidget* buddy) {
        auto* l = new QLabel(caption);
        l->setBuddy(buddy);
        return l;
    };
    auto button = [](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption);
        b->setObjectName(name);
        b->setAutoDefault(false);
        return b;
    };

    cboTyp_ = new QComboBox;
    cboTyp_->setObjectName(u"cboTyp"_s);
    cboTyp_->setMinimumContentsLength(8);
    cboSys_ = new QComboBox;
    cboSys_->setObjectName(u"cboSys"_s);
    cboSys_->setEditable(true); // a system not in the list may be typed
    cboSys_->setInsertPolicy(QComboBox::NoInsert);
    cboSys_->setMinimumContentsLength(7);

    txtDate_ = field(u"txtDate"_s, 9);
    txtDate_->setAutoFillBackground(true);
    txtTpolChas_ = field(u"txtTpolChas"_s);
    txtTpolMin_ = field(u"txtTpolMin"_s);
    txtZakKab_ = result(u"txtZakKab"_s, 5);
    txtBal_ = field(u"txtBal"_s);
    txtHn_ = field(u"txtHn"_s);
    txtHv_ = field(u"txtHv"_s);
    txtVidKm_ = field(u"txtVidKm"_s);
    txtVidSm_ = field(u"txtVidSm"_s);
    txtShtorkaZ_ = field(u"txtShtorkaZ"_s);
    txtShtorkaO_ = field(u"txtShtorkaO"_s);
    txtHpol_ = field(u"txtHpol"_s);
    txtHmin_ = field(u"txtHmin"_s);
    txtObl_ = result(u"txtObl"_s, 6);
    txtSMU_ = result(u"txtSMU"_s, 6);
    txtPol_ = field(u"txtPol"_s);
    txtUpr_ = field(u"txtUpr"_s);
    txtVzl_ = field(u"txtVzl"_s);
    txtZah_ = field(u"txtZah"_s);
    txtPos_ = field(u"txtPos"_s);
    txtUMP_ = result(u"txtUMP"_s);

    // Radio buttons exclude each other only among children of one parent. The three frames that
    // receive them below therefore make three independent choices: day or night, the seat, and the
    // role in the flight.
    optDSMU_ = option(u"optDSMU"_s, u"день"_s);
    optNSMU_ = option(u"optNSMU"_s, u"ночь"_s);
    optForward_ = option(u"optForward"_s, u"переднее"_s);
    optBack_ = option(u"optBack"_s, u"заднее"_s);
    optGavno_ = option(u"optGavno"_s, u"в составе экип."_s);
    optTeacher_ = option(u"optTeacher"_s, u"инструкторсий"_s);
    optPrivate_ = option(u"optPrivate"_s, u"на себя"_s);

    cmdOK_ = button(u"cmdOK"_s, u"Считать"_s);
    cmdWrite_ = button(u"cmdWrite"_s, u"Записать"_s);
    cmdShow_ = button(u"cmdShow"_s, u"Просмотр"_s);
    cmdChangeDate_ = button(u"cmdChangeDate"_s, u"Изменить дату"_s);
    cmdHelp_ = button(u"cmdHelp"_s, u"Помощь"_s);
    cmdQuit_ = button(u"cmdQuit"_s, u"Выход"_s);
    // What the last "Записать" did, until the next one.
    lblStatus_ = new QLabel;
    lblStatus_->setObjectName(u"lblStatus"_s);
    lblStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblOgid_ = new QLabel(u"Ждём' с..."_s);
    lblOgid_->setObjectName(u"lblOgid"_s);
    lblOgid_->setHidden(true);
    // Keeps the room of the hidden label, so the row of buttons does not shift when the label
    // comes up.
    QSizePolicy waitPolicy = lblOgid_->sizePolicy();
    waitPolicy.setRetainSizeWhenHidden(true);
    lblOgid_->setSizePolicy(waitPolicy);

    tmrAlarm_ = new QTimer(this);
    tmrAlarm_->setObjectName(u"tmrAlarm"_s);
    // One tick a second once started. It is not started here: setEntryForm starts and stops it by
    // the form's tmrAlarmEnabled.
    tmrAlarm_->setInterval(1000);

    // The frames, laid out like the logbook's paper form: the day and the aircraft first, then
    // time and weather, hood and altitudes, and the landing systems.
    auto* fraChislo = frame(u"fraChislo"_s, u"Число"_s);
    (new QHBoxLayout(fraChislo))->addWidget(txtDate_);

    auto* fraTyp = frame(u"fraTyp"_s, u" Тип самолёта"_s);
    (new QHBoxLayout(fraTyp))->addWidget(cboTyp_);

    auto* fraPolety = frame(u"fraPolety"_s, u"   Полёты"_s);
    auto* dayNight = new QVBoxLayout(fraPolety);
    dayNight->addWidget(optDSMU_);
    dayNight->addWidget(optNSMU_);

    auto* fraSidenie = frame(u"fraSidenie"_s, u"Сидение"_s);
    auto* seat = new QVBoxLayout(fraSidenie);
    seat->addWidget(optForward_);
    seat->addWidget(optBack_);

    auto* fraPolet = frame(u"fraPolet"_s, u"Полёт"_s);
    auto* role = new QVBoxLayout(fraPolet);
    role->addWidget(optGavno_);
    role->addWidget(optTeacher_);
    role->addWidget(optPrivate_);

    auto* fraNalet = frame(u"fraNalet"_s, u"Налёт"_s);
    auto* time = new QGridLayout(fraNalet);
    time->addWidget(new QLabel(u"общий"_s), 0, 0);
    time->addWidget(txtTpolChas_, 0, 1);
    time->addWidget(label(u"ч"_s, txtTpolChas_), 0, 2);
    time->addWidget(txtTpolMin_, 0, 3);
    time->addWidget(label(u"мин"_s, txtTpolMin_), 0, 4);
    time->addWidget(label(u"  в зак.каб."_s, txtZakKab_), 1, 0);
    time->addWidget(txtZakKab_, 1, 1, 1, 2);
    // The empty sixth column takes the spare width, so the hour and minute fields stay next to
    // their captions.
    time->setColumnStretch(5, 1);

    auto* fraOblachnost = frame(u"fraOblachnost"_s, u"Облачность, м"_s);
    auto* clouds = new QGridLayout(fraOblachnost);
    clouds->addWidget(label(u"баллов"_s, txtBal_), 0, 0);
    clouds->addWidget(txtBal_, 1, 0);
    clouds->addWidget(label(u"Нн"_s, txtHn_), 0, 1);
    clouds->addWidget(txtHn_, 1, 1);
    clouds->addWidget(label(u"Нв"_s, txtHv_), 0, 2);
    clouds->addWidget(txtHv_, 1, 2);

    auto* fraVidimost = frame(u"fraVidimost"_s, u"Видимость,км"_s);
    auto* visibility = new QHBoxLayout(fraVidimost);
    visibility->addWidget(txtVidKm_);
    visibility->addWidget(label(u","_s, txtVidSm_));
    visibility->addWidget(txtVidSm_);
    visibility->addStretch();

    auto* fraSMU = frame(u"fraSMU"_s, u"в СМУ"_s);
    auto* smu = new QGridLayout(fraSMU);
    smu->addWidget(label(u"в обл."_s, txtObl_), 0, 0);
    smu->addWidget(txtObl_, 0, 1);
    smu->addWidget(label(u"всего"_s, txtSMU_), 1, 0);
    smu->addWidget(txtSMU_, 1, 1);

    auto* fraShtorka = frame(u"fraShtorka"_s, u"Использование шторки"_s);
    auto* hood = new QGridLayout(fraShtorka);
    hood->addWidget(label(u"высота закрытия, м"_s, txtShtorkaZ_), 0, 0);
    hood->addWidget(txtShtorkaZ_, 0, 1);
    hood->addWidget(label(u"высота открытия, м"_s, txtShtorkaO_), 1, 0);
    hood->addWidget(txtShtorkaO_, 1, 1);

    auto* fraVysota = frame(u"fraVysota"_s, u"Высота п-та, м"_s);
    auto* altitude = new QGridLayout(fraVysota);
    altitude->addWidget(label(u"макс."_s, txtHpol_), 0, 0);
    altitude->addWidget(txtHpol_, 0, 1);
    altitude->addWidget(label(u"мин."_s, txtHmin_), 1, 0);
    altitude->addWidget(txtHmin_, 1, 1);

    auto* fraPolotov = frame(u"fraPolotov"_s, u"Полётов"_s);
    (new QHBoxLayout(fraPolotov))->addWidget(txtPol_);

    auto* fraUpr = frame(u"fraUpr"_s, u"№ упр."_s);
    auto* exercise = new QGridLayout(fraUpr);
    exercise->addWidget(txtUpr_, 0, 0, 1, 2);
    exercise->addWidget(label(u"Взл. при мин."_s, txtVzl_), 1, 0);
    exercise->addWidget(txtVzl_, 1, 1);

    auto* fraSistemy = frame(u"fraSistemy"_s, u"Применение посадочных систем"_s);
    auto* systems = new QGridLayout(fraSistemy);
    systems->addWidget(label(u"Система"_s, cboSys_), 0, 0);
    systems->addWidget(cboSys_, 1, 0);
    systems->addWidget(label(u"зах."_s, txtZah_), 0, 1);
    systems->addWidget(txtZah_, 1, 1);
    systems->addWidget(label(u"пос."_s, txtPos_), 0, 2);
    systems->addWidget(txtPos_, 1, 2);
    systems->addWidget(label(u"УМП"_s, txtUMP_), 0, 3);
    systems->addWidget(txtUMP_, 1, 3);

    // Five columns, and the spans of each row must add up to them: 2+2+1 in the second row, 2+1+2
    // in the third and 1+1+3 in the last. A frame made wider has to take its column from a
    // neighbour.
    auto* grid = new QGridLayout;
    grid->addWidget(fraChislo, 0, 0);
    grid->addWidget(fraTyp, 0, 1);
    grid->addWidget(fraPolety, 0, 2);
    grid->addWidget(fraSidenie, 0, 3);
    grid->addWidget(fraPolet, 0, 4);
    grid->addWidget(fraNalet, 1, 0, 1, 2);
    grid->addWidget(fraOblachnost, 1, 2, 1, 2);
    grid->addWidget(fraVidimost, 1, 4);
    grid->addWidget(fraShtorka, 2, 0, 1, 2);
    grid->addWidget(fraVysota, 2, 2);
    grid->addWidget(fraSMU, 2, 3, 1, 2);
    grid->addWidget(fraPolotov, 3, 0);
    grid->addWidget(fraUpr, 3, 1);
    grid->addWidget(fraSistemy, 3, 2, 1, 3);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblOgid_);
    buttons->addStretch();
    for (QPushButton* b : {cmdOK_, cmdWrite_, cmdShow_, cmdChangeDate_, cmdHelp_, cmdQuit_})
        buttons->addWidget(b);

    auto* form = new QVBoxLayout(this);
    form->addLayout(grid);
    form->addStretch();
    form->addWidget(lblStatus_);
    form->addLayout(buttons);
    // Everything is readable at the size the fonts ask for; the window may grow, never shrink below it.
    form->setSizeConstraint(QLayout::SetMinimumSize);

    // Tab order as the paper form is read.
    const QList<QWidget*> order = {
        txtDate_,    cboTyp_,        optDSMU_,     optNSMU_,   optForward_, optBack_, optGavno_, optTeacher_,
        optPrivate_, txtTpolChas_,   txtTpolMin_,  txtZakKab_, txtBal_,     txtHn_,   txtHv_,    txtVidKm_,
        txtVidSm_,   txtShtorkaZ_,   txtShtorkaO_, txtHpol_,   txtHmin_,    txtObl_,  txtSMU_,   txtPol_,
        txtUpr_,     txtVzl_,        cboSys_,      txtZah_,    txtPos_,     txtUMP_,  cmdOK_,    cmdWrite_,
        cmdShow_,    cmdChangeDate_, cmdHelp_,     cmdQuit_,
    };
    // Each call only places one widget after another, so the pairs must be linked from first to
    // last: 1 to 2, then 2 to 3. A new control needs a place in this list to be reached in reading
    // order.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    cboTyp_->setFocus();

    // The controls that hold the form's values, by their names in the form's control table.
    for (const EntryControl& c : EntryForm::controls()) {
        // The search goes through the children of this window, so it can only come after the
        // layouts have taken the widgets in. The object names given above must match the control
        // table exactly; a mismatch stops a debug build at the assertion.
        QWidget* widget = findChild<QWidget*>(c.name);
        Q_ASSERT(widget);
        controls_.insert(c.name, widget);
    }
}

void FrmSmu::connectHandlers() {
    // Every input the pilot changes goes through the form's change handling; the form's own
    // updates (applying_) do not.
    auto changed = [this](QWidget* input) {
        // Without this test, setEntryForm would set a text, the text would signal a change, and
        // that would start another run from a form written only in part.
        if (applying_) return;
        const QString name = input->objectName();
        run([this, &name](EntryForm& form, UserDialogs&) { inputChanged(form, state_, name); });
    };
    for (const EntryControl& c : EntryForm::controls()) {
        QWidget* input = controls_.value(c.name);
        // The kind also decides the casts here, in entryForm and in setEntryForm. They are not
        // checked at run time, so a control's kind in the table must agree with the widget class
        // made in buildControls.
        switch (c.kind) {
        case ControlKind::Text:
            connect(static_cast<QLineEdit*>(input), &QLineEdit::textChanged, this, [=] { changed(input); });
            break;
        case ControlKind::DropDown:
            connect(static_cast<QComboBox*>(input), &QComboBox::currentTextChanged, this,
                    [=] { changed(input); });
            break;
        case ControlKind::Option:
            // clicked and not toggled: setChecked does not emit it, and neither does the button
            // that loses its check to another. One choice by the pilot thus gives one change.
            connect(static_cast<QRadioButton*>(input), &QRadioButton::clicked, this, [=] { changed(input); });
            break;
        case ControlKind::Result:
            break; // filled by the calculation, never typed
        }
    }

    cboTyp_->installEventFilter(this);
    txtDate_->installEventFilter(this);
    connect(tmrAlarm_, &QTimer::timeout, this, [this] {
        // While a procedure of the form waits in a message box, a tick would change the form under
        // it and be overwritten when it ends; the blinking goes on once the message is closed.
        if (running_) return;
        run([this](EntryForm& form, UserDialogs&) { blinkDateField(form, state_); });
    });

    connect(cmdOK_, &QPushButton::clicked, this, [this] {
        run([this](EntryForm& form, UserDialogs& dialogs) {
            // The returned outcome can be dropped, since calculateFlight has already told the user
            // of any error. The clock is asked at each press, so a window left open past midnight
            // still compares with the current day.
            calculateFlight(form, state_, dialogs, tables_, today_());
        });
    });
    connect(cmdChangeDate_, &QPushButton::clicked, this, [this] {
        run([this](EntryForm& form, UserDialogs& dialogs) {
            askFlightDate(form, state_, dialogs, today_());
        });
    });
    connect(cmdWrite_, &QPushButton::clicked, this, [this] {
        // Cleared first, so that after a refused or failed recording no text about an earlier
        // flight remains.
        lblStatus_->clear();
        lblOgid_->setVisible(true); // the wait label stays up while the logbook is written
        // Paints at once. The recording runs inside this handler, and an ordinary update would
        // wait for the event loop until it is over.
        lblOgid_->repaint();
        // The label was made visible before this call, so the snapshot taken by run holds it as
        // visible. Whether it stays up afterwards is decided by lblOgidVisible in the form the
        // procedure leaves.
        run([this](EntryForm& form, UserDialogs& dialogs) {
            const auto recorded = recordEnteredFlight(programDir_, form, state_, tables_, dialogs);
            if (recorded) lblStatus_->setText(recordedFlightText(recorded.value()));
        });
        // Sent after each press, whether or not a flight was recorded.
        emit writeRequested();
    });
    connect(cmdShow_, &QPushButton::clicked, this, &FrmSmu::showRequested);
    connect(cmdHelp_, &QPushButton::clicked, this, &FrmSmu::helpRequested);
    connect(cmdQuit_, &QPushButton::clicked, this, &QWidget::close);

    // "Отменить последнюю запись": Ctrl+Z on the form, and its context menu.
    auto* undo = new QAction(u"Отменить последнюю запись"_s, this);
    undo->setObjectName(u"actUndoRecord"_s);
    undo->setShortcut(QKeySequence::Undo);
    // Works from any control of the window, not just from the one that owns the action.
    undo->setShortcutContext(Qt::WindowShortcut);
    addAction(undo);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(undo, &QAction::triggered, this, [this] {
        // The status line told where the flight went; once it is taken back it says so instead.
        if (const auto undone = undoLastRecording(logbookFilePath(programDir_, logbookFileName()), dialogs_))
            lblStatus_->setText(*undone);
    });
}

bool FrmSmu::startEntry() {
    bool keep = false;
    run([this, &keep](EntryForm& form, UserDialogs& dialogs) {
        keep = startFlightEntry(form, state_, dialogs, today_());
    });
    // What the last recording did no longer concerns a form started over.
    if (!unrecordedInput_) lblStatus_->clear();
    cboTyp_->setFocus();
    return keep;
}

// The procedure works on a copy of the widgets' values, and the copy replaces whatever the widgets
// hold when it ends. Anything that changed a widget meanwhile would be lost, which is why ticks
// and focus moves are ignored during a run.
void FrmSmu::run(const std::function<void(EntryForm&, UserDialogs&)>& procedure) {
    // The earlier value is put back at the end, not false, so that a run inside another one does
    // not end the outer one's protection.
    const bool wasRunning = running_;
    running_ = true;
    EntryForm form = entryForm();
    // The form is captured by reference: each message shows the values as they are at that moment,
    // not as they were at the start.
    ShowingDialogs dialogs(dialogs_, [this, &form] { setEntryForm(form); });
    procedure(form, dialogs);
    setEntryForm(form);
    running_ = wasRunning;
}

EntryForm FrmSmu::entryForm() const {
    EntryForm f;
    for (const EntryControl& c : EntryForm::controls()) {
        QWidget* widget = controls_.value(c.name);
        switch (c.kind) {
        case ControlKind::Text:
            *f.text(c.name) = static_cast<QLineEdit*>(widget)->text();
            break;
        case ControlKind::Result:
            *f.result(c.name) = resultOf(static_cast<QLineEdit*>(widget));
            break;
        case ControlKind::DropDown:
            // Passes the text and not the index, because a typed system has no index.
            f.dropDown(c.name)->choose(static_cast<QComboBox*>(widget)->currentText());
            break;
        case ControlKind::Option:
            *f.option(c.name) = static_cast<QRadioButton*>(widget)->isChecked();
            break;
        }
    }
    f.optForwardCaption = optForward_->text();
    f.optBackCaption = optBack_->text();
    // No widget can tell these two marks, so they come from the members that setEntryForm last
    // filled. Leaving one out here would reset it on the next run, even one started by a timer
    // tick.
    f.resultsStale = resultsStale_;
    f.unrecordedInput = unrecordedInput_;
    f.cmdOKEnabled = cmdOK_->isEnabled();
    f.cmdWriteEnabled = cmdWrite_->isEnabled();
    f.lblOgidVisible = !lblOgid_->isHidden();
    f.tmrAlarmEnabled = tmrAlarm_->isActive();
    f.txtDateBackColor = txtDate_->palette().color(QPalette::Base).rgb() & 0xFFFFFFu;
    return f;
}

// The counterpart of entryForm: a field added to one has to be added to the other, or its value is
// lost between two runs. It also runs in the middle of a procedure, before each message.
void FrmSmu::setEntryForm(const EntryForm& f) {
    const bool wasApplying = applying_;
    applying_ = true;
    for (const EntryControl& c : EntryForm::controls()) {
        QWidget* widget = controls_.value(c.name);
        switch (c.kind) {
        case ControlKind::Text:
            setTextIfChanged(static_cast<QLineEdit*>(widget), *f.text(c.name));
            break;
        case ControlKind::Result:
            setResult(static_cast<QLineEdit*>(widget), *f.result(c.name));
            break;
        case ControlKind::DropDown:
            setDropDown(static_cast<QComboBox*>(widget), *f.dropDown(c.name));
            break;
        case ControlKind::Option:
            setOption(static_cast<QRadioButton*>(widget), *f.option(c.name));
            break;
        }
    }
    optForward_->setText(f.optForwardCaption);
    optBack_->setText(f.optBackCaption);
    // Results of inputs changed since are greyed, not left to be taken for the new ones.
    resultsStale_ = f.resultsStale;
    unrecordedInput_ = f.unrecordedInput;
    for (QLineEdit* result : {txtZakKab_, txtObl_, txtSMU_, txtUMP_}) {
        result->setEnabled(!f.resultsStale);
        result->setToolTip(f.resultsStale ? u"Рассчитано до изменения данных: нажмите «Считать»"_s
                                          : QString());
    }
    cmdOK_->setEnabled(f.cmdOKEnabled);
    cmdOK_->setToolTip(calculateUnavailableReason(f));
    cmdWrite_->setEnabled(f.cmdWriteEnabled);
    lblOgid_->setHidden(!f.lblOgidVisible);
    // Starting a running timer begins its second anew. As this code runs after every keystroke, an
    // unconditional start would hold the tick back for as long as the pilot types quickly.
    if (f.tmrAlarmEnabled != tmrAlarm_->isActive()) {
        if (f.tmrAlarmEnabled)
            tmrAlarm_->start();
        else
            tmrAlarm_->stop();
    }
    // Starts from the current palette, so only the background of the field changes and its other
    // colours are kept.
    QPalette palette = txtDate_->palette();
    palette.setColor(QPalette::Base, colourOf(f.txtDateBackColor));
    txtDate_->setPalette(palette);
    applying_ = wasApplying;
}

bool FrmSmu::eventFilter(QObject* watched, QEvent* event) {
    // Focus moving between the controls of the form counts; focus lost to a message box or a
    // drop-down list, or regained with the window, does not (a message of a running procedure
    // would otherwise start another procedure in the middle of it).
    if ((event->type() == QEvent::FocusOut || event->type() == QEvent::FocusIn) && !running_) {
        // The cast relies on the type test above, as only focus events carry a reason.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool withinForm = reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
        if (withinForm && watched == cboTyp_ && event->type() == QEvent::FocusOut)
            run([](EntryForm& form, UserDialogs&) { updateSeatCaptions(form); });
        else if (withinForm && watched == txtDate_ && event->type() == QEvent::FocusIn)
            run([](EntryForm& form, UserDialogs&) { stopDateBlinking(form); });
    }
    // The filter only observes. The base class lets the event through, so both widgets still
    // handle their focus as usual.
    return QWidget::eventFilter(watched, event);
}

// Line edits pass Enter on to their parent after handling it, which is how the key arrives here.
// Both the main key and the one on the number pad count.
void FrmSmu::keyPressEvent(QKeyEvent* event) {
    // Enter in a field means "Считать"; on a button it presses that button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget())) {
            // A disabled button swallows the key. Falling through would start a calculation that
            // the pilot did not ask for.
            if (focused->isEnabled()) focused->click();
            return;
        }
        // Goes through click, so Enter takes the same path as the mouse. While the button is
        // disabled the key is left to the base class.
        if (cmdOK_->isEnabled()) {
            cmdOK_->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// Reached from the quit button and from the window frame alike. With the timer stopped, the next
// entryForm reads the blinking as switched off, and no tick changes the closed form.
void FrmSmu::closeEvent(QCloseEvent* event) {
    tmrAlarm_->stop();
    event->accept();
    emit closed();
}

} // namespace skyledger
