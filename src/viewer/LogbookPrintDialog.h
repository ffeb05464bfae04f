#pragma once

#include "summaries/LogbookPrint.h"

#include <QDate>
#include <QDialog>

#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace skyledger {

// What of the logbook goes to paper: the whole logbook, one month (the months with flights, the
// latest first), a period from-to, or the rows selected in the viewer; and the page header.
class LogbookPrintDialog : public QDialog {
    Q_OBJECT
public:
    // `selectedRows`: the 0-based first and last row selected, when the selection reaches below the
    // headings. `toPdf` names the button for saving instead of printing.
    LogbookPrintDialog(const std::vector<QDate>& months, std::optional<std::pair<int, int>> selectedRows,
                       const QString& header, bool toPdf, QWidget* parent = nullptr);

    // The choice as a print request.
    LogbookPrintRequest request() const;
    QString header() const;

private:
    std::vector<QDate> months_;
    std::optional<std::pair<int, int>> rows_;
    QRadioButton* optAll_ = nullptr;
    QRadioButton* optMonth_ = nullptr;
    QRadioButton* optPeriod_ = nullptr;
    QRadioButton* optRows_ = nullptr;
    QComboBox* cboMonth_ = nullptr;
    QLineEdit* txtFrom_ = nullptr;
    QLineEdit* txtTo_ = nullptr;
    QLineEdit* txtHeader_ = nullptr;
};

} // namespace skyledger
