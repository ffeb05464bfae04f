#include "logbook/RecordFlight.h"

#include "base/DateText.h"
#include "base/SharedState.h"
#include "base/UserDialogs.h"
#include "base/VbValue.h"
#include "entry/EntryForm.h"
#include "entry/FlightEntry.h"
#include "logbook/ExerciseText.h"
#include "logbook/LogbookFile.h"
#include "logbook/LogbookWrite.h"
#include "logbook/MonthCaption.h"
#include "reference/ReferenceTables.h"
#include "workbook/edit/SheetClipboard.h"
#include "workbook/edit/SheetFormatting.h"
#include "workbook/model/Workbook.h"

#include <QDir>

#include <cmath>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

// Columns of a record block, 0-based.
enum Column { A = 0, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U };

constexpr int FirstBlockRow = 7; // rows as the sheet shows them
constexpr int LastSheetRow = xls::kMaxRows;

bool holdsValue(const xls::Worksheet& sheet, const xls::Cell& cell) {
    if (!cell.exists() || cell.isEmpty()) return false;
    return cell.kind != xls::CellKind::Text || !sheet.text(cell).isEmpty();
}

bool rowHoldsValue(const xls::Worksheet& sheet, int row) {
    if (row - 1 >= sheet.rowCount()) return false;
    for (const xls::Cell& cell : sheet.rowCells(row - 1))
        if (holdsValue(sheet, cell)) return true;
    return false;
}

// The text of A in a block as a date text dd.mm.yy: a date value as the sheet's dates read, a
// text as it is, nothing for an empty cell.
QString dateTextOf(const xls::Worksheet& sheet, int row) {
    if (row < 1) return {};
    const xls::CellValue v = sheet.value(row - 1, A);
    if (v.isNumber()) return dateToText(serialToDate(v.number, sheet.date1904()));
    if (v.isText()) return v.text;
    return {};
}

// A field that is summed by the totals: empty, or a whole number not below 0.
Result<std::optional<double>> countField(const QString& text, const QString& name, const QString& caption) {
    if (text.trimmed().isEmpty()) return std::optional<double>{};
    const auto n = strictNumber(text);
    if (!n || *n < 0 || *n != std::floor(*n) || *n > 1e9)
        return Error{u"В поле «"_s + caption + u"» ("_s + name +
                         u") должно быть целое число или ничего, а не «"_s + text + u"». Полёт не записан."_s,
                     {}};
    return std::optional<double>{*n};
}

// Whole minutes of a time the calculation shows as hours, a full stop and two minute digits
// ("1.05", "10.05").
std::optional<int> minutesOfShownTime(const QString& text) {
    const auto parts = text.trimmed().split(u'.');
    if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty()) return std::nullopt;
    bool okHours = false, okMinutes = false;
    const int hours = parts[0].toInt(&okHours);
    const int minutes = parts[1].toInt(&okMinutes);
    if (!okHours || !okMinutes || hours < 0 || minutes < 0 || hours > 100000) return std::nullopt;
    return hours * 60 + minutes;
}

// Everything of the form that goes to the sheet, read and checked before the sheet is touched.
struct FlightCells {
    QDate date;
    QString dateText;
    std::optional<double> flights, takeOffs, approaches, landings, minimumLandings;
    int flightMinutes = 0;
    std::optional<int> hoodMinutes, smuMinutes, cloudMinutes;
    std::optional<double> minimumAltitude;
    bool crew = false;
};

Error fieldError(const QString& text) {
    return Error{text, {}};
}

