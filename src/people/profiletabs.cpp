/*
 * Builds the three tab buttons, places them with the views they switch, and switches between those
 * views. `m_views`, `m_buttons` and `m_backgrounds` are all indexed by the tab minus one, so
 * `Wall`, `Info` and `Photos` map to 0, 1 and 2. `choose` shows one view, hides the others,
 * repaints and emits `tabChosen`. `paint` only sets the backgrounds.
 */
#include "people/profiletabs.h"

#include "core/phrases.h"
#include "feed/feedtopbar.h"
#include "people/infoviewcontroller.h"
#include "people/profilewall.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/button.h"
#include "shell/routeopener.h"

namespace {

const QString Chosen = QStringLiteral("blue_button_bg.png");
const QString NotChosen = QStringLiteral("black_button_bg.png");

}

ProfileTabs::ProfileTabs(ViewController *screen, ProfileWall *wall, const Route &photos)
    : QObject(screen)
    , m_screen(screen)
    , m_wall(wall)
{
    m_info = new InfoViewController;
    screen->addChildViewController(m_info);
    m_info->hide();
    // The route may yield no screen; `m_views` then holds null for `Photos`, and `choose` skips
    // it.
    m_photos = RouteOpener::makeScreen(photos);
    if (m_photos) {
        screen->addChildViewController(m_photos);
        m_photos->hide();
    }
    m_views = {wall->table(), m_info, m_photos.data()};

    const QStringList keys{QStringLiteral("profile.wall"), QStringLiteral("profile.info"),
                           QStringLiteral("profile.photos")};
    for (int i = 0; i < 3; ++i) {
        auto *button = new Button(screen);
        button->setFont(FeedTopBar::systemFont(13));
        button->setTitle(Phrases::decodedPhrase(keys.at(i)));
        button->setTitleColor(Qt::white);
        const Tab tab = Tab(i + 1);
        connect(button, &Button::clicked, this, [this, tab] { choose(tab); });
        m_buttons.append(button);
        m_backgrounds.append(QString());
    }
    // Painting without choosing leaves `m_index` at `None`.
    paint(Wall);
    // The spinner turns above everything.
    wall->activityIndicator()->raise();
}

void ProfileTabs::layout(int top)
{
    const int width = m_screen->width();
    const int height = m_screen->height();
    // The content leaves `Height` pixels at the bottom for the buttons.
    const QRect content(0, top, width, height - top - Height);
    m_wall->layout(content);
    m_info->setGeometry(content);
    if (m_photos)
        m_photos->setGeometry(content);
    const int third = width / 3;
    for (int i = 0; i < 3; ++i) {
        const int x = i * third;
        // The last button takes the remainder: for a width of 320, the buttons are 106, 106 and
        // 108 pixels wide.
        const int w = i == 2 ? width - x : third;
        m_buttons.at(i)->setGeometry(x, height - Height, w, Height);
        m_buttons.at(i)->raise();
    }
}

QString ProfileTabs::backgroundOf(Tab tab) const
{
    // `None` or any other value outside the tabs yields an empty string.
    return tab >= Wall && tab <= Photos ? m_backgrounds.at(tab - 1) : QString();
}

void ProfileTabs::choose(Tab tab)
{
    // Tapping the chosen tab again does nothing and emits no signal.
    if (tab == m_index)
        return;
    m_index = tab;
    for (int i = 0; i < 3; ++i) {
        if (QWidget *view = m_views.at(i))
            view->setVisible(i + 1 == tab);
    }
    paint(tab);
    emit tabChosen(tab);
}

void ProfileTabs::paint(Tab chosen)
{
    for (int i = 0; i < 3; ++i) {
        m_backgrounds[i] = i + 1 == chosen ? Chosen : NotChosen;
        m_buttons.at(i)->setBackgroundImage(m_backgrounds.at(i));
    }
}
