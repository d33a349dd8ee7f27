#include "platform/ui/notice.h"

#include "platform/ui/alert.h"
#include "platform/ui/animations.h"
#include "platform/ui/focusring.h"
#include "platform/ui/phonelayout.h"

#include <QApplication>
#include <QEvent>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int HorizontalPadding = 16;
constexpr int VerticalPadding = 8;
constexpr int Height = 34;
constexpr int BottomGap = 60;
constexpr int SideMargin = 20;
constexpr int Gap = 6;
constexpr int DismissWidth = 30;
constexpr int FontPixelSize = 14;

// Keeps the kept notices of a window at the end of its Tab chain. Qt puts a widget made later
// after them (a screen pushed since a notice came), so they are put back last as a Tab is about
// to move the keyboard, and the screen's own controls all come before them.
class TabChainKeeper : public QObject
{
public:
    using QObject::QObject;
    std::function<void(QWidget *window)> placeLast;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            placeLast(static_cast<QWidget *>(watched)->window());
        return false;
    }
};

void keepKeptNoticesLastInTabChains(std::function<void(QWidget *window)> placeLast)
{
    static QPointer<TabChainKeeper> keeper;
    if (keeper)
        return;
    keeper = new TabChainKeeper(qApp);
    keeper->placeLast = std::move(placeLast);
    qApp->installEventFilter(keeper);
}

}

Notice *Notice::showOver(const QString &text, QWidget *anchor)
{
    QWidget *window = anchor ? anchor->window() : nullptr;
    if (!window)
        return nullptr;
    auto *notice = new Notice(text, window, false);
    QList<Notice *> waiting;
    bool passingShows = false;
    for (Notice *other : allOver(window)) {
        if (other == notice || other->isKept() || (!other->m_waiting && other->isHidden()))
            continue;
        if (other->m_waiting)
            waiting.append(other);
        else
            passingShows = true;
    }
    if (!passingShows) {
        notice->showNow();
        return notice;
    }
    notice->m_waiting = true;
    waiting.append(notice);
    const auto bytes = [&waiting] {
        qint64 sum = 0;
        for (const Notice *word : std::as_const(waiting))
            sum += word->text().size() * 2;
        return sum;
    };
    while (waiting.size() > 1 && (waiting.size() > WaitingCeiling || bytes() > WaitingBytesCeiling))
        delete waiting.takeFirst();
    return notice;
}

Notice *Notice::keepOver(const QString &text, QWidget *anchor, std::function<void()> opened,
                         std::function<void()> dismissed)
{
    QWidget *window = anchor ? anchor->window() : nullptr;
    if (!window)
        return nullptr;
    auto *notice = new Notice(text, window, true);
    notice->m_opened = opened ? std::move(opened) : [] {};
    notice->m_dismissed = std::move(dismissed);
    notice->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    notice->setCursor(Qt::PointingHandCursor);
    // A stop of the window's Tab chain, never taken by a click: a click leaves the keyboard where
    // the member was typing.
    notice->setFocusPolicy(Qt::TabFocus);
    keepKeptNoticesLastInTabChains(&Notice::placeLastInTabChain);
    notice->setContentsMargins(HorizontalPadding, VerticalPadding, HorizontalPadding + DismissWidth, VerticalPadding);
    notice->showNow();
    placeLastInTabChain(window);
    return notice;
}

void Notice::placeLastInTabChain(QWidget *window)
{
    if (!window)
        return;
    for (Notice *notice : allOver(window)) {
        if (!notice->isKept())
            continue;
        // The window's chain is a ring through the window itself: what comes before it is last.
        QWidget *last = window->previousInFocusChain();
        if (last != notice && last != window)
            QWidget::setTabOrder(last, notice);
    }
}

QList<Notice *> Notice::allOver(QWidget *anchor)
{
    QWidget *window = anchor ? anchor->window() : nullptr;
    return window ? window->findChildren<Notice *>(QString(), Qt::FindDirectChildrenOnly) : QList<Notice *>();
}