Result<FlightCells> readFlightCells(const EntryForm& form) {
    FlightCells f;
    const auto checked = checkedFlightDate(form.txtDate);
    if (!checked)
        return fieldError(u"Дата полёта (txtDate) «"_s + form.txtDate + u"» не читается как дата. "_s +
                          flightDateHint(QDate(2004, 9, 24)) + u". Полёт не записан."_s);
    f.dateText = *checked;
    f.date = *parseDateText(*checked);
    f.crew = form.optGavno;

    const auto count = [&](const QString& name, const QString& caption,
                           std::optional<double>& into) -> Status {
        auto r = countField(*form.text(name), name, caption);
        if (!r) return r.error();
        into = r.value();
        return {};
    };
    if (Status s = count(u"txtPol"_s, u"количество полётов"_s, f.flights); !s) return s.error();
    if (!f.crew) {
        if (Status s = count(u"txtVzl"_s, u"взлётов при минимуме погоды"_s, f.takeOffs); !s) return s.error();
        if (Status s = count(u"txtZah"_s, u"заходов"_s, f.approaches); !s) return s.error();
        if (Status s = count(u"txtPos"_s, u"посадок"_s, f.landings); !s) return s.error();
        if (Status s = count(u"txtUMP"_s, u"посадок при минимуме погоды"_s, f.minimumLandings); !s)
            return s.error();
    }

    // The flight time in full: 1 h 75 min is 2:15.
    std::optional<double> hours, minutes;
    if (auto r = countField(form.txtTpolChas, u"txtTpolChas"_s, u"налёт, часы"_s); r)
        hours = r.value();
    else
        return r.error();
    if (auto r = countField(form.txtTpolMin, u"txtTpolMin"_s, u"налёт, минуты"_s); r)
        minutes = r.value();
    else
        return r.error();
    const double total = hours.value_or(0) * 60 + minutes.value_or(0);
    if (total > 1e7) return fieldError(u"Налёт слишком велик. Полёт не записан."_s);
    f.flightMinutes = static_cast<int>(total);

    const auto shownTime = [&](const ResultField& field, const QString& name,
                               std::optional<int>& into) -> Status {
        if (field.text.isEmpty()) return {};
        into = minutesOfShownTime(field.text);
        if (!into)
            return fieldError(
                u"Время в поле "_s + name + u" «"_s + field.text +
                u"» не читается как часы и минуты. Нажмите Считать ещё раз. Полёт не записан."_s);
        return {};
    };
    if (Status s = shownTime(form.txtZakKab, u"txtZakKab"_s, f.hoodMinutes); !s) return s.error();
    if (!f.crew) {
        if (Status s = shownTime(form.txtSMU, u"txtSMU"_s, f.smuMinutes); !s) return s.error();
        if (Status s = shownTime(form.txtObl, u"txtObl"_s, f.cloudMinutes); !s) return s.error();
    }

    if (!form.txtHmin.isEmpty()) {
        f.minimumAltitude = strictNumber(form.txtHmin);
        if (!f.minimumAltitude)
            return fieldError(u"Минимальная высота (txtHmin) «"_s + form.txtHmin +
                              u"» — не число. Введите высоту в метрах. Полёт не записан."_s);
    }
    return f;
}

// A plain decimal text with a point, whatever the system's settings: 1.5, 0.3, 12.
QString decimalText(double v) {
    return QString::number(v, 'g', 15);
}

// A duration in [h]:mm, as a time typed into the cell becomes.
void setDuration(xls::Worksheet& sheet, int row, int col, int minutes) {
    sheet.setNumber(row - 1, col, minutes / 1440.0);
    if (sheet.format(row - 1, col).numberFormat == u"General")
        xls::setNumberFormat(sheet, xls::CellRange(row - 1, col), u"[h]:mm"_s);
}

void setOptionalNumber(xls::Worksheet& sheet, int row, int col, const std::optional<double>& v) {
    if (v) sheet.setNumber(row - 1, col, *v);
}

// The cloud boundary in M: its number, or "---" when none was entered.
void setCloudBoundary(xls::Worksheet& sheet, int row, const QString& text) {
    if (text.isEmpty())
        sheet.setText(row - 1, M, u"---"_s);
    else
        sheet.setNumber(row - 1, M, leadingNumber(text));
}

