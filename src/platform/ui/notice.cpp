#include "platform/ui/notice.h"

#include "platform/ui/animations.h"
#include "platform/ui/phonelayout.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int HorizontalPadding = 16;
constexpr int Height = 34;
constexpr int BottomGap = 60;
constexpr int SideMargin = 20;

}

Notice *Notice::showOver(const QString &text, QWidget *anchor)
{
    return showOver(text, anchor, {});
}

Notice *Notice::showOver(const QString &text, QWidget *anchor, std::function<void()> clicked)
{
    QWidget *window = anchor ? anchor->window() : nullptr;
    if (!window)
        return nullptr;
    delete current(window);
    auto *notice = new Notice(text, window);
    if (clicked) {
        notice->m_clicked = std::move(clicked);
        notice->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        notice->setCursor(Qt::PointingHandCursor);
    }
    notice->show();
    notice->raise();
    const QPointer<Notice> guard(notice);
    QTimer::singleShot(notice->m_clicked ? ClickableShownMs : ShownMs, notice, [guard] {
        Animations::animate(QStringLiteral("Notice"), guard, {}, Animations::ViewState::opacity(0), FadeMs, [guard] {
            if (guard)
                guard->deleteLater();
        });
    });
    return notice;
}

Notice *Notice::current(QWidget *anchor)
{
    QWidget *window = anchor ? anchor->window() : nullptr;
    return window ? window->findChild<Notice *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

Notice::Notice(const QString &text, QWidget *window)
    : QLabel(window)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("color: white; font-size: 14px;"));
    setText(text);
    // It follows the window's size while it shows.
    window->installEventFilter(this);
    place();
}

void Notice::place()
{
    // Near the bottom of the phone's screen, not of the margins a larger window has beside it.
    const QRect phone = PhoneLayout::rectIn(parentWidget());
    const int textWidth = fontMetrics().horizontalAdvance(text()) + 2 * HorizontalPadding;
    const int width = qMax(0, qMin(textWidth, phone.width() - 2 * SideMargin));
    setGeometry(phone.x() + (phone.width() - width) / 2, phone.y() + qMax(0, phone.height() - BottomGap - Height),
                width, Height);
}

bool Notice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}

void Notice::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (!m_clicked || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    const std::function<void()> clicked = std::move(m_clicked);
    m_clicked = nullptr;
    hide();
    deleteLater();
    clicked();
}

void Notice::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 200));
    painter.drawRoundedRect(rect(), Height / 2.0, Height / 2.0);
    painter.end();
    QLabel::paintEvent(event);
}
