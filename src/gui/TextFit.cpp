#include "gui/TextFit.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace skyledger {

int lineEditWidthFor(const QLineEdit* edit, const QString& sample) {
    const QFontMetrics metrics = edit->fontMetrics();
    const QMargins margins = edit->textMargins();
    // QLineEdit keeps a few pixels between its frame and the text on each side.
    constexpr int kInnerMargin = 2;
    const int textWidth = metrics.horizontalAdvance(sample) + margins.left() + margins.right() +
                          2 * kInnerMargin +
                          metrics.averageCharWidth() / 2; // the cursor after the last character
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QSize needed = edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option,
                                                         QSize(textWidth, metrics.height()), edit);
    return needed.width();
}

} // namespace skyledger
