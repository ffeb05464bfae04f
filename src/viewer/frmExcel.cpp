/*
 * Shows a small tool window on top of the others, whose button and close box both end in
 * closeExcelRequested; the window itself closes only after closeForGood has set closing_.
 */
#include "viewer/frmExcel.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace skyledger {

frmExcel::frmExcel(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(u"frmExcel"_s);
    setWindowTitle(u"Закрыть просмотр"_s);
    auto* layout = new QVBoxLayout(this);
    auto* label =
        new QLabel(u"После окончания просмотра виртуальной аэротетради закрыть её этой кнопкой."_s, this);
    label->setObjectName(u"Label1"_s);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    auto* button = new QPushButton(u"Закрыть"_s, this);
    button->setObjectName(u"cmdCloseExcel"_s);
    layout->addWidget(label);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    connect(button, &QPushButton::clicked, this, &frmExcel::closeExcelRequested);
    // The larger of the two wins: an average character 7 pixels wide gives 252, so 280 is used,
    // while 10 pixels gives 360.
    setFixedWidth(std::max(280, 36 * fontMetrics().averageCharWidth()));
}

void frmExcel::closeForGood() {
    // Set before close(), which runs closeEvent at once and would otherwise be refused there.
    closing_ = true;
    close();
}

void frmExcel::closeEvent(QCloseEvent* event) {
    if (closing_) {
        event->accept();
        return;
    }
    event->ignore();
    emit closeExcelRequested();
}

} // namespace skyledger
