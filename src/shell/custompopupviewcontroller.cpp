/*
 * Shows a pop-up over the screen. viewDidLoad builds a half-transparent veil across the whole
 * view, an arrow, a white header with a title and a rule, and a white content area below it. Each
 * accessor loads the view first, so callers can fill the parts before the pop-up shows.
 * showPopUpForView places the arrow under the opener's button and zooms in. takeKeyboard saves the
 * outside focus, and dismissPopUp gives it back, zooms out and removes the controller. A tap on
 * the veil and the back keys both go through tapOutsideContent, which also tells the delegate.
 * m_dismissing stops a second dismissal during the animation.
 */
#include "shell/custompopupviewcontroller.h"

#include "platform/ui/animations.h"
#include "platform/ui/focusring.h"
#include "platform/ui/imageview.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/tableview.h"
#include "shell/shellstyle.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>

namespace {

// The dimmed background: a click that starts and ends on it is a tap.
class Veil : public QWidget
{
public:
    explicit Veil(std::function<void()> onTap, QWidget *parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        ShellStyle::setBackgroundColor(this, QColor(0, 0, 0, 128));
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Only a left press can start a tap.
        m_pressed = event->button() == Qt::LeftButton;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A press that is dragged off the veil before release is not a tap.
        const bool tapped = m_pressed && rect().contains(event->position().toPoint());
        m_pressed = false;
        // Accepting the event keeps the click from reaching the parent.
        event->accept();
        if (tapped)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
    bool m_pressed = false;
};

QWidget *whiteView(QWidget *parent)
{
    auto *view = new QWidget(parent);
    ShellStyle::setBackgroundColor(view, Qt::white);
    return view;
}

}

CustomPopUpViewController::CustomPopUpViewController(QWidget *parent)
    : ViewController(parent)
{
    // The screen under the pop-up shows through the veil.
    setAutoFillBackground(false);
}

QWidget *CustomPopUpViewController::backgroundView()
{
    // Loading first makes sure the member exists before a caller uses it.
    loadViewIfNeeded();
    return m_backgroundView;
}

ImageView *CustomPopUpViewController::arrowUpImageView()
{
    loadViewIfNeeded();
    return m_arrowUpImageView;
}

QWidget *CustomPopUpViewController::headerView()
{
    loadViewIfNeeded();
    return m_headerView;
}

QLabel *CustomPopUpViewController::titleLabel()
{
    loadViewIfNeeded();
    return m_titleLabel;
}

ImageView *CustomPopUpViewController::lineBreakImageView()
{
    loadViewIfNeeded();
    return m_lineBreakImageView;
}

QWidget *CustomPopUpViewController::contentView()
{
    loadViewIfNeeded();
    return m_contentView;
}

void CustomPopUpViewController::viewDidLoad()
{
    const int w = width();

    // The veil is created first, so the siblings made after it are drawn above it and take their
    // own clicks.
    m_backgroundView = new Veil([this] { tapOutsideContent(); }, this);
    m_backgroundView->setGeometry(rect());

    // Escape and Alt+Left close the pop-up as a tap on the veil does, never the screen under it.
    KeyActions::backKeysClose(this, [this] { tapOutsideContent(); });
    FocusRing::keepTabWithin(this);

    m_arrowUpImageView = new ImageView(this);
    m_arrowUpImageView->setImage(QStringLiteral("arrow-up.png"));
    m_arrowUpImageView->setGeometry(10, 0, ArrowWidth, ArrowHeight);

    m_headerView = whiteView(this);
    // A 5-point margin on each side: when w is 320, the header is 310 wide.
    m_headerView->setGeometry(5, ArrowHeight, w - 10, HeaderHeight);

    m_contentView = whiteView(this);
    m_contentView->setGeometry(5, ArrowHeight + HeaderHeight, w - 10, ContentHeight);

    m_titleLabel = new QLabel(QStringLiteral("NOTIFICATION"), m_headerView);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setFont(ShellStyle::systemFont(13));
    ShellStyle::setLabelColors(m_titleLabel, ShellStyle::color(QStringLiteral("a8a8a8")));
    // A 200 by 16 title box, centred in the header.
    QRect titleFrame(0, 0, 200, 16);
    titleFrame.moveCenter(m_headerView->rect().center());
    m_titleLabel->setGeometry(titleFrame);

    m_lineBreakImageView = new ImageView(m_headerView);
    m_lineBreakImageView->setImage(QStringLiteral("line_break.png"));
    // The rule fills the header's last pixel row.
    m_lineBreakImageView->setGeometry(0, HeaderHeight - 1, w - 10, 1);
}

void CustomPopUpViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    // The veil covers the whole pop-up whatever size the opener gives it.
    if (m_backgroundView)
        m_backgroundView->setGeometry(rect());
}

void CustomPopUpViewController::showPopUpForView(const QRect &buttonFrame)
{
    loadViewIfNeeded();
    // The arrow sits 7 to the right of the button's left edge, so a button at x 100 puts it at
    // 107.
    m_arrowUpImageView->setGeometry(buttonFrame.x() + 7, 0, ArrowWidth, ArrowHeight);
    Animations::animate(QStringLiteral("showAlert"), this, Animations::ViewState::zoom(0, 0.1),
                        Animations::ViewState::zoom(1, 1));
}

void CustomPopUpViewController::takeKeyboard()
{
    QWidget *focus = QApplication::focusWidget();
    // Focus already inside the pop-up is not saved, so a second call keeps the first outside
    // widget.
    if (focus && focus != this && !isAncestorOf(focus))
        m_focusBefore = focus;
    // A list still loading is hidden: the keyboard goes to it once it shows.
    for (TableView *list : findChildren<TableView *>())
        list->installEventFilter(this);
    // No row is current until the member moves to one (Down).
    FocusRing::focusInto(this, Qt::OtherFocusReason);
}

bool CustomPopUpViewController::eventFilter(QObject *watched, QEvent *event)
{
    // This only moves the focus inward if it is still on the pop-up itself, meaning focusInto
    // found nothing to take it. It never happens while closing.
    if (event->type() == QEvent::Show && !m_dismissing && QApplication::focusWidget() == this &&
        qobject_cast<TableView *>(watched))
        FocusRing::focusInto(this, Qt::OtherFocusReason);
    return ViewController::eventFilter(watched, event);
}

bool CustomPopUpViewController::focusNextPrevChild(bool next)
{
    // Tab and Shift+Tab cycle inside the pop-up and never reach the screen under it.
    return FocusRing::tabWithin(this, next);
}

void CustomPopUpViewController::dismissPopUp()
{
    if (m_dismissing)
        return;
    // The flag is set before anything else, so a veil tap or back key during the zoom-out is
    // ignored.
    m_dismissing = true;
    QWidget *focus = QApplication::focusWidget();
    // The focus goes back only if it is still inside the pop-up; focus the member moved elsewhere
    // stays there.
    if (m_focusBefore && focus && (focus == this || isAncestorOf(focus)))
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    // The controller is removed only when the zoom-out ends, after DismissDuration.
    Animations::animate(QStringLiteral("dismissPopUp"), this, {}, Animations::ViewState::zoom(0, 0.1), DismissDuration,
                        [this] { removeFromParentViewController(); });
}

void CustomPopUpViewController::tapOutsideContent()
{
    if (m_dismissing)
        return;
    dismissPopUp();
    // Only veil taps and back keys reach the delegate; a direct dismissPopUp call does not.
    if (PopUpViewDelegate *delegate = m_delegate.get())
        delegate->popUpWasDismissed();
}
