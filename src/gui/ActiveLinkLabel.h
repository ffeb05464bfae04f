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
    void setActiveLink(const QString& address) { link_ = address; }
    QString activeLink() const { return link_; }
    void setActiveColor(const QColor& color);
    void setInactiveColor(const QColor& color);
    QColor activeColor() const { return active_; }
    QColor inactiveColor() const { return inactive_; }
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

    QString link_;
    QColor active_ = Qt::black;
    QColor inactive_ = Qt::red;
    bool hovered_ = false;
};

} // namespace skyledger
