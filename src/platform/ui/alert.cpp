/*
 * Sends alert and action-sheet requests through a replaceable presenter. The Alert functions build
 * an AlertRequest, wrap the completion so it runs only while the parent lives, and hand both to
 * the installed presenter, or else to a built-in one that puts an AlertOverlay over the target
 * window. RecordingAlertPresenter installs itself on construction, records the requests, answers
 * them on tap, and puts the previous presenter back on destruction. AlertOverlay builds its box of
 * labels and buttons, takes the keyboard and holds it through the application's focusChanged
 * signal, and maps Escape and Return to the cancel or default index. choose() answers once, gives
 * the focus back, closes the overlay, then runs the completion.
 */
#include "platform/ui/alert.h"

#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/focusring.h"
#include "platform/ui/phonelayout.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

// Orders the titles as the indices promise: an alert puts cancel first and a sheet puts it last,
// and an empty cancel title adds no button. With cancel "Cancel" and others {"Delete"}, an alert
// gives {"Cancel","Delete"} and a sheet gives {"Delete","Cancel"}.
QStringList AlertRequest::buttonTitles() const
{
    QStringList titles;
    if (kind == Kind::Alert) {
        if (!cancelButton.isEmpty())
            titles << cancelButton;
        titles << otherButtons;
    } else {
        titles << otherButtons;
        if (!cancelButton.isEmpty())
            titles << cancelButton;
    }
    return titles;
}

// Has to agree with buttonTitles: 0 in an alert, one past the last other button in a sheet (2 with
// two others), and -1 when there is no cancel button.
int AlertRequest::cancelIndex() const
{
    if (cancelButton.isEmpty())
        return -1;
    return kind == Kind::Alert ? 0 : int(otherButtons.size());
}

namespace {

class OverlayPresenter : public AlertPresenter
{
public:
    void present(const AlertRequest &request, QWidget *parent, AlertCompletion completion) override
    {
        // Without a parent, falls back to the active window, then to the first visible top-level
        // widget. With neither, the request is dropped and its completion never runs.
        QWidget *window = parent ? parent->window() : QApplication::activeWindow();
        if (!window) {
            const auto tops = QApplication::topLevelWidgets();
            for (QWidget *w : tops) {
                if (w->isVisible()) {
                    window = w;
                    break;
                }
            }
        }
        if (!window)
            return;
        // The overlay is a child of the window and deletes itself on close, so nothing here keeps
        // a pointer to it.
        auto *overlay = new AlertOverlay(request, window, std::move(completion));
        overlay->show();
        overlay->raise();
    }
};

// A reference to a function-local static, so setPresenter and presenter share one slot. Null there
// means the built-in overlay presenter answers.
AlertPresenter *&installed()
{
    static AlertPresenter *presenter = nullptr;
    return presenter;
}

}

namespace Alert {

AlertPresenter &presenter()
{
    static OverlayPresenter overlay;
    return installed() ? *installed() : overlay;
}

void setPresenter(AlertPresenter *p)
{
    installed() = p;
}

// With no parent or no completion, the completion passes through unchanged. Otherwise a QPointer
// to the parent is captured, and the completion is skipped once that widget has been destroyed.
static AlertCompletion guarded(QWidget *parent, AlertCompletion completion)
{
    if (!parent || !completion)
        return completion;
    QPointer<QWidget> guard(parent);
    return [guard, completion = std::move(completion)](int index) {
        if (guard)
            completion(index);
    };
}

static AlertRequest alertRequest(const QString &title, const QString &message, const QString &cancelButton,
                                 const QStringList &otherButtons, bool returnCancels)
{
    AlertRequest request;
    request.kind = AlertRequest::Kind::Alert;
    request.title = title;
    request.message = message;
    request.cancelButton = cancelButton;
    request.otherButtons = otherButtons;
    request.returnCancels = returnCancels;
    return request;
}

void show(const QString &title, const QString &message, QWidget *parent, const QString &cancelButton,
          const QStringList &otherButtons, AlertCompletion completion)
{
    presenter().present(alertRequest(title, message, cancelButton, otherButtons, false), parent,
                        guarded(parent, std::move(completion)));
}

void showCautious(const QString &title, const QString &message, QWidget *parent, const QString &cancelButton,
                  const QStringList &otherButtons, AlertCompletion completion)
{
    presenter().present(alertRequest(title, message, cancelButton, otherButtons, true), parent,
                        guarded(parent, std::move(completion)));
}

void showActionSheet(const QString &title, const QString &cancelButton, const QStringList &otherButtons,
                     QWidget *parent, AlertCompletion completion, const QStringList &destructiveButtons)
{
    AlertRequest request;
    request.kind = AlertRequest::Kind::ActionSheet;
    request.title = title;
    request.cancelButton = cancelButton;
    request.otherButtons = otherButtons;
    request.destructiveButtons = destructiveButtons;
    presenter().present(request, parent, guarded(parent, std::move(completion)));
}

}

