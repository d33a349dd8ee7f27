/*
 * Draws a spinner of twelve spokes whose brightest spoke steps round the circle. A child timer
 * advances a step counter every 80 ms and asks for a repaint, and paintEvent works out each
 * spoke's alpha from how far that spoke lags the step. startAnimating and stopAnimating run the
 * timer and show or hide the widget, and the style picks the size and the default colour.
 */
#include "platform/ui/activityindicator.h"

#include <QPainter>
#include <QTimer>

ActivityIndicator::ActivityIndicator(Style style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_timer(new QTimer(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyle(style);
    resize(sizeHint());
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
    hide();
}

void ActivityIndicator::setStyle(Style style)
{
    m_style = style;
    m_color = style == Style::Gray ? QColor(0x7f, 0x7f, 0x7f) : QColor(Qt::white);
    update();
}

void ActivityIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize ActivityIndicator::sizeHint() const
{
    return m_style == Style::WhiteLarge ? QSize(37, 37) : QSize(20, 20);
}

void ActivityIndicator::centerAt(const QPoint &point)
{
    const QSize s = sizeHint();
    setGeometry(point.x() - s.width() / 2, point.y() - s.height() / 2, s.width(), s.height());
}

void ActivityIndicator::startAnimating()
{
    m_animating = true;
    // A spinner that nobody can see needs no timer.
    m_timer->start();
    show();
}

void ActivityIndicator::stopAnimating()
{
    m_animating = false;
    m_timer->stop();
    if (m_hidesWhenStopped)
        hide();
}

void ActivityIndicator::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    if (hides && !m_animating)
        hide();
}

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    const qreal outer = side / 2.0;
    const qreal inner = outer * 0.45;
    const qreal thickness = qMax<qreal>(1.5, side / 11.0);
    for (int i = 0; i < 12; ++i) {
        QColor c = m_color;
        // Age 0 is the spoke of the current step. With m_step 3, spoke 5 has age (3 - 5 + 12) % 12
        // = 10 and keeps 1 - 10/14 ≈ 0.29 of the colour's alpha. Even the oldest spoke (age 11,
        // about 0.21) stays faintly visible.
        const int age = (m_step - i + 12) % 12;
        c.setAlphaF(m_color.alphaF() * (1.0 - age / 14.0));
        p.setPen(QPen(c, thickness, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -inner), QPointF(0, -outer + thickness / 2));
        p.rotate(30);
    }
}
