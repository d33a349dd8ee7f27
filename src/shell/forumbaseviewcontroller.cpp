#include "shell/forumbaseviewcontroller.h"

#include "platform/ui/button.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/shellstyle.h"

#include <QFontMetrics>
#include <QResizeEvent>

namespace {
const QString DefaultBackTitle = QStringLiteral("Back");
constexpr int BackButtonWidth = 90;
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
    m_backButton->setGeometry(-18, 7, BackButtonWidth, 30);
    m_backButton->setImage(QStringLiteral("arrow_left.png"));
    m_backButton->setTitle(DefaultBackTitle);
    m_backButton->setTitleColor(Qt::white);
    m_backButton->setFont(ShellStyle::systemFont(15));
    m_backButton->setTitleEdgeInsets(QMargins(15, 0, 0, 0));
    connect(m_backButton, &Button::clicked, this, [this] { backButtonPressed(); });
    KeyActions::backKeysPress(m_backButton);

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
    if (!m_backTitle.isEmpty())
        setBackTitle(m_backTitle);
}

int ForumBaseViewController::backTitleEnd() const
{
    // The first control the screen shows on the bar to the right of the back button (the add
    // button, a DONE or music button), else the bar's end.
    int end = m_navigationbarBackground->width() - 8;
    for (QWidget *control : m_navigationbarBackground->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        // A view behind the back button (a background) is not beside it.
        if (control == m_backButton || control->isHidden() || control->x() <= m_backButton->x() ||
            control->geometry().contains(m_backButton->geometry().center()))
            continue;
        end = qMin(end, control->x() - 4);
    }
    return end;
}

void ForumBaseViewController::setBackTitle(const QString &title)
{
    m_backTitle = title;
    const QFontMetrics metrics(m_backButton->font());
    const int frame = BackButtonWidth - metrics.horizontalAdvance(DefaultBackTitle); // arrow and insets
    // The title stops short of the bar's next control, ending in an ellipsis when it is longer.
    const int room = qMax(0, backTitleEnd() - m_backButton->x() - frame);
    const QString shown = metrics.elidedText(title, Qt::ElideRight, room);
    m_backButton->setTitle(shown);
    m_backButton->resize(qMax(BackButtonWidth, frame + metrics.horizontalAdvance(shown)), m_backButton->height());
}

void ForumBaseViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Controls the screen put on the bar after naming it take their room from the title.
    if (m_navigationbarBackground && !m_backTitle.isEmpty())
        setBackTitle(m_backTitle);
}

void ForumBaseViewController::setOpensMenu(const QString &title)
{
    m_backButton->setImage(QStringLiteral("sidebar_button.png"));
    m_backButton->move(5, m_backButton->y());
    m_backButton->setTitleEdgeInsets(QMargins(8, 0, 0, 0));
    setBackTitle(title);
}

void ForumBaseViewController::backButtonPressed()
{
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}