RecordingAlertPresenter::RecordingAlertPresenter()
    : m_previous(installed())
{
    Alert::setPresenter(this);
}

RecordingAlertPresenter::~RecordingAlertPresenter()
{
    Alert::setPresenter(m_previous);
}

void RecordingAlertPresenter::present(const AlertRequest &request, QWidget *parent, AlertCompletion completion)
{
    m_shown.append({request, parent, std::move(completion), false});
}

void RecordingAlertPresenter::tap(int buttonIndex)
{
    // Walks back from the newest record and answers only the latest unanswered one. The record is
    // marked answered before its completion runs, so a completion that taps again does not answer
    // the same record twice.
    for (auto it = m_shown.rbegin(); it != m_shown.rend(); ++it) {
        if (it->answered)
            continue;
        it->answered = true;
        if (auto completion = it->completion)
            completion(buttonIndex);
        return;
    }
}

void RecordingAlertPresenter::tapButton(const QString &title)
{
    for (auto it = m_shown.rbegin(); it != m_shown.rend(); ++it) {
        if (!it->answered) {
            // A title that is not among buttonTitles gives index -1, and the alert is still
            // answered, with -1.
            tap(int(it->request.buttonTitles().indexOf(title)));
            return;
        }
    }
}

// ---- AlertOverlay ----

