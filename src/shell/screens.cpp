/*
 * Makes screens by name through the shared ScreenFactory. The centre WebViewController is built
 * directly when unregistered, and a dark EmptyPanel stands in for a missing chat-friend list.
 */
#include "shell/screens.h"

#include "platform/ui/viewcontroller.h"
#include "shell/logging.h"
#include "shell/webviewcontroller.h"

namespace {

// Stands on the right while the chat-friend list is not available, so the shell keeps its shape.
class EmptyPanel : public ViewController
{
public:
    EmptyPanel()
    {
        setAutoFillBackground(true);
        setPalette(QPalette(QColor(0x23, 0x23, 0x23)));
    }
};

}

ViewController *Screens::make(const ScreenRequest &request)
{
    // A registered name wins, even over the shell's own WebViewController.
    if (!ScreenFactory::shared().contains(request.screen)) {
        // The centre-panel web screen is the shell's own.
        if (request.screen == ScreenNames::WebViewController) {
            auto *web = new WebViewController;
            web->setLinkForWebView(request.values.value(ScreenNames::LinkForWebView).toString());
            return web;
        }
        return nullptr;
    }
    QObject *made = ScreenFactory::shared().make(request);
    auto *screen = qobject_cast<ViewController *>(made);
    // A maker's object that is not a ViewController is deleted, and null is returned.
    if (made && !screen) {
        qCWarning(lcShell).noquote() << request.screen << "is registered but is not a screen";
        delete made;
    }
    return screen;
}

ViewController *Screens::make(const QString &name, const QVariantMap &values)
{
    return make(ScreenRequest{name, values});
}

// Not null in practice: when the name is unregistered, make builds the WebViewController itself.
ViewController *Screens::webScreen(const QString &link)
{
    return make(ScreenNames::WebViewController, {{ScreenNames::LinkForWebView, link}});
}

// Never returns null.
ViewController *Screens::chatFriendList()
{
    if (ViewController *list = make(ScreenNames::ChatFriendListViewController))
        return list;
    return new EmptyPanel;
}
