/*
 * Builds a black bar of three buttons under the top bar, lays them out as equal thirds and marks
 * one as selected by swapping its background picture. The buttons exist only once viewDidLoad has
 * run, so selectBottomTab needs it to have run first, while resizeEvent checks for the bar itself.
 */
#include "shell/modulebaseviewcontroller.h"

#include "core/phrases.h"
#include "platform/ui/button.h"
#include "shell/shellstyle.h"

#include <QResizeEvent>

ModuleBaseViewController::ModuleBaseViewController(QWidget *parent)
    : TopBarViewController(parent)
{
}

TopBarViewController::PopupTitles ModuleBaseViewController::popupTitles() const
{
    // Fixed English titles for the badge pop-ups, not dictionary phrases.
    return {QStringLiteral("MESSAGES"), QStringLiteral("Friend Requests"), QStringLiteral("NOTIFICATIONS")};
}

void ModuleBaseViewController::viewDidLoad()
{
    TopBarViewController::viewDidLoad();

    m_bottomView = new QWidget(this);
    ShellStyle::setBackgroundColor(m_bottomView, Qt::black);

    // Every tab gets the same font and white title; only its picture and phrase key differ.
    auto tab = [this](const char *background, const QString &phraseKey) {
        auto *button = new Button(m_bottomView);
        button->setBackgroundImage(QLatin1String(background));
        button->setFont(ShellStyle::systemFont(13));
        button->setTitleColor(Qt::white);
        // The dictionary's text as it stands; derived screens set their own titles.
        button->setTitle(Phrases::phrase(phraseKey));
        return button;
    };
    m_leftBottomButton = tab("blue_button_bg.png", QStringLiteral("profile.wall"));
    m_centerBottomButton = tab("black_button_bg.png", QStringLiteral("profile.info"));
    m_rightButtonButton = tab("black_button_bg.png", QStringLiteral("profile.photos"));
    // Laid out once right away, because the view may already have its final size and no later
    // resize would come.
    layoutBottomBar();
}

void ModuleBaseViewController::layoutBottomBar()
{
    const int w = width();
    // Pinned to the bottom edge: in a view 480 points high the bar starts at 440.
    m_bottomView->setGeometry(0, height() - BottomBarHeight, w, BottomBarHeight);
    // Thirds by integer division: a width of 320 gives 106-point buttons at x 0, 106 and 213.
    m_leftBottomButton->setGeometry(0, 0, w / 3, BottomBarHeight);
    m_centerBottomButton->setGeometry(w / 3, 0, w / 3, BottomBarHeight);
    m_rightButtonButton->setGeometry(2 * w / 3, 0, w / 3, BottomBarHeight);
}

void ModuleBaseViewController::resizeEvent(QResizeEvent *event)
{
    TopBarViewController::resizeEvent(event);
    // A resize can arrive before viewDidLoad has built the bar, and then there is nothing to lay
    // out.
    if (m_bottomView)
        layoutBottomBar();
}

void ModuleBaseViewController::selectBottomTab(int index)
{
    // An index outside 0 to 2 leaves all three buttons black.
    Button *const tabs[] = {m_leftBottomButton, m_centerBottomButton, m_rightButtonButton};
    for (int i = 0; i < 3; ++i)
        tabs[i]->setBackgroundImage(i == index ? QStringLiteral("blue_button_bg.png")
                                               : QStringLiteral("black_button_bg.png"));
}
