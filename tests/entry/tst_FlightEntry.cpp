/*
 * Exercises the flight entry form as plain data: functions are called on an EntryForm and a
 * SharedState, and the tests read back fields, captions, enabled flags and marks. Dialog answers
 * are queued in ScriptedDialogs, which also records what was asked, so nothing waits for a user.
 * Values go in through enterField, which returns an empty string on success or an error text, and
 * updates the dependent state along the way. Test functions build their own form and state, so
 * they do not depend on one another.
 */
#include "entry/EntryForm.h"
#include "entry/FlightEntry.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace skyledger;

namespace {
// A fixed day instead of the system clock; the expected "24.09.04" strings depend on it.
const QDate today(2004, 9, 24);
}

class TestFlightEntry : public QObject {
    Q_OBJECT
private slots:
    void loadedForm() {
        const EntryForm form;
        QCOMPARE(form.cboTyp.items,
                 (QStringList{u"Л-39"_s, u"Су-24"_s, u"Су-25"_s, u"Су-27"_s, u"МиГ-29"_s, u"МиГ-31"_s}));
        QCOMPARE(form.cboSys.items, (QStringList{u"ОСП"_s, u"РСП"_s, u"РМС-Р"_s, u"РМС-Д"_s, u"РМС-А"_s}));
        // -1 means that no list entry is selected.
        QCOMPARE(form.cboTyp.listIndex, -1);
        QCOMPARE(form.txtTpolChas, u"0"_s);
        QVERIFY(!form.cmdOKEnabled && !form.cmdWriteEnabled && !form.tmrAlarmEnabled && !form.lblOgidVisible);
        for (const auto& name : EntryForm::optionNames())
            QVERIFY(!*form.option(name));
        for (const auto& name : {u"txtZakKab"_s, u"txtObl"_s, u"txtSMU"_s, u"txtUMP"_s})
            QVERIFY(!form.isVisible(name));
        // Checks that the names offered by textFieldNames are also known to the lookup by name.
        for (const auto& name : EntryForm::textFieldNames())
            QVERIFY2(form.text(name), qPrintable(name));
    }

    // Yes, No with a typed date in each accepted form, an unreadable date asked again, Cancel.
    void askFlightDate_data() {
        // The typed column lists the answers to successive date prompts, and messages is the
        // number of complaints expected, one for each refused answer.
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("date");
        QTest::addColumn<int>("messages");
        QTest::newRow("today") << true << QStringList{} << u"24.09.04"_s << 0;
        QTest::newRow("dd.mm.yy") << false << QStringList{u"24.09.04"_s} << u"24.09.04"_s << 0;
        // A day or month typed with one digit is padded, so the stored date has the form dd.mm.yy
        // whichever accepted form was used.
        QTest::newRow("d.m.yy") << false << QStringList{u"3.5.98"_s} << u"03.05.98"_s << 0;
        QTest::newRow("dd.mm.yyyy") << false << QStringList{u"03.05.2029"_s} << u"03.05.29"_s << 0;
        // Spaces around the typed date are ignored.
        QTest::newRow("d.m.yyyy") << false << QStringList{u" 3.5.1998 "_s} << u"03.05.98"_s << 0;
        // The first answer has the wrong separators and the second is a day that does not exist,
        // hence two messages before the third is taken.
        QTest::newRow("unreadable, then a date")
            << false << QStringList{u"24/09/04"_s, u"30.02.04"_s, u"24.09.04"_s} << u"24.09.04"_s << 2;
        // Years are stored with two digits, so one outside the supported range would come back as
        // another year. 1929 is refused and 1930 accepted; the row above shows 2029 accepted.
        QTest::newRow("a year two digits cannot keep")
            << false << QStringList{u"01.01.2045"_s, u"01.01.1929"_s, u"01.01.1930"_s} << u"01.01.30"_s << 2;
        // Once the queued answers run out, the next prompt counts as cancelled, which leaves the
        // date empty after one message.
        QTest::newRow("unreadable, then cancel") << false << QStringList{u"завтра"_s} << QString() << 1;
        QTest::newRow("cancel") << false << QStringList{} << QString() << 0;
    }
    void askFlightDate() {
        QFETCH(bool, yes);
        QFETCH(QStringList, typed);
        QFETCH(QString, date);
        QFETCH(int, messages);
        EntryForm form;
        SharedState state;
        ScriptedDialogs dialogs;
        dialogs.yesNoAnswers = {yes};
        dialogs.textAnswers = typed;
        // The qualified name is needed because this slot has the same name and would hide the free
        // function.
        skyledger::askFlightDate(form, state, dialogs, today);
        QCOMPARE(form.txtDate, date);
        QCOMPARE(state.FlightDate, date);
        // The month is the two characters from index 3: "24.09.04" gives "09". After a cancel the
        // date is empty, and so is the month.
        QCOMPARE(state.CaptionMonth, date.mid(3, 2));
        QCOMPARE(dialogs.messages().size(), messages);
        const auto& question = dialogs.records.first();
        QCOMPARE(question.title, u"Дата полётов"_s);
        QCOMPARE(question.text, u"Полёты выполнялись сегодня?"_s);
        QCOMPARE(question.icon, MessageIcon::Question);
        // Answering No must lead straight to the date prompt, so it is the second dialog recorded.
        if (!yes) {
            QCOMPARE(dialogs.records.at(1).kind, DialogRecord::Kind::Input);
            QCOMPARE(dialogs.records.at(1).text, u"Введите дату полётов по образцу 24.09.04"_s);
        }
    }

