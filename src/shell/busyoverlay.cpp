/*
 * A full-screen overlay that dims what lies below and draws a dark rounded box. The box holds a
 * large white spinner and a one-line label and stays centred on every resize. Starting it shows
 * the overlay on top of its siblings; stopping it halts the spinner and hides it.
 */
#include "shell/busyoverlay.h"

#include "platform/ui/activityindicator.h"

#include <QLabel>
#include <QPainter>

namespace {
constexpr QSize BoxSize{160, 110};
}

BusyOverlay::BusyOverlay(QWidget *parent)
    : ViewController(parent)
    , m_box(new QWidget(this))
    , m_spinner(new ActivityIndicator(ActivityIndicator::Style::WhiteLarge, m_box))
    , m_label(new QLabel(m_box))
{
    m_box->resize(BoxSize);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(Qt::AlignCenter);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(palette);
    QFont font = m_label->font();
    font.setPixelSize(14);
    m_label->setFont(font);
    m_label->setGeometry(8, 70, BoxSize.width() - 16, 24);
    // In the 160 by 110 box, the spinner is centred at (80, 40), above the label band that runs
    // from y 70 to 94.
    m_spinner->centerAt(QPoint(BoxSize.width() / 2, 40));
    resize(DefaultSize);
    hide();
}

void BusyOverlay::startAnimating()
{
    show();
    raise();
    m_spinner->startAnimating();
}

void BusyOverlay::stopAnimating()
{
    m_spinner->stopAnimating();
    hide();
}

bool BusyOverlay::isAnimating() const
{
    // It counts as running only while the spinner turns and the overlay is shown.
    return m_spinner->isAnimating() && isVisible();
}

void BusyOverlay::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    // The box stays centred; for example, a 320 by 480 overlay puts its corner at (80, 185).
    m_box->move((width() - BoxSize.width()) / 2, (height() - BoxSize.height()) / 2);
}

void BusyOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A light dim covers the whole overlay; the darker rounded box is painted under the box
    // widget's spinner and label.
    painter.fillRect(rect(), QColor(0, 0, 0, 90));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 190));
    painter.drawRoundedRect(QRectF(m_box->geometry()), 10, 10);
}