// Writes the flight's cells into its block.
void writeCells(xls::Worksheet& sheet, int r, const EntryForm& form, const SharedState& state,
                const FlightCells& f) {
    sheet.setNumber(r - 1, A, dateToSerial(f.date, sheet.date1904()));
    // The day of the month, on the flight's own date cell only: formatting the whole column would also
    // change the headers and every other cell of column A in a logbook edited elsewhere.
    xls::setNumberFormat(sheet, xls::CellRange(r - 1, A), u"d"_s);
    sheet.setText(r - 1, B, form.cboTyp.text);
    sheet.setText(r - 1, C, state.DayNightMark);
    sheet.setText(r - 1, D, form.optTeacher ? u"И"_s : state.SeatMark);
    sheet.setText(r - 1, E, state.ExerciseText);
    xls::setWrap(sheet, xls::CellRange(r - 1, E), true);
    setOptionalNumber(sheet, r, F, f.flights);
    setDuration(sheet, r, G, f.flightMinutes);
    if (f.hoodMinutes) setDuration(sheet, r, H, *f.hoodMinutes);
    if (!f.crew) {
        if (f.smuMinutes) setDuration(sheet, r, I, *f.smuMinutes);
        if (f.cloudMinutes) setDuration(sheet, r, J, *f.cloudMinutes);
        setOptionalNumber(sheet, r, O, f.takeOffs);
        if (!form.cboSys.text.isEmpty()) sheet.setText(r - 1, P, form.cboSys.text);
        setOptionalNumber(sheet, r, Q, f.approaches);
        setOptionalNumber(sheet, r, R, f.landings);
        setOptionalNumber(sheet, r, S, f.minimumLandings);
    }
    const double maxKm = state.MaxAltitude.value() / 1000.0;
    // The "max/min" pair stays a text: typed in, "1.5/0.3" could be read as a date.
    if (f.minimumAltitude)
        sheet.setText(r - 1, K, decimalText(maxKm) + u"/"_s + decimalText(*f.minimumAltitude / 1000.0));
    else
        sheet.setNumber(r - 1, K, maxKm);
    sheet.setNumber(r - 1, L, state.CloudAmount.value());
    setCloudBoundary(sheet, r, form.txtHv);
    setCloudBoundary(sheet, r + 1, form.txtHn);
    // Visibility is single precision: 4.3 is written as 4.3, not as its nearest float 4.300000190734863.
    sheet.setNumber(r - 1, N, QString::number(state.Visibility, 'g', 7).toDouble());
}

bool needsMonthCaption(const xls::Worksheet& sheet, int row, const QString& flightDateText) {
    return dateTextOf(sheet, row - 2).right(5) != flightDateText.right(5);
}

} // namespace

QString flightSheetName() {
    return u"Лист1"_s;
}

QString recordFlightTitle() {
    return u"Запись полёта"_s;
}

int freeBlockRow(const xls::Worksheet& sheet) {
    // From the bottom up: below the last flight there is only the prepared empty block, so the
    // search does not grow with the logbook.
    const int lastBlock = sheet.rowCount() < FirstBlockRow
                              ? FirstBlockRow - 2
                              : FirstBlockRow + (sheet.rowCount() - FirstBlockRow) / 2 * 2;
    for (int r = lastBlock; r >= FirstBlockRow; r -= 2)
        if (rowHoldsValue(sheet, r) || rowHoldsValue(sheet, r + 1)) return r + 2;
    return FirstBlockRow;
}

std::optional<int> InsertMonthCaption(xls::Worksheet& sheet, int& row, const SharedState& state) {
    if (!needsMonthCaption(sheet, row, state.FlightDate)) return std::nullopt;
    const int captionRow = row;
    xls::copyAndPaste(sheet, xls::CellRange::wholeRows(row - 1, row), {row + 1, 0});
    sheet.setText(row - 1, E, MonthCaption(CaptionContext::Flight, state));
    xls::setFont(sheet, xls::CellRange(row - 1, E), xls::FontChange{.points = 12, .bold = true});
    row += 2;
    return captionRow;
}

Status prepareExerciseText(const EntryForm& form, SharedState& state, ReferenceTables& tables) {
    const auto exercise = exerciseNumber(form);
    if (!exercise) return exercise.error();
    const auto description = ExerciseDescription(tables, exercise.value());
    if (!description) return description.error();
    auto text = ExerciseText(form, exercise.value(), description.value());
    if (!text) return text.error();
    state.ExerciseText = text.value();
    return {};
}

FlightAppender::FlightAppender(xls::Workbook& book) : book_(book) {}