    void startFlightEntryNeedsADate() {
        EntryForm form;
        // Filled in beforehand so that the check below can tell a reset form from one that was
        // left alone.
        form.txtHpol = u"1500"_s;
        SharedState state;
        ScriptedDialogs dialogs;
        dialogs.yesNoAnswers = {true};
        QVERIFY(startFlightEntry(form, state, dialogs, today));
        QCOMPARE(form.txtDate, u"24.09.04"_s);
        QVERIFY(form.txtHpol.isEmpty());                         // a fresh form
        // The single Yes was used up by the first call, so this one gets no date and must report
        // that entry did not start.
        QVERIFY(!startFlightEntry(form, state, dialogs, today)); // No, then cancel
    }

    // "Считать" is enabled once type, hours and minutes are all filled, and never disabled again.
    void calculateButton() {
        EntryForm form;
        SharedState state;
        // Hours start as "0", which counts as filled; clearing them lets the test show that the
        // button waits for the third field.
        form.txtTpolChas.clear();
        QVERIFY(enterField(form, state, u"cboTyp"_s, u"Л-39"_s).isEmpty());
        QVERIFY(!form.cmdOKEnabled);
        enterField(form, state, u"txtTpolMin"_s, u"30"_s);
        QVERIFY(!form.cmdOKEnabled);
        enterField(form, state, u"txtTpolChas"_s, u"1"_s);
        QVERIFY(form.cmdOKEnabled);
        // Emptying two of the required fields afterwards must not switch the button off.
        enterField(form, state, u"txtTpolMin"_s, QString());
        enterField(form, state, u"cboTyp"_s, QString());
        QVERIFY(form.cmdOKEnabled);
    }

    // The hours field holds "0" from the start, so type and minutes are enough.
    void calculateButtonWithDefaultHours() {
        EntryForm form;
        SharedState state;
        enterField(form, state, u"cboTyp"_s, u"МиГ-29"_s);
        enterField(form, state, u"txtTpolMin"_s, u"45"_s);
        QVERIFY(form.cmdOKEnabled);
    }

