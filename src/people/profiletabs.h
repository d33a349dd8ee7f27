#pragma once

#include "core/routes.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class Button;
class InfoViewController;
class ProfileWall;
class QWidget;
class ViewController;

// The three tabs along the bottom of a profile-like screen: wall, info and photos, each showing
// its own view and hiding the other two. The info panel and the photo list are child screens the
// tabs make (hidden) above the wall; the photo list comes by its route, since it is another
// module's screen. The wall tab looks chosen from the start, although no tab is chosen yet, so the
// first tap on it still shows the wall.
class ProfileTabs : public QObject
{
    Q_OBJECT
public:
    enum Tab { None = 0, Wall = 1, Info = 2, Photos = 3 };
    static constexpr int Height = 30;

    // Buttons titled by the phrases "profile.wall", "profile.info" and "profile.photos".
    ProfileTabs(ViewController *screen, ProfileWall *wall, const Route &photos);

    InfoViewController *infoViewController() const { return m_info; }
    // Null when the photo list's screen is not there.
    ViewController *photosViewController() const { return m_photos; }
    // The wall, the info panel and the photo list fill the screen from `top` down to the buttons,
    // which lie along the bottom.
    void layout(int top);

    // Counts `tab` as chosen from the start without showing its view (a page's wall stays hidden
    // until its first answer), so a tap on it changes nothing.
    void startOn(Tab tab)
    {
        m_index = tab;
        paint(tab);
    }

    void wallButtonPressed() { choose(Wall); }
    void infoButtonPressed() { choose(Info); }
    void photoButtonPressed() { choose(Photos); }

    int buttonPressedIndex() const { return m_index; }
    Button *wallButton() const { return m_buttons.at(0); }
    Button *infoButton() const { return m_buttons.at(1); }
    Button *photoButton() const { return m_buttons.at(2); }
    // The background picture a tab shows now ("blue_button_bg.png" when chosen).
    QString backgroundOf(Tab tab) const;

signals:
    void tabChosen(int tab);

private:
    void choose(Tab tab);
    void paint(Tab chosen);

    ViewController *m_screen;
    ProfileWall *m_wall;
    InfoViewController *m_info = nullptr;
    QPointer<ViewController> m_photos;
    QList<Button *> m_buttons;
    QList<QPointer<QWidget>> m_views;
    QList<QString> m_backgrounds;
    int m_index = None;
};
