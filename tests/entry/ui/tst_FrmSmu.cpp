/*
 * Drives the flight entry form with simulated keys and clicks, and checks what it shows, asks,
 * signals and writes to the logbook. A fresh form is built before each test on a shared state,
 * scripted dialogs, small in-memory tables and a fixed date, and destroyed after it. The usual
 * path is to fill in the entry, press cmdOK to compute, then cmdWrite to record into a logbook in
 * a temporary directory. Answers to questions have to be queued in the dialogs before the action
 * that asks them.
 */
#include "entry/FlightEntry.h"
#include "entry/ui/FrmSmu.h"
#include "reference/MemoryReferenceTables.h"
#include "support/LogbookFixture.h"
#include "workbook/biff/XlsReader.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {

// Gives the six aircraft types the same two tables, so a test may switch type without changing the
// figures. The hood heights 300 and 500 have their middle at 400, a stored key with 360 s.
// Exercise 5 is the one that fillEntry types in.
MemoryReferenceTables smallTables() {
    MemoryReferenceTables t;
    for (const auto& type : {u"L39"_s, u"Su24"_s, u"Su25"_s, u"Su27"_s, u"MiG29"_s, u"MiG31"_s}) {
        t.setView(u"Z_Time_Pod_"_s + type, {{0, 0}, {200, 240}, {400, 360}, {5000, 2400}});
        // Corner -1 lies below base 0, so that a cloud base of 0 is an ordinary record of the
        // grid.
        t.setView(u"Z_Time_Obl_"_s + type, {{-1, 100, 12000}, {0, 300, 3600}, {5000, 60, 3000}});
    }
    t.addExercise(5, u"КБП Зад.1 полёт по кругу"_s);
    return t;
}

// Remembers, for each message, whether the total СМУ field was already showing its result.
class WatchingDialogs : public ScriptedDialogs {
public:
    // Not owned. It must point to the form before the first message, since tell() looks up txtSMU
    // through it.
    QWidget* form = nullptr;
    QStringList smuAtMessage;
    void tell(const QString& title, const QString& text, MessageIcon icon) override {
        auto* smu = form->findChild<QLineEdit*>(u"txtSMU"_s);
        // Sampled before the message is passed on, while the form is still inside its calculation.
        // This is what shows the order of results and notices.
        smuAtMessage.append(smu->isHidden() ? u"hidden"_s : smu->text());
        ScriptedDialogs::tell(title, text, icon);
    }
};

} // namespace

class TestFrmSmu : public QObject {
    Q_OBJECT

    SharedState state;
    // The form works on this object and on state and tables, as the tests change and read them
    // after it is built. They are declared before the form, so the form is destroyed first.
    WatchingDialogs dialogs;
    MemoryReferenceTables tables = smallTables();
    std::unique_ptr<FrmSmu> form;

    // findChild gives null for an unknown name and for a wrong type alike; qFatal then stops the
    // run with the name instead of a null dereference later.
    template <typename T> T* child(const QString& name) {
        T* w = form->findChild<T*>(name);
        if (!w) qFatal("no control %s", qPrintable(name));
        return w;
    }
    QLineEdit* edit(const QString& name) { return child<QLineEdit>(name); }
    // Replaces the content through key events, so length limits and editing signals act as they do
    // for a user. The selection makes the first key overwrite the old text; an empty text needs
    // Delete, because keyClicks with no characters would leave the field as it was.
    void type(const QString& name, const QString& text) {
        QLineEdit* e = edit(name);
        e->setFocus();
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, text);
    }
    // The focus stays in the box afterwards. What the form does on leaving the box happens when a
    // later step moves the focus away. A name that is not in the list gives index -1, which means
    // no type.
    void chooseType(const QString& typeName) {
        auto* box = child<QComboBox>(u"cboTyp"_s);
        box->setFocus();
        box->setCurrentIndex(box->findText(typeName));
    }
    // Titles in the order shown. Yes/no questions are not among messages(); tests that care about
    // them read dialogs.records.
    QStringList messageTitles() const {
        QStringList titles;
        for (const auto& m : dialogs.messages())
            titles.append(m.title);
        return titles;
    }
    // A complete Л-39 entry up to the given flight time and altitude.
    void fillEntry(const QString& hours, const QString& minutes, const QString& altitude) {
        // The type comes first, and typing the hours then takes the focus out of the box. A null
        // altitude empties that field, which altitudeMessage uses.
        chooseType(u"Л-39"_s);
        type(u"txtTpolChas"_s, hours);
        type(u"txtTpolMin"_s, minutes);
        type(u"txtHpol"_s, altitude);
        type(u"txtBal"_s, u"5"_s);
        type(u"txtVidKm"_s, u"3"_s);
        type(u"txtPol"_s, u"1"_s);
        type(u"txtUpr"_s, u"5"_s);
        for (const auto& o : {u"optDSMU"_s, u"optForward"_s, u"optPrivate"_s})
            QTest::mouseClick(child<QRadioButton>(o), Qt::LeftButton);
    }

    // A new logbook in `dir` and a complete flight recorded into it from the form.
    void recordFlightInto(const QTemporaryDir& dir) {
        // writeNewLogbook returns an empty string on success. The logbook and the program
        // directory have to be in place before cmdWrite, and cmdOK must run first because it
        // enables cmdWrite. A failed check here returns from this helper alone, not from the
        // calling test.
        QCOMPARE(test::writeNewLogbook(dir.path()), QString());
        form->setProgramDir(dir.path());
        fillEntry(u"1"_s, u"00"_s, u"1500"_s);
        QTest::mouseClick(child<QPushButton>(u"cmdOK"_s), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(u"cmdWrite"_s), Qt::LeftButton);
    }