    void seatsAndMarks_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("forwardCaption");
        QTest::addColumn<QString>("backCaption");
        QTest::addColumn<QString>("forwardMark");
        QTest::addColumn<QString>("backMark");
        // Only this type in the table has its seats side by side, so it gets left and right; the
        // other two have front and back.
        QTest::newRow("Су-24") << u"Су-24"_s << u"левое"_s << u"правое"_s << u"Л"_s << u"Пр"_s;
        QTest::newRow("МиГ-29") << u"МиГ-29"_s << u"переднее"_s << u"заднее"_s << u"П"_s << u"З"_s;
        QTest::newRow("Л-39") << u"Л-39"_s << u"переднее"_s << u"заднее"_s << u"П"_s << u"З"_s;
    }
    void seatsAndMarks() {
        QFETCH(QString, type);
        QFETCH(QString, forwardCaption);
        QFETCH(QString, backCaption);
        QFETCH(QString, forwardMark);
        QFETCH(QString, backMark);
        EntryForm form;
        SharedState state;
        // Starting from the side-by-side captions means the other types pass only if choosing them
        // really rewrites both captions.
        enterField(form, state, u"cboTyp"_s, u"Су-24"_s);
        enterField(form, state, u"cboTyp"_s, type); // the captions follow the last type
        QCOMPARE(form.optForwardCaption, forwardCaption);
        QCOMPARE(form.optBackCaption, backCaption);
        enterField(form, state, u"optForward"_s, u"1"_s);
        QCOMPARE(state.SeatMark, forwardMark);
        // The two seat options exclude each other: selecting one clears the other, and the mark
        // follows the latest choice.
        enterField(form, state, u"optBack"_s, u"1"_s);
        QVERIFY(!form.optForward);
        QCOMPARE(state.SeatMark, backMark);
    }

    void dayNightMark() {
        EntryForm form;
        SharedState state;
        // Set by hand while both options are off, to show that an update without a selection does
        // not overwrite an earlier mark.
        state.DayNightMark = u"Н"_s;
        updateEntryState(form, state);
        QCOMPARE(state.DayNightMark, u"Н"_s); // neither selected: kept
        enterField(form, state, u"optDSMU"_s, u"1"_s);
        QCOMPARE(state.DayNightMark, u"Д"_s);
        enterField(form, state, u"optNSMU"_s, u"1"_s);
        QCOMPARE(state.DayNightMark, u"Н"_s);
        // Night was selected after day, so day must have been cleared.
        QVERIFY(!form.optDSMU);
    }

    // Red, white, red, white, red, white, then the seventh tick stops the timer, leaving white.
    void blinkingDateField() {
        EntryForm form;
        SharedState state;
        state.BlinkCount = 0;
        form.tmrAlarmEnabled = true;
        QList<std::uint32_t> colours;
        int ticks = 0;
        // The timer is simulated by direct calls. The limit of 20 ends the loop if the flag is
        // never cleared, so the test fails on the count instead of hanging.
        while (form.tmrAlarmEnabled && ticks < 20) {
            blinkDateField(form, state);
            colours.append(form.txtDateBackColor);
            ++ticks;
        }
        QCOMPARE(ticks, 7);
        QCOMPARE(colours, (QList<std::uint32_t>{DateFieldRed, DateFieldWhite, DateFieldRed, DateFieldWhite,
                                                DateFieldRed, DateFieldWhite, DateFieldWhite}));
    }

    void focusStopsBlinkingInItsColour() {
        EntryForm form;
        SharedState state;
        form.tmrAlarmEnabled = true;
        blinkDateField(form, state);
        stopDateBlinking(form);
        QVERIFY(!form.tmrAlarmEnabled);
        // One tick has turned the field red; stopping clears the timer flag but does not restore
        // white.
        QCOMPARE(form.txtDateBackColor, DateFieldRed);
    }

    // Covers an unknown name, text longer than its field allows, a value outside a fixed list and
    // an option value that is not understood.
    void enteringRefusesWhatTheFormCannotTake_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("unknown field") << u"txtWings"_s << u"2"_s;
        QTest::newRow("hours beyond one character") << u"txtTpolChas"_s << u"10"_s;
        QTest::newRow("exercise beyond three") << u"txtUpr"_s << u"1234"_s;
        QTest::newRow("type not in the list") << u"cboTyp"_s << u"Ан-2"_s;
        QTest::newRow("option value") << u"optDSMU"_s << u"yes"_s;
    }
    void enteringRefusesWhatTheFormCannotTake() {
        QFETCH(QString, name);
        QFETCH(QString, value);
        EntryForm form;
        SharedState state;
        QVERIFY(!enterField(form, state, name, value).isEmpty());
        // A refused value must leave the form as it was loaded: hours still "0" and no type
        // chosen.
        QCOMPARE(form.txtTpolChas, u"0"_s);
        QCOMPARE(form.cboTyp.text, QString());
    }

    // The landing system box takes its entries or nothing, as the type box does.
    void landingSystemTakesOnlyItsEntries() {
        EntryForm form;
        SharedState state;
        QVERIFY(enterField(form, state, u"cboSys"_s, u"РМС-Д"_s).isEmpty());
        // Indexes start at 0, so the fourth entry of the list has index 3.
        QCOMPARE(form.cboSys.listIndex, 3);
        QVERIFY(enterField(form, state, u"cboSys"_s, u"ПРМГ"_s).contains(u"не из списка"_s));
        // The refused entry must not displace the earlier valid choice.
        QCOMPARE(form.cboSys.text, u"РМС-Д"_s);
        // Empty text is accepted as clearing the box, and the index goes back to -1.
        QVERIFY(enterField(form, state, u"cboSys"_s, QString()).isEmpty());
        QCOMPARE(form.cboSys.listIndex, -1);
    }
};

// No application object is created, which is enough here because the tests call the functions
// directly and need no event loop.
QTEST_APPLESS_MAIN(TestFlightEntry)
#include "tst_FlightEntry.moc"
