#include "platform/ui/notice.h"

#include "platform/ui/animations.h"
#include "platform/ui/focusring.h"
#include "platform/ui/phonelayout.h"

#include <QApplication>
#include <QEvent>
#include <QInputMethod>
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
    notice->setContentsMargins(HorizontalPadding, VerticalPadding, HorizontalPadding + DismissWidth, VerticalPadding);
    notice->showNow();
    return notice;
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
    if (!m_opened || event->button() != Qt::LeftButton || !rect().contains(at))
        return;
    const std::function<void()> action = dismissArea().contains(at) ? std::move(m_dismissed) : std::move(m_opened);
    m_opened = nullptr;
    m_dismissed = nullptr;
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
    }
    painter.end();
    QLabel::paintEvent(event);
}