private slots:
    void init() {
        // Qt Test calls init before each test function. State and dialogs are reset while no form
        // exists, since cleanup has already destroyed the previous one.
        state = SharedState();
        dialogs = WatchingDialogs();
        // The date is passed in as a function, so 24.09.04 and the texts built from it do not
        // depend on the day of the run.
        form = std::make_unique<FrmSmu>(state, dialogs, tables, [] { return QDate(2004, 9, 24); });
        dialogs.form = form.get();
        // Answers the question of startEntry whether the flights were flown today; the date field
        // then takes the fixed date.
        dialogs.yesNoAnswers = {true};
        QVERIFY(form->startEntry());
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Focus needs an active window; an X server without a window manager may not give one.
        if (!QTest::qWaitForWindowActive(form.get(), 1000)) QApplication::setActiveWindow(form.get());
    }
    void cleanup() { form.reset(); }

    // The state after startEntry: hours already 0, no type chosen, results hidden and both action
    // buttons disabled. Other tests rely on it, for example on the prefilled hours.
    void loadedForm() {
        QCOMPARE(form->objectName(), u"frmSMU"_s);
        QCOMPARE(form->windowTitle(), u"Аэротетрадь"_s);
        QCOMPARE(edit(u"txtDate"_s)->text(), u"24.09.04"_s);
        QCOMPARE(edit(u"txtTpolChas"_s)->text(), u"0"_s);
        QCOMPARE(edit(u"txtHv"_s)->maxLength(), 5);
        QCOMPARE(edit(u"txtVidSm"_s)->maxLength(), 1);
        QCOMPARE(edit(u"txtUpr"_s)->maxLength(), 3);
        auto* types = child<QComboBox>(u"cboTyp"_s);
        QCOMPARE(types->currentIndex(), -1);
        QCOMPARE(types->count(), 6);
        QCOMPARE(types->itemText(4), u"МиГ-29"_s);
        QCOMPARE(child<QComboBox>(u"cboSys"_s)->itemText(2), u"РМС-Р"_s);
        // isHidden looks at the widget's own flag, so it is true just for a field that was hidden
        // itself and not because a parent is out of view.
        for (const auto& name : {u"txtZakKab"_s, u"txtObl"_s, u"txtSMU"_s, u"txtUMP"_s})
            QVERIFY(edit(name)->isHidden());
        QVERIFY(child<QLabel>(u"lblOgid"_s)->isHidden());
        QCOMPARE(child<QLabel>(u"lblOgid"_s)->text(), u"Ждём' с..."_s);
        QVERIFY(!child<QPushButton>(u"cmdOK"_s)->isEnabled());
        QVERIFY(!child<QPushButton>(u"cmdWrite"_s)->isEnabled());
        QCOMPARE(child<QPushButton>(u"cmdChangeDate"_s)->text(), u"Изменить дату"_s);
        auto* timer = child<QTimer>(u"tmrAlarm"_s);
        QCOMPARE(timer->interval(), 1000);
        QVERIFY(!timer->isActive());
        QCOMPARE(child<QGroupBox>(u"fraTyp"_s)->title(), u" Тип самолёта"_s);
        QCOMPARE(child<QGroupBox>(u"fraSistemy"_s)->title(), u"Применение посадочных систем"_s);
        for (const auto& name : {u"optDSMU"_s, u"optNSMU"_s, u"optGavno"_s, u"optTeacher"_s, u"optPrivate"_s})
            QVERIFY(!child<QRadioButton>(name)->isChecked());
    }

    // cmdOK needs a type, hours and minutes once. Emptying the minutes afterwards does not disable
    // it again.
    void typingEnablesCalculateForGood() {
        auto* ok = child<QPushButton>(u"cmdOK"_s);
        chooseType(u"Л-39"_s);
        type(u"txtTpolChas"_s, u"1"_s);
        QVERIFY(!ok->isEnabled()); // minutes still empty
        type(u"txtTpolMin"_s, u"05"_s);
        QVERIFY(ok->isEnabled());
        type(u"txtTpolMin"_s, QString());
        QVERIFY(edit(u"txtTpolMin"_s)->text().isEmpty());
        QVERIFY(ok->isEnabled());
    }

    void typingIsLimited() {
        // The field takes one character, so the 2 is dropped and the 1 stays; txtHn stops after
        // four in the same way.
        type(u"txtTpolChas"_s, u"12"_s);
        QCOMPARE(edit(u"txtTpolChas"_s)->text(), u"1"_s);
        type(u"txtHn"_s, u"123456"_s);
        QCOMPARE(edit(u"txtHn"_s)->text(), u"1234"_s);
    }

    void su24SeatCaptionsOnLeavingTheTypeBox() {
        chooseType(u"Су-24"_s);
        QCOMPARE(child<QRadioButton>(u"optForward"_s)->text(), u"переднее"_s); // still in the box
        // Moving the focus out of the box is what changes the captions; right after the choice
        // they were still the old ones.
        edit(u"txtTpolMin"_s)->setFocus();
        QCOMPARE(child<QRadioButton>(u"optForward"_s)->text(), u"левое"_s);
        QCOMPARE(child<QRadioButton>(u"optBack"_s)->text(), u"правое"_s);
        QTest::mouseClick(child<QRadioButton>(u"optBack"_s), Qt::LeftButton);
        // The seat mark follows the caption: the button that reads "заднее" for other types gives
        // "Пр" while it reads "правое".
        QCOMPARE(state.SeatMark, u"Пр"_s);
        chooseType(u"МиГ-31"_s);
        edit(u"txtTpolMin"_s)->setFocus();
        QCOMPARE(child<QRadioButton>(u"optBack"_s)->text(), u"заднее"_s);
        // The new type changes the caption back but keeps the button chosen.
        QVERIFY(child<QRadioButton>(u"optBack"_s)->isChecked());
    }

    void calculationShowsResultsBeforeItsNotices() {
        fillEntry(u"1"_s, u"00"_s, u"1500"_s);
        // The type is changed after a complete Л-39 entry. For Су-27 the result comes with one
        // notice, and recording stays disabled.
        chooseType(u"Су-27"_s);
        QTest::mouseClick(child<QPushButton>(u"cmdOK"_s), Qt::LeftButton);
        QCOMPARE(messageTitles(), QStringList{u"Информация"_s});
        // The message found txtSMU visible and already filled. The format is hours and minutes, so
        // 1.00 is one hour.
        QCOMPARE(dialogs.smuAtMessage, QStringList{u"1.00"_s});
        QVERIFY(!edit(u"txtSMU"_s)->isHidden());
        QVERIFY(!child<QPushButton>(u"cmdWrite"_s)->isEnabled());
    }

    void enterCalculatesAndCompleteL39CanBeWritten() {
        fillEntry(u"1"_s, u"00"_s, u"1500"_s);
        type(u"txtShtorkaZ"_s, u"300"_s);
        type(u"txtShtorkaO"_s, u"500"_s);
        // Enter in an input field runs the same calculation as a click on cmdOK.
        QTest::keyClick(edit(u"txtUpr"_s), Qt::Key_Return);
        QVERIFY(dialogs.messages().isEmpty());
        QCOMPARE(edit(u"txtSMU"_s)->text(), u"1.00"_s);
        auto* write = child<QPushButton>(u"cmdWrite"_s);
        QVERIFY(write->isEnabled());
        QTemporaryDir dir;
        QCOMPARE(test::writeNewLogbook(dir.path()), QString());
        form->setProgramDir(dir.path());
        // The spy has to exist before the click, as it records signals from its creation on.
        QSignalSpy spy(form.get(), &FrmSmu::writeRequested);
        QTest::mouseClick(write, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        QVERIFY(dialogs.messages().isEmpty());
        // The form says what happened and where.
        QCOMPARE(child<QLabel>(u"lblStatus"_s)->text(),
                 u"Полёт 24.09.04 записан: Лист1, строки 9–10 (заголовок месяца в строке 7)."_s);
        QVERIFY(!write->isEnabled());
        QVERIFY(child<QLabel>(u"lblOgid"_s)->isHidden());
        QVERIFY(child<QTimer>(u"tmrAlarm"_s)->isActive());
        // Recording empties the two hood heights but leaves enough of the entry for the next
        // "Считать" to enable "Записать" again.
        QVERIFY(edit(u"txtShtorkaZ"_s)->text().isEmpty());
        QVERIFY(edit(u"txtShtorkaO"_s)->text().isEmpty());
        const auto book = xls::loadWorkbook(dir.filePath(u"Skyledger.xls"_s));
        QVERIFY(book.ok());
        // Rows are counted from 0 here: row 8 is sheet row 9, the first of the rows 9–10 in the
        // status text. The cell joins the typed exercise number with its name from the tables.
        QCOMPARE(book->sheet(u"Лист1"_s)->value(8, 4).text, u"Упр.  5 КБП Зад.1 полёт по кругу"_s);

        // Without a logbook the pilot is told and may press again once it is there.
        QTest::mouseClick(child<QPushButton>(u"cmdOK"_s), Qt::LeftButton);
        QVERIFY(write->isEnabled());
        // An empty directory holds no logbook, so the write fails with a message.
        QTemporaryDir none;
        form->setProgramDir(none.path());
        QTest::mouseClick(write, Qt::LeftButton);
        QCOMPARE(messageTitles(), QStringList{u"Запись полёта"_s});
        QVERIFY(write->isEnabled());
    }

    // A change of any input after "Считать" takes "Записать" away until "Считать" runs again, so
    // that the flight is never recorded with the new total beside the old СМУ, cloud and hood times.
    void changedInputAfterCalculationIsNotRecorded() {
        fillEntry(u"1"_s, u"00"_s, u"1500"_s);
        auto* write = child<QPushButton>(u"cmdWrite"_s);
        auto* ok = child<QPushButton>(u"cmdOK"_s);
        // Each change is applied on top of the earlier ones, and the loop computes again in
        // between. The first two leave 2 hours and 30 minutes, which the check after the loop
        // expects.
        const QList<std::function<void()>> changes = {
            [&] { type(u"txtTpolChas"_s, u"2"_s); },
            [&] { type(u"txtTpolMin"_s, u"30"_s); },
            [&] { type(u"txtHv"_s, u"2000"_s); },
            [&] { type(u"txtPol"_s, u"2"_s); },
            [&] {
                edit(u"txtDate"_s)->setFocus();
                // Takes the last digit off 24.09.04 and types another, giving 24.09.03.
                QTest::keyClick(edit(u"txtDate"_s), Qt::Key_Backspace);
                QTest::keyClicks(edit(u"txtDate"_s), u"3"_s);
            },
            [&] { QTest::mouseClick(child<QRadioButton>(u"optNSMU"_s), Qt::LeftButton); },
            [&] { QTest::mouseClick(child<QRadioButton>(u"optTeacher"_s), Qt::LeftButton); },
            [&] { child<QComboBox>(u"cboSys"_s)->setCurrentIndex(1); },
        };
        for (qsizetype i = 0; i < changes.size(); ++i) {
            // Computing again must bring "Записать" back after the previous change, otherwise the
            // next check would pass without testing its own change.
            QTest::mouseClick(ok, Qt::LeftButton);
            QVERIFY2(write->isEnabled(), qPrintable(QString::number(i)));
            QVERIFY(edit(u"txtSMU"_s)->isEnabled());
            changes[i]();
            QVERIFY2(!write->isEnabled(), qPrintable(QString::number(i)));
            // The old results stay in view, greyed, until the next "Считать".
            QVERIFY2(!edit(u"txtSMU"_s)->isEnabled(), qPrintable(QString::number(i)));
            QVERIFY(!edit(u"txtSMU"_s)->text().isEmpty());
        }
        // Computed again from the new inputs: 2 h 30 min.
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(write->isEnabled());
        QVERIFY(edit(u"txtSMU"_s)->isEnabled());
        QCOMPARE(edit(u"txtSMU"_s)->text(), u"2.30"_s);

        // A run refused after a change empties the results rather than leaving them greyed.
        type(u"txtHpol"_s, u"0"_s);
        QVERIFY(!edit(u"txtSMU"_s)->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
        QCOMPARE(messageTitles(), QStringList{u"Высота"_s});
        QVERIFY(edit(u"txtSMU"_s)->text().isEmpty());
        // Empty and enabled means that there is no result, empty or old; greyed with text means a
        // result that no longer fits the inputs.
        QVERIFY(edit(u"txtSMU"_s)->isEnabled());
    }

    // What "Считать" refuses before computing, naming the fields by their captions.
    void refusedBeforeComputing_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("told");
        QTest::newRow("hood closed, never opened")
            << u"txtShtorkaZ"_s << u"300"_s
            << u"Поле «Высота закрытия шторки, м»: 300 м, а «Высота открытия шторки, м» не введена"_s;
        QTest::newRow("hood opened, never closed")
            << u"txtShtorkaO"_s << u"500"_s
            << u"Поле «Высота открытия шторки, м»: 500 м, а «Высота закрытия шторки, м» не введена"_s;
        QTest::newRow("no flights") << u"txtPol"_s << u"0"_s
                                    << u"Поле «Полётов»: 0 — записывается хотя бы один полёт."_s;
    }
    void refusedBeforeComputing() {
        // One value is laid over an otherwise complete entry. fillEntry leaves both hood heights
        // empty, so typing one of them makes the incomplete pair, and the typed 0 replaces the
        // single flight.
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, told);
        fillEntry(u"1"_s, u"00"_s, u"1500"_s);
        type(field, value);
        QTest::mouseClick(child<QPushButton>(u"cmdOK"_s), Qt::LeftButton);
        const auto messages = dialogs.messages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].text.startsWith(told), qPrintable(messages[0].text));
        QVERIFY(!messages[0].text.contains(field)); // the caption, not the control's name
        QVERIFY(edit(u"txtSMU"_s)->text().isEmpty());
        QVERIFY(!child<QPushButton>(u"cmdWrite"_s)->isEnabled());
    }

    // "Заполнение" again over a flight typed and not recorded asks first; No keeps it as it is.
    // Once the flight is recorded, the form starts over without a question.
    void startingOverAsksFirst() {
        fillEntry(u"1"_s, u"00"_s, u"1500"_s);
        // Drops the question that init answered, so the counts below cover the new startEntry
        // alone.
        dialogs.records.clear();
        dialogs.yesNoAnswers = {false};
        QVERIFY(form->startEntry());
        // One question and no more: after No the form does not go on to ask about the date.
        QCOMPARE(dialogs.records.size(), 1);
        QCOMPARE(dialogs.records[0].title, u"Заполнение"_s);
        QCOMPARE(edit(u"txtTpolChas"_s)->text(), u"1"_s);
        QCOMPARE(edit(u"txtUpr"_s)->text(), u"5"_s);

        dialogs.records.clear();
        // Answers are taken in the order of the questions.
        dialogs.yesNoAnswers = {true, true}; // start over; flown today
        QVERIFY(form->startEntry());
        QCOMPARE(dialogs.records.size(), 2);
        QCOMPARE(edit(u"txtTpolChas"_s)->text(), u"0"_s);
        QVERIFY(edit(u"txtUpr"_s)->text().isEmpty());

        QTemporaryDir dir;
        recordFlightInto(dir);
        QVERIFY(child<QLabel>(u"lblStatus"_s)->text().contains(u"записан"_s));
        dialogs.records.clear();
        // A recorded flight needs no first question, so a single answer is enough.
        dialogs.yesNoAnswers = {true}; // flown today
        QVERIFY(form->startEntry());
        QCOMPARE(dialogs.records.size(), 1);
        QCOMPARE(dialogs.records[0].text, u"Полёты выполнялись сегодня?"_s);
    }

    // Ctrl+Z after a recording: the question names the flight it takes away, and the status line
    // that said where it was written now says it is gone.
    void undoNamesTheFlightAndTellsItIsGone() {
        QTemporaryDir dir;
        recordFlightInto(dir);
        auto* status = child<QLabel>(u"lblStatus"_s);
        QCOMPARE(status->text(),
                 u"Полёт 24.09.04 записан: Лист1, строки 9–10 (заголовок месяца в строке 7)."_s);

        dialogs.records.clear();
        dialogs.yesNoAnswers = {true};
        // The keys are sent to the form itself; a line edit has an undo of its own under the same
        // keys.
        QTest::keySequence(form.get(), QKeySequence::Undo);
        // The question and the message after it. Undo puts the earlier file back, so the cell
        // checked below is empty again.
        QCOMPARE(dialogs.records.size(), 2);
        QVERIFY2(dialogs.records[0].text.startsWith(
                     u"Отменить последнюю запись в аэротетрадь — полёт 24.09.04, Лист1, строки 9–10?"_s),
                 qPrintable(dialogs.records[0].text));
        QCOMPARE(status->text(),
                 u"Запись отменена, из аэротетради убрано: полёт 24.09.04, Лист1, строки 9–10."_s);
        const auto book = xls::loadWorkbook(dir.filePath(u"Skyledger.xls"_s));
        QVERIFY(book.ok());
        QVERIFY(book->sheet(u"Лист1"_s)->value(8, 4).isEmpty());

        // Nothing left to take back: refused, and the status line stays as it is.
        dialogs.records.clear();
        dialogs.yesNoAnswers = {true};
        QTest::keySequence(form.get(), QKeySequence::Undo);
        QCOMPARE(dialogs.records.size(), 2);
        // With no recorded flight left to name, the question falls back to its general wording,
        // and the refusal follows as the second record.
        QCOMPARE(dialogs.records[0].text,
                 u"Отменить последнюю запись в аэротетрадь? Файл станет таким, каким был до неё; нынешний "
                 u"останется резервной копией."_s);
        QCOMPARE(dialogs.records[1].icon, MessageIcon::Exclamation);
        QVERIFY(status->text().startsWith(u"Запись отменена"_s));
    }

    // With no type chosen, "Считать" says why it cannot be pressed.
    void calculateTellsWhyItIsDisabled() {
        auto* ok = child<QPushButton>(u"cmdOK"_s);
        // The hours already hold 0 from startEntry, so after the minutes the type is the one thing
        // still lacking.
        type(u"txtTpolMin"_s, u"05"_s);
        QVERIFY(!ok->isEnabled());
        QCOMPARE(ok->toolTip(), u"«Считать» недоступна: выберите тип самолёта."_s);
        chooseType(u"Л-39"_s);
        QVERIFY(ok->isEnabled());
        QVERIFY(ok->toolTip().isEmpty());
    }

    // Tab runs from "Число" to "Тип самолёта" and on as the paper form is read, back to "Число".
    void tabOrderStartsAtTheDateAndType() {
        QStringList order;
        QWidget* w = form.get();
        do {
            // The focus chain is a ring that returns to the form. The filter keeps what Tab can
            // reach and what would be visible within the form; the limit of 100 names ends the
            // loop if the ring were broken.
            w = w->nextInFocusChain();
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(form.get())) order << w->objectName();
        } while (w != form.get() && order.size() < 100);
        QCOMPARE(order.mid(0, 4), (QStringList{u"txtDate"_s, u"cboTyp"_s, u"optDSMU"_s, u"optNSMU"_s}));
        QCOMPARE(order.last(), u"cmdQuit"_s);
        QCOMPARE(order.count(u"cmdOK"_s), 1);
        // And with the keyboard, from the date field.
        edit(u"txtDate"_s)->setFocus();
        // Tab goes to the widget that has the focus, so this tests real key handling and not just
        // the chain.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), u"cboTyp"_s);
    }

    // The form cannot be made smaller than the size its fonts ask for.
    void minimumSizeKeepsEverythingReadable() {
        const QSize least = form->minimumSize();
        QVERIFY(least.isValid() && least.width() > 0);
        QCOMPARE(least, form->layout()->minimumSize());
        // Half the minimum is asked for and Qt has to hold the window at the minimum. The events
        // are processed first so that the final size is in place when it is read.
        form->resize(least.width() / 2, least.height() / 2);
        QCoreApplication::processEvents();
        QVERIFY(form->width() >= least.width() && form->height() >= least.height());
    }

    void overflowMessages() {
        // 9 h 07 min is 32820 s, beyond the 16-bit limit of 32767; 9 h 06 min, 32760 s, would
        // still fit. Nothing is computed, so the result field stays hidden.
        fillEntry(u"9"_s, u"07"_s, u"1500"_s);
        QTest::mouseClick(child<QPushButton>(u"cmdOK"_s), Qt::LeftButton);
        QCOMPARE(messageTitles(), (QStringList{u"Ошибка переполнения"_s, u"Ошибка"_s}));
        QVERIFY(edit(u"txtSMU"_s)->isHidden());
    }

    void altitudeMessage() {
        // The empty altitude is refused under the same title as the altitude 0 in
        // changedInputAfterCalculationIsNotRecorded.
        fillEntry(u"1"_s, u"00"_s, QString());
        QTest::mouseClick(child<QPushButton>(u"cmdOK"_s), Qt::LeftButton);
        QCOMPARE(messageTitles(), QStringList{u"Высота"_s});
        QCOMPARE(dialogs.messages().at(0).icon, MessageIcon::None);
    }

    void blinkingStopsOnFocus() {
        // entryForm gives a snapshot of the form's values; a change to it takes effect through
        // setEntryForm, which here starts the timer.
        EntryForm f = form->entryForm();
        f.tmrAlarmEnabled = true;
        state.BlinkCount = 0;
        form->setEntryForm(f);
        auto* timer = child<QTimer>(u"tmrAlarm"_s);
        QVERIFY(timer->isActive());
        // The timer ticks once a second, so 3000 ms leave room for the tick that turns the field
        // red.
        QTRY_COMPARE_WITH_TIMEOUT(form->entryForm().txtDateBackColor, DateFieldRed, 3000);
        edit(u"txtDate"_s)->setFocus();
        QVERIFY(!timer->isActive());
        // Focus stops the blinking but leaves the colour of that moment, both in the form's values
        // and in the palette on screen.
        QCOMPARE(form->entryForm().txtDateBackColor, DateFieldRed);
        QCOMPARE(edit(u"txtDate"_s)->palette().color(QPalette::Base), QColor(255, 0, 0));
    }

    void changeDateKeepsTheEntry() {
        fillEntry(u"1"_s, u"00"_s, u"1500"_s);
        // No to flying today leads to the question for a date, and the typed 1.8.2004 is shown as
        // 01.08.04. The altitude survives, so this is not the starting over that startEntry does.
        dialogs.yesNoAnswers = {false};
        dialogs.textAnswers = {u"1.8.2004"_s};
        QTest::mouseClick(child<QPushButton>(u"cmdChangeDate"_s), Qt::LeftButton);
        QCOMPARE(edit(u"txtDate"_s)->text(), u"01.08.04"_s);
        QCOMPARE(state.CaptionMonth, u"08"_s);
        QCOMPARE(edit(u"txtHpol"_s)->text(), u"1500"_s);
    }

    void buttonsSignal() {
        QSignalSpy help(form.get(), &FrmSmu::helpRequested);
        QSignalSpy show(form.get(), &FrmSmu::showRequested);
        QSignalSpy closed(form.get(), &FrmSmu::closed);
        QTest::mouseClick(child<QPushButton>(u"cmdHelp"_s), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(u"cmdShow"_s), Qt::LeftButton);
        // cmdQuit comes last because it hides the form.
        QTest::mouseClick(child<QPushButton>(u"cmdQuit"_s), Qt::LeftButton);
        QCOMPARE(help.count(), 1);
        QCOMPARE(show.count(), 1);
        QCOMPARE(closed.count(), 1);
        QVERIFY(form->isHidden());
    }

    // Real message boxes take the focus from the form while "Считать" runs and give it back to
    // the date field; the blinking of the date field goes on.
    void messageBoxFocusIsNotAFocusChange() {
        class BoxDialogs : public ScriptedDialogs {
        public:
            void tell(const QString& title, const QString& text, MessageIcon icon) override {
                // exec() blocks until the box is closed, so the closing has to be scheduled before
                // it. The timer fires inside the loop of exec().
                QTimer::singleShot(50, [] {
                    if (QWidget* box = QApplication::activeModalWidget()) box->close();
                });
                QMessageBox(QMessageBox::Information, title, text).exec();
                ScriptedDialogs::tell(title, text, icon);
            }
        } boxes;
        // A second form on the same state and tables. It is declared after boxes, so it is
        // destroyed before them.
        FrmSmu boxed(state, boxes, tables, [] { return QDate(2004, 9, 24); });
        boxes.yesNoAnswers = {true};
        QVERIFY(boxed.startEntry());
        boxed.show();
        boxed.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&boxed));
        if (!QTest::qWaitForWindowActive(&boxed, 1000)) QApplication::setActiveWindow(&boxed);
        boxed.findChild<QLineEdit*>(u"txtDate"_s)->setFocus();
        EntryForm f = boxed.entryForm();
        // The values go in through enterField on the snapshot, since typing them would move the
        // focus out of the date field. Each text is split at the equals sign, and an empty return
        // means that the value was accepted.
        for (const auto& field :
             {u"cboTyp=Су-24"_s, u"txtTpolChas=1"_s, u"txtTpolMin=00"_s, u"txtHpol=1500"_s})
            QVERIFY(enterField(f, state, field.section(u'=', 0, 0), field.section(u'=', 1)).isEmpty());
        f.tmrAlarmEnabled = true; // blinking, with the focus already in the date field
        boxed.setEntryForm(f);
        // click() does not give the button the focus as a mouse press can, so the date field loses
        // it just to the message boxes.
        boxed.findChild<QPushButton*>(u"cmdOK"_s)->click();
        QCOMPARE(boxes.messages().size(), 2); // incomplete entry, then the notice for Су-24
        // Lets late focus events arrive before the timer is checked; one taken for a real focus
        // change would have stopped it.
        QTest::qWait(100);
        QVERIFY(boxed.findChild<QTimer*>(u"tmrAlarm"_s)->isActive());
    }

    // With SKYLEDGER_SCREENSHOT set, saves a picture of a computed entry there (to look at the
    // layout under a real X server).
    void screenshot() {
        const QString path = qEnvironmentVariable("SKYLEDGER_SCREENSHOT");
        if (path.isEmpty()) QSKIP("SKYLEDGER_SCREENSHOT not set");
        fillEntry(u"1"_s, u"05"_s, u"1500"_s);
        type(u"txtBal"_s, u"8"_s);
        type(u"txtHn"_s, u"200"_s);
        type(u"txtHv"_s, u"3000"_s);
        type(u"txtVidKm"_s, u"2"_s);
        type(u"txtVidSm"_s, u"9"_s);
        type(u"txtShtorkaZ"_s, u"300"_s);
        type(u"txtShtorkaO"_s, u"500"_s);
        child<QComboBox>(u"cboSys"_s)->setCurrentIndex(3);
        type(u"txtZah"_s, u"2"_s);
        type(u"txtPos"_s, u"2"_s);
        type(u"txtHmin"_s, u"300"_s);
        chooseType(u"Су-24"_s);
        // Leaving the box with Су-24 chosen makes the caption change happen before Л-39 is put
        // back.
        edit(u"txtDate"_s)->setFocus();
        chooseType(u"Л-39"_s);
        QTest::mouseClick(child<QPushButton>(u"cmdOK"_s), Qt::LeftButton);
        // The waiting label is shown by hand to have it in the picture; the short wait lets the
        // form repaint.
        child<QLabel>(u"lblOgid"_s)->show();
        QTest::qWait(200);
        // The image format follows from the suffix of the path.
        QVERIFY(form->grab().save(path));
        // And with an input changed after it: the results greyed until the next "Считать".
        type(u"txtBal"_s, u"9"_s);
        QTest::qWait(100);
        QString stale = path;
        // The addition goes before the last dot: form.png becomes form-stale.png and keeps its
        // format.
        stale.insert(stale.lastIndexOf(u'.'), u"-stale"_s);
        QVERIFY(form->grab().save(stale));
    }
};

// Widgets need a full QApplication, hence QTEST_MAIN and not the variant without a GUI.
QTEST_MAIN(TestFrmSmu)
#include "tst_FrmSmu.moc"
