/*
 * Pages sit side by side in one content widget, which place() moves left by m_offset and sizes to
 * all pages; every offset change goes through it, so each one reports scrolled(). An offset is
 * always clamped to 0..maxOffset(), and a new move stops any running settle animation first. A
 * drag moves the offset directly through dragBy(), and endDrag() then picks a page and animates
 * onto it. The wheel adds up its turns until a whole notch, then moves one page.
 */
#include "photos/photopager.h"

#include "platform/ui/animations.h"

#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

PhotoPager::PhotoPager(QWidget *parent)
    : QWidget(parent)
    , m_content(new QWidget(this))
{
}

void PhotoPager::setPageCount(int count)
{
    m_pageCount = qMax(0, count);
    place();
}

qreal PhotoPager::maxOffset() const
{
    // The offset that shows the last page: 3 pages 320 wide give 640; 0 or 1 page give 0.
    return qMax<qreal>(0, qreal(m_pageCount - 1) * width());
}

void PhotoPager::setContentOffset(qreal x, bool animated)
{
    const qreal target = std::clamp(x, 0.0, maxOffset());
    if (m_animation)
        m_animation->stop();
    const int duration = animated ? Animations::scaled(SettleDuration) : 0;
    // The +1 on both sides lets qFuzzyCompare judge offsets at or near 0, which it cannot compare
    // directly.
    if (duration <= 0 || qFuzzyCompare(target + 1, m_offset + 1)) {
        m_offset = target;
        place();
        return;
    }
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(duration);
    animation->setStartValue(m_offset);
    animation->setEndValue(target);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_offset = value.toReal();
        place();
    });
    m_animation = animation;
    // The animation deletes itself when it stops, and the QPointer m_animation then reads null.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PhotoPager::scrollToPage(int page, bool animated)
{
    setContentOffset(qreal(page) * width(), animated);
}

int PhotoPager::nearestPage() const
{
    if (width() <= 0)
        return 0;
    return qBound(0, int(std::lround(m_offset / width())), qMax(0, m_pageCount - 1));
}

void PhotoPager::dragBy(qreal dx)
{
    if (m_animation)
        m_animation->stop();
    m_offset = std::clamp(m_offset - dx, 0.0, maxOffset());
    place();
}

void PhotoPager::endDrag(qreal totalDx)
{
    if (width() <= 0)
        return;
    const qreal start = m_offset + totalDx;
    // dragBy subtracts each dx, so adding totalDx back gives the offset where the drag began.
    // Width 320 on page 1: a drag of -80 leaves 400, nearest page 1 equals from, and 80 > 64 moves
    // on to page 2.
    const int from = qBound(0, int(std::lround(start / width())), qMax(0, m_pageCount - 1));
    int page = nearestPage();
    if (page == from && qAbs(totalDx) > width() / 5.0)
        page = qBound(0, from + (totalDx < 0 ? 1 : -1), qMax(0, m_pageCount - 1));
    scrollToPage(page, true);
}

void PhotoPager::place()
{
    // At least one page wide, so with no pages the content still fills the box.
    m_content->setGeometry(QRectF(-m_offset, 0, qreal(qMax(1, m_pageCount)) * width(), height()).toRect());
    emit scrolled();
}

void PhotoPager::resizeEvent(QResizeEvent *)
{
    place();
}

void PhotoPager::wheelEvent(QWheelEvent *event)
{
    // One notch (either wheel) turns one page.
    const QPoint delta = event->angleDelta();
    m_wheelAccumulated += qAbs(delta.x()) > qAbs(delta.y()) ? delta.x() : delta.y();
    // Smaller deltas, as from a touchpad, add up until they reach 120, the size of one notch.
    if (qAbs(m_wheelAccumulated) < 120) {
        event->accept();
        return;
    }
    // Turning down or left gives a negative delta and goes to the next page.
    const int step = m_wheelAccumulated < 0 ? 1 : -1;
    m_wheelAccumulated = 0;
    scrollToPage(qBound(0, nearestPage() + step, qMax(0, m_pageCount - 1)), true);
    event->accept();
}
