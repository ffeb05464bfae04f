/*
 * Builds the modeless about dialog entirely in its constructor: helper functions make the labels
 * and the separator, nested layouts arrange them, and the texts taken from the version information
 * are filled in last. After that only the two buttons do anything. One closes the box, which also
 * destroys it; the other hands over to startSystemInfo, with dialogs_ as the place where a failure
 * message appears. That pointer refers either to the caller's object or to the box's own member,
 * so the code using it needs no null check.
 */
#include "shell/frmAbout.h"

#include "base/AppInfo.h"
#include "gui/ActiveLinkLabel.h"
#include "gui/ProductArt.h"
#include "shell/ProductTexts.h"
#include "shell/SysInfo.h"

#include <QGridLayout>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace skyledger {

namespace {

// One line of the etched separator: a dark line over a light one.
QFrame* separatorLine(QWidget* parent, const QString& name, const QColor& color) {
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFixedHeight(1);
    // A child widget normally leaves its background to its parent, so without this flag the Window
    // colour set below would not be painted and the line would be invisible.
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, color);
    line->setPalette(p);
    return line;
}

// The object name lets the label be found with findChild. Labels created with empty text get
// theirs at the end of the constructor.
QLabel* label(QWidget* parent, const QString& name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

} // namespace

frmAbout::frmAbout(QWidget* parent, UserDialogs* dialogs)
    : QDialog(parent), ownDialogs_(this), dialogs_(dialogs ? dialogs : &ownDialogs_) {
    setObjectName(u"frmAbout"_s);
    // Closing deletes the box, so it must be created with new, and a caller must not keep a bare
    // pointer to it after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(u"О программе"_s);
    setWindowIcon(applicationIcon());

    auto* Image1 = new QLabel(this);
    Image1->setObjectName(u"Image1"_s);
    Image1->setPixmap(drawLogo(48));
    Image1->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    QLabel* lblTitle = label(this, u"lblTitle"_s, {});
    QFont titleFont = lblTitle->font();
    // Scales the user's own font instead of fixing a size: a 10 point default gives a 16 point
    // title.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    QLabel* lblVersion = label(this, u"lblVersion"_s, {});
    QLabel* lblDescription =
        label(this, u"lblDescription"_s,
              u"Программа для ведения учёта налёта лётчиков. В данной версии возможна полнофункциональная "
              u"работа приложения для самолёта Л-39 при условии заполнения базы данных."_s);
    lblDescription->setWordWrap(true);
    QLabel* lblDisclaimer = label(this, u"lblDisclaimer"_s, rightsNotice());
    lblDisclaimer->setWordWrap(true);

    auto* ActiveLinkX1 = new ActiveLinkLabel(this);
    ActiveLinkX1->setObjectName(u"ActiveLinkX1"_s);
    ActiveLinkX1->setCaption(productWebAddress());
    ActiveLinkX1->setActiveLink(productWebAddress());
    ActiveLinkX1->setActiveColor(QColor(0, 0, 0));
    ActiveLinkX1->setInactiveColor(QColor(255, 0, 0));
    QFont linkFont(u"MS Sans Serif"_s);
    // Where the named font is not installed, the hint makes Qt substitute another sans serif face.
    linkFont.setStyleHint(QFont::SansSerif);
    linkFont.setPointSizeF(8.25);
    linkFont.setUnderline(true);
    ActiveLinkX1->setFont(linkFont);

    auto* cmdOK = new QPushButton(u"OK"_s, this);
    cmdOK->setObjectName(u"cmdOK"_s);
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    auto* cmdSysInfo = new QPushButton(u"&System Info..."_s, this);
    cmdSysInfo->setObjectName(u"cmdSysInfo"_s);
    // Buttons in a dialog are auto-default unless told otherwise. With this off, Enter still
    // presses OK while the focus is on this button.
    cmdSysInfo->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::closeAbout);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::showSystemInfo);

    auto* text = new QVBoxLayout;
    text->addWidget(lblTitle);
    text->addWidget(lblVersion);
    text->addSpacing(8);
    text->addWidget(lblDescription);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    buttons->addStretch();

    auto* lower = new QHBoxLayout;
    auto* notice = new QVBoxLayout;
    notice->addWidget(lblDisclaimer);
    notice->addWidget(ActiveLinkX1);
    notice->addStretch();
    lower->addLayout(notice, 1);
    lower->addSpacing(12);
    lower->addLayout(buttons);

    auto* top = new QHBoxLayout;
    top->addWidget(Image1);
    top->addSpacing(10);
    top->addLayout(text, 1);

    auto* etched = new QVBoxLayout;
    // Without spacing the two one-pixel lines touch, and the dark one over the light one reads as
    // a single groove.
    etched->setSpacing(0);
    etched->addWidget(separatorLine(this, u"Line1"_s, palette().color(QPalette::Mid)));
    etched->addWidget(separatorLine(this, u"Line2"_s, palette().color(QPalette::Light)));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(10);
    layout->addLayout(etched);
    layout->addSpacing(6);
    layout->addLayout(lower);
    // Wide enough for the texts at any font; the wrapped ones take the height they need.
    setFixedWidth(std::max(520, 64 * fontMetrics().averageCharWidth()));

    // On loading: the texts that come from the product's version information.
    setWindowTitle(u"О программе "_s + applicationTitle());
    lblTitle->setText(applicationTitle());
    lblVersion->setText(aboutVersionText());
}

// Because of WA_DeleteOnClose, done() also schedules the deletion of the box, so nothing should
// rely on it after this call.
void frmAbout::closeAbout() {
    // OK is also the cancel button: Escape reaches here through reject().
    done(QDialog::Accepted);
}

void frmAbout::showSystemInfo() {
    startSystemInfo(*dialogs_);
}

} // namespace skyledger
