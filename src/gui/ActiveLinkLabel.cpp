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
    m_active = color;
    applyColor();
}

void ActiveLinkLabel::setInactiveColor(const QColor& color) {
    m_inactive = color;
    applyColor();
}

QColor ActiveLinkLabel::currentColor() const {
    return m_hovered ? m_active : m_inactive;
}

void ActiveLinkLabel::enterEvent(QEnterEvent* event) {
    m_hovered = true;
    applyColor();
    QLabel::enterEvent(event);
}

void ActiveLinkLabel::leaveEvent(QEvent* event) {
    m_hovered = false;
    applyColor();
    QLabel::leaveEvent(event);
}

void ActiveLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        !m_link.isEmpty()) {
        QDesktopServices::openUrl(QUrl(m_link));
        emit linkOpened(m_link);
    }
    QLabel::mouseReleaseEvent(event);
}

void ActiveLinkLabel::applyColor() {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, currentColor());
    setPalette(p);
}

} // namespace skyledger