AlertOverlay::AlertOverlay(const AlertRequest &request, QWidget *window, AlertCompletion completion)
    : QWidget(window)
    , m_request(request)
    , m_completion(std::move(completion))
{
    // Deleting on close is what frees the overlay after choose() closes it.
    setAttribute(Qt::WA_DeleteOnClose);
    setGeometry(PhoneLayout::rectIn(window));
    // The window's resize events come back through eventFilter, which refits the veil and raises
    // it again.
    window->installEventFilter(this);

    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("alertBox"));
    auto *layout = new QVBoxLayout(m_box);
    layout->setContentsMargins(12, 14, 12, 12);
    layout->setSpacing(8);
    const bool sheet = request.kind == AlertRequest::Kind::ActionSheet;
    m_box->setStyleSheet(
        QStringLiteral("#alertBox { background: %1; border-radius: 10px; }"
                       "QLabel#alertTitle { font-weight: bold; font-size: 15px; color: #111; }"
                       "QLabel#alertMessage { font-size: 13px; color: #333; }"
                       "QPushButton { background: white; border: 1px solid #d6d6d6; border-radius: 8px; padding: 9px;"
                       " font-size: 15px; color: #2b86b8; }"
                       "QPushButton:pressed { background: #e6f1f8; }"
                       "QPushButton#cancel { font-weight: bold; }"
                       "QPushButton:default { border-color: #2b86b8; }")
            .arg(sheet ? QStringLiteral("rgba(240,240,240,245)") : QStringLiteral("#f7f7f7")));
    if (!request.title.isEmpty()) {
        auto *title = new QLabel(request.title, m_box);
        title->setObjectName(QStringLiteral("alertTitle"));
        title->setTextFormat(Qt::PlainText);
        title->setAlignment(Qt::AlignCenter);
        title->setWordWrap(true);
        layout->addWidget(title);
    }
    if (!request.message.isEmpty()) {
        auto *message = new QLabel(request.message, m_box);
        message->setObjectName(QStringLiteral("alertMessage"));
        message->setTextFormat(Qt::PlainText);
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        layout->addWidget(message);
    }
    // Buttons are created in buttonTitles order, so a button's position i is exactly the index
    // passed to choose() and on to the completion.
    const QStringList titles = request.buttonTitles();
    QPushButton *startsWithKeys = nullptr;
    QList<QWidget *> destructive;
    for (int i = 0; i < titles.size(); ++i) {
        auto *button = new QPushButton(Button::literalText(titles.at(i)), m_box);
        if (i == request.cancelIndex()) {
            button->setObjectName(QStringLiteral("cancel"));
            // In a sheet the cancel button comes last and is set apart by an extra 6 pixels of
            // spacing.
            if (sheet)
                layout->addSpacing(6);
        }
        button->setCursor(Qt::PointingHandCursor);
        button->setDefault(i == request.defaultIndex());
        connect(button, &QPushButton::clicked, this, [this, i] { choose(i); });
        layout->addWidget(button);
        // Only a sheet puts the keyboard on its default button. An alert leaves the focus on the
        // overlay itself, where keyPressEvent maps Return to defaultIndex.
        if (sheet && i == request.defaultIndex())
            startsWithKeys = button;
        // Tab reaches what destroys something only after everything else.
        const bool destroys =
            sheet && i < request.otherButtons.size() && request.destructiveButtons.contains(request.otherButtons.at(i));
        (destroys ? destructive : m_tabOrder).append(button);
    }
    // m_tabOrder is consulted only by focusNextPrevChild, and only when there are destructive
    // buttons.
    m_tabOrder += destructive;
    layoutBox();
    // The focus is remembered only when it lies in the alert's own window, so answering never
    // pulls the focus into another window.
    QWidget *focused = QApplication::focusWidget();
    if (focused && focused->window() == window->window())
        m_focusBefore = focused;
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::keepTabWithin(this);
    // keepKeyboard sends the focus back to m_keysStart whenever something else in the window takes
    // it.
    m_keysStart = startsWithKeys ? static_cast<QWidget *>(startsWithKeys) : this;
    m_keysStart->setFocus(Qt::OtherFocusReason);
    m_focusWatch =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { keepKeyboard(now); });
    Animations::animate(QStringLiteral("showAlert"), this, Animations::ViewState::opacity(0.0),
                        Animations::ViewState::opacity(1.0), Animations::DefaultDuration);
}

AlertOverlay::~AlertOverlay()
{
    disconnect(m_focusWatch);
}

AlertOverlay *AlertOverlay::askingIn(const QWidget *window)
{
    if (!window)
        return nullptr;
    // Raised as it shows, so the last of the window's children is the one in front.
    const QObjectList children = window->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto *alert = qobject_cast<AlertOverlay *>(*it);
        // Skips hidden and already answered overlays, so an alert that is closing does not hold
        // the keyboard away from one shown beneath it.
        if (alert && !alert->isHidden() && !alert->m_answered)
            return alert;
    }
    return nullptr;
}

void AlertOverlay::keepKeyboard(QWidget *now)
{
    // Ignores focus that is already inside this overlay or in another window. It also does nothing
    // unless this is the front alert that is still asking, so stacked alerts do not fight over the
    // keyboard.
    if (!now || now == this || isAncestorOf(now) || now->window() != window() || askingIn(window()) != this)
        return;
    // Another alert's buttons are that alert's.
    for (const QWidget *w = now; w; w = w->parentWidget()) {
        if (qobject_cast<const AlertOverlay *>(w))
            return;
    }
    // What took the keyboard gets it once the alert is answered.
    m_focusBefore = now;
    (m_keysStart ? m_keysStart.data() : this)->setFocus(Qt::OtherFocusReason);
}

