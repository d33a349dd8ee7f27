#include "shell/forumbaseviewcontroller.h"

#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/shellstyle.h"

#include <QResizeEvent>

ForumBaseViewController::ForumBaseViewController(QWidget *parent)
    : ViewController(parent)
{
}

void ForumBaseViewController::viewDidLoad()
{
    m_frameForIOS7 = QRect(0, StatusBarHeight, width(), height());
    m_navigationbarBackground = ShellStyle::addTopBar(this);

    m_backButton = ShellStyle::addBackButton(m_navigationbarBackground);
    connect(m_backButton, &Button::clicked, this, [this] { backButtonPressed(); });

    m_addButton = new Button(m_navigationbarBackground);
    m_addButton->setImage(ShellStyle::contactAddImage(Qt::white));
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
