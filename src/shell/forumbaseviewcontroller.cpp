#include "shell/forumbaseviewcontroller.h"

#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/shellstyle.h"

#include <QPainter>
#include <QResizeEvent>

namespace {

// The platform's "add contact" glyph: a plus in a circle, drawn in the tint colour.
QImage contactAddImage(const QColor &tint)
{
    const qreal scale = 2;
    QImage image(QSize(22, 22) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tint, 1.5));
    painter.drawEllipse(QRectF(1.5, 1.5, 19, 19));
    painter.drawLine(QPointF(11, 6.5), QPointF(11, 15.5));
    painter.drawLine(QPointF(6.5, 11), QPointF(15.5, 11));
    return image;
}

}

ForumBaseViewController::ForumBaseViewController(QWidget *parent)
    : ViewController(parent)
{
}

void ForumBaseViewController::viewDidLoad()
{
    m_frameForIOS7 = QRect(0, StatusBarHeight, width(), height());
    m_navigationbarBackground = ShellStyle::addTopBar(this);

    m_backButton = new Button(m_navigationbarBackground);
    m_backButton->setGeometry(-18, 7, 90, 30);
    m_backButton->setImage(QStringLiteral("arrow_left.png"));
    m_backButton->setTitle(QStringLiteral("Back"));
    m_backButton->setTitleColor(Qt::white);
    m_backButton->setFont(ShellStyle::systemFont(15));
    m_backButton->setTitleEdgeInsets(QMargins(15, 0, 0, 0));
    connect(m_backButton, &Button::clicked, this, [this] { backButtonPressed(); });

    m_addButton = new Button(m_navigationbarBackground);
    m_addButton->setImage(contactAddImage(Qt::white));
    m_addButton->setShowsTouchWhenHighlighted(true);
    m_addButton->setGeometry(width() - 40, 0, 38, BarHeight);
}

void ForumBaseViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    if (!m_navigationbarBackground)
        return;
    m_frameForIOS7.setSize(size());
    m_navigationbarBackground->resize(width(), BarHeight);
    m_addButton->move(width() - 40, 0);
}

void ForumBaseViewController::backButtonPressed()
{
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}
