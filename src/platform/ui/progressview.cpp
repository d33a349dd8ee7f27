/*
 * A thin rounded bar. setProgress clamps the value to 0..1 and repaints. paintEvent draws the
 * whole track, then a fill from the left as wide as that fraction of the width.
 */
#include "platform/ui/progressview.h"

#include <QPainter>

ProgressView::ProgressView(QWidget *parent)
    : QWidget(parent)
{
    resize(200, 3);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProgressView::setProgress(qreal progress)
{
    // Reports outside 0..1 (or not numbers) come from transports that do not know the total.
    if (!(progress >= 0))
        progress = 0;
    // A NaN fails the >= 0 test above and becomes 0. So 1.7 shows full and -0.2 shows empty.
    m_progress = qMin<qreal>(progress, 1.0);
    update();
}

void ProgressView::setTrackColor(const QColor &color)
{
    m_track = color;
    update();
}

void ProgressView::setProgressColor(const QColor &color)
{
    m_fill = color;
    update();
}

void ProgressView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half the height, so at the default 200x3 both ends are fully round.
    const qreal radius = height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(m_track);
    p.drawRoundedRect(QRectF(rect()), radius, radius);
    // No fill at 0, so an empty bar shows only the track.
    if (m_progress > 0) {
        p.setBrush(m_fill);
        p.drawRoundedRect(QRectF(0, 0, width() * m_progress, height()), radius, radius);
    }
}