Result<RecordedFlight> FlightAppender::append(const EntryForm& form, SharedState& state) {
    xls::Worksheet* sheet = book_.sheet(flightSheetName());
    if (!sheet)
        return Error{u"В аэротетради нет листа «"_s + flightSheetName() +
                         u"» с записями полётов. Полёт не записан."_s,
                     {}};
    auto cells = readFlightCells(form);
    if (!cells) return cells.error();
    const FlightCells& f = cells.value();

    if (!nextRow_) nextRow_ = freeBlockRow(*sheet);
    int row = *nextRow_;
    // The flight, the empty block prepared below it and perhaps a caption above must fit on a sheet
    // of 65536 rows.
    const int lastRow = row + (needsMonthCaption(*sheet, row, f.dateText) ? 5 : 3);
    if (lastRow > LastSheetRow)
        return Error{
            u"Лист «"_s + flightSheetName() + u"» заполнен: для записи нужны строки "_s +
                QString::number(row) + u"–"_s + QString::number(lastRow) + u", а на листе их всего "_s +
                QString::number(LastSheetRow) +
                u". Переименуйте заполненную аэротетрадь, чтобы программа начала новую. Полёт не записан."_s,
            {}};

    state.FlightDate = f.dateText;
    state.CaptionMonth = f.dateText.mid(3, 2);
    const auto captionRow = InsertMonthCaption(*sheet, row, state);

    // The block below becomes an empty formatted block for the next flight.
    xls::copyAndPaste(*sheet, xls::CellRange(row - 1, A, row, U), {row + 1, A});
    writeCells(*sheet, row, form, state, f);
    nextRow_ = row + 2;
    return RecordedFlight{flightSheetName(), row, captionRow, f.dateText};
}

QString recordedFlightText(const RecordedFlight& recorded) {
    QString text = u"Полёт "_s + recorded.flightDate + u" записан: "_s + recorded.sheet + u", строки "_s +
                   QString::number(recorded.firstRow) + u"–"_s + QString::number(recorded.firstRow + 1);
    if (recorded.captionRow)
        text += u" (заголовок месяца в строке "_s + QString::number(*recorded.captionRow) + u")"_s;
    return text + u"."_s;
}

Result<RecordedFlight> writeFlight(xls::Workbook& book, const EntryForm& form, SharedState& state) {
    return FlightAppender(book).append(form, state);
}

Result<RecordedFlight> RecordFlight(const QString& programDir, EntryForm& form, SharedState& state) {
    const QString path = logbookFilePath(programDir, state.LogbookFileName);
    const QString shownPath = QDir::toNativeSeparators(path);
    auto write = LogbookWrite::begin(path);
    if (!write) return Error{write.error().message + u" Полёт не записан."_s, write.error().detail};
    auto book = write->load();
    if (!book)
        return Error{u"Аэротетрадь "_s + shownPath + u" не открывается: "_s + book.error().message +
                         u" Полёт не записан."_s,
                     book.error().detail};
    SharedState changed = state;
    auto recorded = writeFlight(book.value(), form, changed);
    if (!recorded) return recorded;
    if (auto saved = write->save(book.value()); !saved)
        return Error{u"Аэротетрадь "_s + shownPath + u" не сохранена: "_s + saved.error().message +
                         u" Полёт не записан, файл остался прежним."_s,
                     saved.error().detail};
    state = changed;
    form.cmdWriteEnabled = false;
    return recorded;
}

Result<RecordedFlight> cmdWrite_Click(const QString& programDir, EntryForm& form, SharedState& state,
                                      ReferenceTables& tables, UserDialogs& dialogs) {
    form.lblOgidVisible = true;
    Result<RecordedFlight> recorded = Error{};
    if (Status prepared = prepareExerciseText(form, state, tables); !prepared)
        recorded = prepared.error();
    else
        recorded = RecordFlight(programDir, form, state);
    form.lblOgidVisible = false;
    if (!recorded) {
        dialogs.tell(recordFlightTitle(), recorded.error().text(), MessageIcon::Exclamation);
        return recorded;
    }
    form.txtShtorkaZ.clear();
    form.txtShtorkaO.clear();
    state.BlinkCount = 0;
    form.tmrAlarmEnabled = true;
    return recorded;
}

FlightSheetSummary summarizeFlights(const xls::Worksheet& sheet) {
    FlightSheetSummary summary;
    const int end = freeBlockRow(sheet);
    for (int r = FirstBlockRow; r < end; r += 2) {
        // A caption block has A empty.
        const QString date = dateTextOf(sheet, r);
        if (date.isEmpty()) continue;
        ++summary.flights;
        summary.lastFlightDate = date;
    }
    return summary;
}

} // namespace skyledger
