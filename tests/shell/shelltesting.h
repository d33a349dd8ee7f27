#pragma once

#include "core/badgecounters.h"
#include "core/screenfactory.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/pictures.h"
#include "shell/modulebaseviewcontroller.h"
#include "shell/nagationbaseviewcontroller.h"

#include <QVariantMap>

#include <memory>

namespace shelltesting {

// Concrete top-bar screens, as the module screens derive them.
class FeedLikeScreen : public NagationBaseViewController
{
};

class ModuleListScreen : public ModuleBaseViewController
{
};

// A screen that a test registers under a later subsystem's name; it keeps the values it was made
// with.
class RegisteredScreen : public ViewController
{
public:
    QString name;
    QVariantMap values;
};

// Registers `name` for the test's lifetime.
class Registration
{
public:
    explicit Registration(const QString &name, ScreenFactory::Maker maker = {})
        : m_name(name)
    {
        if (!maker) {
            maker = [name](const QVariantMap &values) -> QObject * {
                auto *screen = new RegisteredScreen;
                screen->name = name;
                screen->values = values;
                return screen;
            };
        }
        ScreenFactory::shared().registerScreen(name, std::move(maker));
    }
    ~Registration() { ScreenFactory::shared().unregisterScreen(m_name); }
    Registration(const Registration &) = delete;
    Registration &operator=(const Registration &) = delete;

private:
    QString m_name;
};

// A screen at the root of a shown navigation stack (bar hidden, as the shell shows them).
template<class Screen> struct Hosted
{
    std::unique_ptr<NavigationController> navigation;
    Screen *screen = nullptr;

    Hosted()
    {
        screen = new Screen;
        navigation = std::make_unique<NavigationController>(screen);
        navigation->setNavigationBarHidden(true);
        navigation->resize(ViewController::DefaultSize);
        navigation->show();
    }
};

inline bool showsPicture(const Button *button, const char *name)
{
    return button->image() == Pictures::image(QLatin1String(name));
}

inline void resetCounters()
{
    for (auto kind : {BadgeCounters::Kind::Friends, BadgeCounters::Kind::Mails, BadgeCounters::Kind::Notifications})
        BadgeCounters::shared().reset(kind);
}

}
