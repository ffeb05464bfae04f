#pragma once

#include <QColor>
#include <QLabel>

namespace skyledger {

// A web link shown as a label: its caption in the inactive colour, the active colour while the
// mouse is over it, and a click opens the target address in the system's browser.
class ActiveLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit ActiveLinkLabel(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    void setActiveLink(const QString& address) { m_link = address; }
    QString activeLink() const { return m_link; }
    void setActiveColor(const QColor& color);
    void setInactiveColor(const QColor& color);
    QColor activeColor() const { return m_active; }
    QColor inactiveColor() const { return m_inactive; }
    // The colour the caption has now.
    QColor currentColor() const;

signals:
    void linkOpened(const QString& address);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyColor();

    QString m_link;
    QColor m_active = Qt::black;
    QColor m_inactive = Qt::red;
    bool m_hovered = false;
};

} // namespace skyledger
