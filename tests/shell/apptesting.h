#pragma once

// Helpers of the shell's tests: a member signed in on the fixture site, the pieces of a shell.
#include "application.h"
#include "fixture-site/area_session.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "platform/pushservice.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "platform/ui/animations.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "shell/appdelegate.h"
#include "shell/newleftviewcontroller.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace apptesting {

// The stored state a sign-in with the demo account leaves behind (mail mode: no chat server).
inline void storeSignedInMember(bool signedIn = true)
{
    Settings &settings = Settings::standard();
    settings.setBool(QStringLiteral("isUserLoginCompleted"), signedIn);
    settings.setInteger(QStringLiteral("userID"), fixture::demoAccount().id);
    settings.setString(QStringLiteral("accountName"), fixture::demoAccount().email);
    settings.setString(QStringLiteral("chatServerKey"), QString());
    settings.synchronize();
    SecretStore::shared().setValue(SecretStore::Token, fixture::session::LoginToken);
}

inline void clearSettings()
{
    Settings &settings = Settings::standard();
    for (const char *key : {"isUserLoginCompleted", "isFullSizeBannerShow", "userID", "accountName", "deviceToken",
                            "chatServerKey", "chatServerUrl", "chatServerPort", "app_id", "display_fb", "windowSize",
                            "windowMaximized", "isMailModeChosen"})
        settings.removeObject(QLatin1String(key));
    settings.synchronize();
    for (const QString &key : SecretStore::knownKeys())
        SecretStore::shared().remove(key);
}

inline NewLeftViewController *menuOf(SidePanelController *container)
{
    return container ? qobject_cast<NewLeftViewController *>(container->leftPanel()) : nullptr;
}

inline SidePanelController *shellOf(NavigationController *root)
{
    if (!root)
        return nullptr;
    for (ViewController *screen : root->viewControllers()) {
        if (auto *container = qobject_cast<SidePanelController *>(screen))
            return container;
    }
    return nullptr;
}

// What a text field or text area holds; empty for any other widget.
inline QString textOf(const QWidget *field)
{
    if (auto *line = qobject_cast<const QLineEdit *>(field))
        return line->text();
    if (auto *area = qobject_cast<const QTextEdit *>(field))
        return area->toPlainText();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(field))
        return plain->toPlainText();
    return {};
}

// Lets deferred deletions and zero-length animations finish.
inline void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The fixture site the suites that start whole clients share, with the client's screens registered
// and its slides instant; null when the site did not start.
inline std::unique_ptr<fixture::FixtureSite> startClientSite()
{
    Animations::setDurationScale(0);
    std::unique_ptr<fixture::FixtureSite> site = testsupport::startSite();
    Application::registerScreens();
    return site;
}

// A fresh client with the demo member signed in.
struct SignedInClient
{
    const bool stored = (storeSignedInMember(), true);
    PushService service;
    AppDelegate delegate{&service};

    // Launches it to its home feed, once the site is quiet; null when it did not get there.
    ViewController *start(fixture::FixtureSite &site)
    {
        delegate.didFinishLaunching();
        if (!QTest::qWaitForWindowExposed(delegate.window()) || !testsupport::quietSite(site))
            return nullptr;
        return delegate.navigationController()->topViewController();
    }
};

}