QList<Notice *> Notice::waitingOver(QWidget *anchor)
{
    QList<Notice *> waiting = allOver(anchor);
    waiting.removeIf([](const Notice *notice) { return !notice->m_waiting; });
    return waiting;
}

Notice *Notice::current(QWidget *anchor)
{
    const QList<Notice *> notices = allOver(anchor);
    return notices.isEmpty() ? nullptr : notices.last();
}

Notice::Notice(const QString &text, QWidget *window, bool kept)
    : QLabel(window)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    // Font and colour set directly rather than by a style sheet, so the text is measured in the
    // font it is drawn in from the start.
    QFont noticeFont = font();
    noticeFont.setPixelSize(FontPixelSize);
    setFont(noticeFont);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    setContentsMargins(HorizontalPadding, VerticalPadding, HorizontalPadding, VerticalPadding);
    setText(text);
    hide();
    m_kept = kept;
    // Notices follow the window's size, and close ranks as one goes.
    window->installEventFilter(this);
    // And move off the line the member types on, as the keyboard goes from field to field and the
    // text cursor from line to line.
    const auto follow = [this] {
        if (isVisible())
            arrange(parentWidget());
    };
    connect(qApp, &QApplication::focusChanged, this, follow);
    connect(QGuiApplication::inputMethod(), &QInputMethod::cursorRectangleChanged, this, follow);
    QPointer<QWidget> guardedWindow(window);
    connect(
        this, &QObject::destroyed, window,
        [guardedWindow] {
            if (!guardedWindow)
                return;
            showNextWaiting(guardedWindow);
            arrange(guardedWindow);
        },
        Qt::QueuedConnection);
}

void Notice::showNow()
{
    m_waiting = false;
    show();
    raise();
    // A question asked in the window keeps it until answered: a notice coming meanwhile lies under
    // its veil, where no click reaches it.
    if (AlertOverlay *question = AlertOverlay::askingIn(parentWidget()))
        stackUnder(question);
    arrange(parentWidget());
    if (isKept())
        return;
    const QPointer<Notice> guard(this);
    QTimer::singleShot(ShownMs, this, [guard] {
        Animations::animate(QStringLiteral("Notice"), guard, {}, Animations::ViewState::opacity(0), FadeMs, [guard] {
            if (guard)
                guard->deleteLater();
        });
    });
}

void Notice::showNextWaiting(QWidget *window)
{
    Notice *next = nullptr;
    for (Notice *notice : allOver(window)) {
        if (notice->isKept() || (!notice->m_waiting && notice->isHidden()))
            continue;
        if (!notice->m_waiting)
            return;
        if (!next)
            next = notice;
    }
    if (next)
        next->showNow();
}

QSize Notice::sizeWithin(int maxWidth) const
{
    const QMargins margins = contentsMargins();
    const int horizontal = margins.left() + margins.right();
    const int textWidth = fontMetrics().horizontalAdvance(text());
    const int width = qMax(0, qMin(textWidth + horizontal, maxWidth));
    const int textHeight =
        fontMetrics()
            .boundingRect(QRect(0, 0, qMax(1, width - horizontal), 10000), Qt::AlignCenter | Qt::TextWordWrap, text())
            .height();
    return {width, qMax(Height, textHeight + margins.top() + margins.bottom())};
}

