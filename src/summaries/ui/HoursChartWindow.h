#pragma once

#include "base/Result.h"
#include "summaries/MonthlyHours.h"
#include "summaries/chart/HoursChart.h"

#include <QDate>
#include <QDialog>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QSpinBox;

namespace skyledger {

// Paints the chart of the hours with its own font, or nothing while there is no model.
class HoursChartView : public QWidget {
    Q_OBJECT
public:
    explicit HoursChartView(QWidget* parent = nullptr);
    void setModel(std::optional<HoursChartModel> model);
    const std::optional<HoursChartModel>& model() const { return model_; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::optional<HoursChartModel> model_;
};

// "Налёт по месяцам": the year chosen above, the chart below; the picture can be saved as PNG or
// PDF. The owner hands over how a year's hours are read.
class HoursChartWindow : public QDialog {
    Q_OBJECT
public:
    using Reader = std::function<Result<YearHours>(int year)>;
    HoursChartWindow(Reader reader, int year, QWidget* parent = nullptr);

    // Reads the year's hours anew (the logbook may have changed since).
    void reload();
    // Sets the year box to `year` and reads that year.
    void showYear(int year);
    // The date that ends the complex-weather line of the current year (months to come have none).
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    QSpinBox* yearBox() const { return spnYear; }
    HoursChartView* view() const { return picChart; }
    QLabel* summaryLine() const { return lblChart; }

private:
    void saveChart();
    // The year typed or stepped to: read when it lies within the logbook's years, else refused
    // with a message and the year shown before put back.
    void yearChosen(int year);

    Reader reader_;
    QSpinBox* spnYear = nullptr;
    QLabel* lblChart = nullptr;
    HoursChartView* picChart = nullptr;
    QPushButton* cmdSave = nullptr;
    int shownYear_ = 0;
};

} // namespace skyledger
