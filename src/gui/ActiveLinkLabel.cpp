/*
 * Draws a link label whose caption colour follows the pointer: enter and leave events flip one
 * hover flag, and every colour or hover change goes through applyColor(). A left click hands the
 * address to the desktop and then emits linkOpened().
 */
#include "gui/ActiveLinkLabel.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

namespace skyledger {

ActiveLinkLabel::ActiveLinkLabel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    applyColor();
}

void ActiveLinkLabel::setCaption(const QString& caption) {
    setText(caption);
}

void ActiveLinkLabel::setActiveColor(const QColor& color) {
    active_ = color;
    applyColor();
}

void ActiveLinkLabel::setInactiveColor(const QColor& color) {
    inactive_ = color;
    applyColor();
}

QColor ActiveLinkLabel::currentColor() const {
    return hovered_ ? active_ : inactive_;
}

void ActiveLinkLabel::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    applyColor();
    QLabel::enterEvent(event);
}

void ActiveLinkLabel::leaveEvent(QEvent* event) {
    hovered_ = false;
    applyColor();
    QLabel::leaveEvent(event);
}

// The release must land inside the label, so dragging off before letting go cancels the click; an
// empty link ignores it.
void ActiveLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        !link_.isEmpty()) {
        QDesktopServices::openUrl(QUrl(link_));
        emit linkOpened(link_);
    }
    QLabel::mouseReleaseEvent(event);
}

void ActiveLinkLabel::applyColor() {
    // Starting from the current palette keeps its other colour roles.
    QPalette p = palette();
    p.setColor(QPalette::WindowText, currentColor());
    setPalette(p);
}

} // namespace skyledger