void Notice::arrange(QWidget *window)
{
    // Near the bottom of the phone's screen, not of the margins a larger window has beside it:
    // kept notices from the bottom up, oldest lowest, the passing one above them.
    const QRect phone = PhoneLayout::rectIn(window);
    int bottom = phone.y() + qMax(0, phone.height() - BottomGap);
    QList<Notice *> order;
    for (Notice *notice : allOver(window)) {
        if (notice->isKept() && !notice->isHidden())
            order.append(notice);
    }
    for (Notice *notice : allOver(window)) {
        if (!notice->isKept() && !notice->m_waiting && !notice->isHidden())
            order.append(notice);
    }
    QList<QSize> sizes;
    int total = 0;
    for (Notice *notice : std::as_const(order)) {
        // Measured in the font it is drawn in, whatever style reaches it from above.
        notice->ensurePolished();
        sizes.append(notice->sizeWithin(phone.width() - 2 * SideMargin));
        total += sizes.last().height() + Gap;
    }
    // A kept notice stays until it is answered: it never hides what the member is typing. Over the
    // field with the keyboard (a tall one: over its line with the text cursor), the notices go
    // just above it.
    if (QWidget *field = QApplication::focusWidget();
        field && field->window() == window && field->isVisible() && FocusRing::isTypingField(field)) {
        QRect typed(field->mapTo(window, QPoint()), field->size());
        if (typed.height() > 2 * Height) {
            const QRect cursor = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            typed = QRect(field->mapTo(window, cursor.topLeft()), cursor.size()).adjusted(0, -Gap, 0, Gap);
        }
        if (typed.top() < bottom && typed.bottom() > bottom - total)
            bottom = typed.top() - Gap;
    }
    for (qsizetype i = 0; i < order.size(); ++i) {
        const QSize size = sizes.at(i);
        order.at(i)->setGeometry(phone.x() + (phone.width() - size.width()) / 2,
                                 qMax(phone.y(), bottom - size.height()), size.width(), size.height());
        bottom -= size.height() + Gap;
    }
}

QRect Notice::dismissArea() const
{
    return isKept() ? QRect(width() - HorizontalPadding - DismissWidth, 0, HorizontalPadding + DismissWidth, height())
                    : QRect();
}

bool Notice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && !m_waiting)
        arrange(parentWidget());
    return QLabel::eventFilter(watched, event);
}

void Notice::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    const QPoint at = event->position().toPoint();
    // Under a question nothing opens, whatever stacking brought the notice to the front.
    if (event->button() != Qt::LeftButton || !rect().contains(at) || AlertOverlay::askingIn(window()))
        return;
    answer(!dismissArea().contains(at));
}

void Notice::keyPressEvent(QKeyEvent *event)
{
    if (!isKept() || AlertOverlay::askingIn(window())) {
        QLabel::keyPressEvent(event);
        return;
    }
    if (FocusRing::isActivationKey(event)) {
        if (m_keyActivation.accept(event))
            open();
        return;
    }
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat())
            dismiss();
        return;
    }
    QLabel::keyPressEvent(event);
}

void Notice::focusInEvent(QFocusEvent *event)
{
    QLabel::focusInEvent(event);
    update();
}

void Notice::focusOutEvent(QFocusEvent *event)
{
    QLabel::focusOutEvent(event);
    update();
}

void Notice::open()
{
    answer(true);
}

void Notice::dismiss()
{
    answer(false);
}

void Notice::answer(bool opened)
{
    if (!m_opened)
        return;
    const std::function<void()> action = opened ? std::move(m_opened) : std::move(m_dismissed);
    m_opened = nullptr;
    m_dismissed = nullptr;
    // The keyboard goes back to the stop before it (the screen's last control, or another kept
    // notice), rather than round to the window's first control as the notice goes.
    if (hasFocus())
        focusNextPrevChild(false);
    hide();
    deleteLater();
    if (action)
        action();
}

void Notice::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 200));
    const qreal radius = qMin(height(), Height) / 2.0;
    painter.drawRoundedRect(rect(), radius, radius);
    if (m_kept) {
        // The ×, in the dismiss area's middle.
        const QRect area = dismissArea();
        const QPointF centre(area.left() + DismissWidth / 2.0, area.center().y() + 0.5);
        constexpr qreal Arm = 4.5;
        painter.setPen(QPen(Qt::white, 1.6));
        painter.drawLine(centre + QPointF(-Arm, -Arm), centre + QPointF(Arm, Arm));
        painter.drawLine(centre + QPointF(-Arm, Arm), centre + QPointF(Arm, -Arm));
        if (hasFocus())
            FocusRing::paint(painter, QRectF(rect()), radius);
    }
    painter.end();
    QLabel::paintEvent(event);
}
