/*
 * Builds and runs the start-up splash: a frameless window of fixed size whose frame holds the logo
 * and the version labels. The constructor lays everything out and sets one event filter on the
 * frame and on each label; showAndPaint then puts the window up and forces it onto the screen
 * before it returns. A character key and a left click on the frame both end in unloadSplash, which
 * closes the window, and closing deletes the object.
 */
#include "shell/frmSplash.h"

#include "base/AppInfo.h"
#include "gui/ProductArt.h"
#include "shell/ProductTexts.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

// The style hint makes Qt pick another sans-serif face where Arial is not installed. Sizes are
// fractional (8.25, 32.25), hence setPointSizeF.
QFont arial(qreal points, bool bold) {
    QFont f(u"Arial"_s);
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), Frame1(new QFrame(this)) {
    setObjectName(u"frmSplash"_s);
    // close() destroys the object, so it must live on the heap, and a pointer kept past
    // unloadSplash dangles unless it clears itself, as QPointer does.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(applicationTitle());
    setWindowIcon(applicationIcon());
    setFocusPolicy(Qt::StrongFocus);

    Frame1->setObjectName(u"Frame1"_s);
    Frame1->setFrameShape(QFrame::Box);
    Frame1->setFrameShadow(QFrame::Sunken);
    Frame1->setLineWidth(1);
    Frame1->setMidLineWidth(1);
    // The frame covers all but the 6-pixel margin, so clicks land on it and not on this widget;
    // the filter is how the form sees them. A click on the margin does nothing.
    Frame1->installEventFilter(this);

    auto makeLabel = [this](const QString& name, qreal points, bool bold, Qt::Alignment align) {
        auto* l = new QLabel(Frame1);
        l->setObjectName(name);
        l->setFont(arial(points, bold));
        l->setAlignment(align);
        // A click on a control inside the frame is the control's, never the frame's.
        l->installEventFilter(this);
        return l;
    };

    QLabel* imgLogo = makeLabel(u"imgLogo"_s, 8.25, false, Qt::AlignCenter);
    imgLogo->setPixmap(drawLogo(150));
    QLabel* lblCompanyProduct = makeLabel(u"lblCompanyProduct"_s, 18, true, Qt::AlignLeft | Qt::AlignVCenter);
    QLabel* lblProductName = makeLabel(u"lblProductName"_s, 32.25, true, Qt::AlignRight | Qt::AlignVCenter);
    QLabel* lblPlatform = makeLabel(u"lblPlatform"_s, 15.75, true, Qt::AlignRight | Qt::AlignVCenter);
    lblPlatform->setText(platformText());
    QLabel* lblVersion = makeLabel(u"lblVersion"_s, 12, true, Qt::AlignRight | Qt::AlignVCenter);
    QLabel* lblWarning = makeLabel(u"lblWarning"_s, 8.25, false, Qt::AlignLeft | Qt::AlignTop);
    lblWarning->setWordWrap(true);
    QLabel* lblCopyright = makeLabel(u"lblCopyright"_s, 8.25, false, Qt::AlignRight | Qt::AlignTop);
    QLabel* lblCompany = makeLabel(u"lblCompany"_s, 8.25, false, Qt::AlignRight | Qt::AlignTop);
    lblCompany->setText(makerName());

    // The title and the version line are as wide as their texts and stand at the right.
    lblProductName->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    lblVersion->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* grid = new QGridLayout(Frame1);
    grid->setContentsMargins(18, 14, 18, 14);
    grid->setHorizontalSpacing(18);
    grid->addWidget(lblCompanyProduct, 0, 0, 1, 2);
    // The logo spans rows 1-3, beside the title, platform and version lines; the notice below
    // likewise spans rows 5-6, beside the two right-hand texts.
    grid->addWidget(imgLogo, 1, 0, 3, 1, Qt::AlignCenter);
    grid->addWidget(lblProductName, 1, 1, Qt::AlignRight);
    grid->addWidget(lblPlatform, 2, 1);
    grid->addWidget(lblVersion, 3, 1, Qt::AlignRight);
    grid->setRowMinimumHeight(4, 12);
    grid->addWidget(lblWarning, 5, 0, 2, 1);
    grid->addWidget(lblCopyright, 5, 1);
    grid->addWidget(lblCompany, 6, 1);
    grid->setColumnStretch(1, 1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->addWidget(Frame1);

    QPalette paper = palette();
    paper.setColor(QPalette::Window, QColor(0xf4, 0xef, 0xe1));
    paper.setColor(QPalette::WindowText, QColor(0x1d, 0x33, 0x57));
    setPalette(paper);
    setAutoFillBackground(true);

    // On loading: the texts that come from the product's version information.
    lblVersion->setText(splashVersionText());
    lblProductName->setText(applicationTitle());
    lblCompanyProduct->setText(makerName());
    lblCopyright->setText(copyrightText());
    lblWarning->setText(usageNotice());
    // Must follow the setText calls: measured earlier, these labels would get the size of an empty
    // text.
    lblProductName->adjustSize();
    lblVersion->adjustSize();

    setFixedSize(560, 340);
}

// Relies on the size fixed in the constructor, since the centring uses rect(). With an available
// area of 1920x1040 at the origin the centres are (959, 519) and (279, 169), so the window goes to
// (680, 350). Without a primary screen it stays where the window system puts it.
void frmSplash::showAndPaint() {
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    // Keys reach keyPressEvent only while this widget has the focus.
    setFocus();
    repaint();
    // The main window's load that follows keeps the event loop busy: let the window system
    // map and draw the splash now.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // User input was held back above, so a waiting key or click cannot have closed the splash
    // before this second painting.
    repaint();
}

// With WA_DeleteOnClose the deletion is deferred to the event loop, so the key handler and the
// filter can still return through this object after calling it.
void frmSplash::unloadSplash() {
    close();
}

void frmSplash::keyPressEvent(QKeyEvent* event) {
    // Keys that produce a character (letters, digits, Enter, Escape, Backspace...) unload the
    // splash; Shift, the arrows and the function keys alone do not.
    if (!event->text().isEmpty()) {
        unloadSplash();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Returning true consumes an event. Mouse presses, releases and double clicks are all consumed
// here; anything else, such as painting and resizing, goes on to the frame or label it was meant
// for.
bool frmSplash::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseButtonDblClick;
    if (!mouse) return QWidget::eventFilter(watched, event);
    // Without this, an unhandled click on a label would travel up to its parent, the frame, and
    // count as a click there.
    if (watched != Frame1) return true; // a label's click stops there
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton) return true;
    if (type == QEvent::MouseButtonPress) {
        pressedOnFrame_ = true;
    } else if (type == QEvent::MouseButtonRelease && pressedOnFrame_) {
        pressedOnFrame_ = false;
        // The frame keeps the mouse from press to release, so the release can arrive from outside
        // it; dragging out before letting go cancels the click.
        if (Frame1->rect().contains(me->position().toPoint())) unloadSplash();
    }
    return true;
}

} // namespace skyledger