bool AlertOverlay::focusNextPrevChild(bool next)
{
    // Without destructive buttons, Tab goes round through FocusRing. Otherwise it steps through
    // m_tabOrder and wraps: with three entries, Tab from 2 goes to (2 + 1 + 3) % 3 = 0, Shift+Tab
    // from 0 goes to (0 - 1 + 3) % 3 = 2, and focus outside the list starts at the first or the
    // last entry.
    if (m_request.destructiveButtons.isEmpty())
        return FocusRing::tabWithin(this, next);
    const qsizetype count = m_tabOrder.size();
    const qsizetype at = m_tabOrder.indexOf(focusWidget());
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : -1) + count) % count;
    m_tabOrder.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void AlertOverlay::layoutBox()
{
    // An alert box is at most 280 px wide and keeps 20 px on each side: a 320-wide overlay gives
    // min(280, 280) = 280 at x 20. A sheet spans the width less 8 px on each side and sits 8 px
    // above the bottom.
    const int w = qMin(width() - 40, 280);
    const bool sheet = m_request.kind == AlertRequest::Kind::ActionSheet;
    const int boxWidth = sheet ? width() - 16 : w;
    // Prefers the layout's height for that width, which allows for wrapped labels, and falls back
    // to the size hint when the layout reports none.
    const int h = m_box->layout()->heightForWidth(boxWidth) > 0 ? m_box->layout()->heightForWidth(boxWidth)
                                                                : m_box->sizeHint().height();
    if (sheet)
        m_box->setGeometry(8, height() - h - 8, boxWidth, h);
    else
        m_box->setGeometry((width() - boxWidth) / 2, (height() - h) / 2, boxWidth, h);
}

void AlertOverlay::choose(int index)
{
    // m_answered lets choose run only once, whether it is reached by a click, a key or cancel().
    // It also drops this overlay out of askingIn.
    if (m_answered)
        return;
    m_answered = true;
    emit answered(index);
    // The completion is moved into a local, so it still runs after close() has scheduled the
    // overlay's deletion, even if it shows another alert.
    auto completion = std::move(m_completion);
    // The keyboard goes back to where the member was typing before the question, and before the
    // alert hides: a hidden focus would pass on as by Tab, selecting the whole text typed.
    if (m_focusBefore && m_focusBefore->isVisible() && m_focusBefore->isEnabled())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    close();
    if (completion)
        completion(index);
}

// Alert with cancel "Cancel" and others {"Discard"}: 1, or 0 when returnCancels is set. Sheet with
// others {"Delete","Share"}, Delete destructive: 1. Alert with no other buttons: cancelIndex,
// which is -1 when there is no cancel button either.
int AlertRequest::defaultIndex() const
{
    if (kind == Kind::ActionSheet) {
        for (int i = 0; i < otherButtons.size(); ++i) {
            if (!destructiveButtons.contains(otherButtons.at(i)))
                return i;
        }
        return cancelIndex();
    }
    // What the alert asks for, when it asks (unless that throws something away); otherwise its
    // one button.
    if (!otherButtons.isEmpty() && !(returnCancels && !cancelButton.isEmpty()))
        return cancelButton.isEmpty() ? 0 : 1;
    return cancelIndex();
}

void AlertOverlay::cancel()
{
    if (const int index = m_request.cancelIndex(); index >= 0)
        choose(index);
}

void AlertOverlay::keyPressEvent(QKeyEvent *event)
{
    // Escape without a cancel button falls through and is accepted below, so it does nothing.
    if (event->key() == Qt::Key_Escape && m_request.cancelIndex() >= 0) {
        cancel();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A button the member moved to with Tab answers for itself.
        const QList<QPushButton *> buttons = m_box->findChildren<QPushButton *>();
        // A button's place among the box's push buttons equals its answer index, because they were
        // added in title order.
        const int focused = int(buttons.indexOf(qobject_cast<QPushButton *>(focusWidget())));
        const int index = focused >= 0 ? focused : m_request.defaultIndex();
        if (index >= 0) {
            choose(index);
            return;
        }
    }
    // Nothing under the question acts on a key meanwhile (a list's reload, a screen's Back).
    event->accept();
}

void AlertOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // A translucent black veil across the whole overlay dims the window's content under the box.
    p.fillRect(rect(), QColor(0, 0, 0, 110));
}

void AlertOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutBox();
}

bool AlertOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // Only the parent window's resizes are acted on. Every event is still passed on, so the window
    // handles it as usual.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(PhoneLayout::rectIn(parentWidget()));
        raise();
    }
    return QWidget::eventFilter(watched, event);
}
