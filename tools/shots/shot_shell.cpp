// Shots of the shell's shared controls, the busy overlay and the pushed web screen.
#include "shots.h"

#include "fixture-site/fixturesite.h"
#include "platform/ui/imageview.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/webview.h"
#include "shell/custombutton.h"
#include "shell/customtextfield.h"
#include "shell/customtextview.h"
#include "shell/customuiswitch.h"
#include "shell/qvactivityindicatorviewcontroller.h"
#include "shell/webviewwithbackcontroller.h"

#include <QLabel>

namespace {

// A grey form screen with a title bar reading "New thread", a title field, a message view, a
// subscribe label beside two styled switches (one on, one off) and a "Post" button. Both
// controlsShot and busyShot build on it.
class FormScreen : public ViewController
{
public:
    FormScreen()
    {
        setPalette(QPalette(QColor(0xdd, 0xdd, 0xdd)));
        auto *bar = new ImageView(this);
        bar->setImage(QStringLiteral("navigation_bar_background"));
        bar->setGeometry(0, StatusBarHeight, 320, BarHeight);
        auto *title = new CustomLabel(QStringLiteral("New thread"), bar);
        title->setGeometry(0, 0, 320, BarHeight);
        title->setAlignment(Qt::AlignCenter);
        title->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));

        // awakeFromNib is called by hand right after construction, before the placeholder and
        // geometry are set.
        auto *field = new CustomTextField(this);
        field->awakeFromNib();
        field->setPlaceholderText(QStringLiteral("Title"));
        field->setGeometry(10, 80, 300, 36);
        auto *text = new CustomTextView(this);
        text->setPlaceholder(QStringLiteral("Message"));
        text->setGeometry(10, 126, 300, 140);
        auto *label = new CustomLabel(QStringLiteral("Subscribe to this thread"), this);
        label->setGeometry(10, 280, 200, 30);
        // Both switches share the same colours, corner radius and label styles, and differ only in
        // their y and starting state. The one at y 280 lines up with the label at y 280.
        const auto makeSwitch = [this](int y, bool on) {
            auto *s = new CustomUISwitch(this);
            s->setOnBackgroundColor(QColor(0x41, 0xa3, 0xd7));
            s->setOffBackgroundColor(QColor(0xb5, 0xb5, 0xb5));
            s->setOnColor(Qt::white);
            s->setOffColor(QColor(0xf4, 0xf4, 0xf4));
            s->setSwitchCornerRadius(15);
            s->onLabel()->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
            s->offLabel()->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
            s->setGeometry(230, y, 80, 30);
            s->setOn(on);
        };
        makeSwitch(280, true);
        makeSwitch(320, false);
        auto *send = new CustomButton(this);
        send->setBackgroundImage(QStringLiteral("blue_button_bg.png"));
        send->setTitle(QStringLiteral("Post"));
        send->setCornerRadius(5);
        send->setGeometry(10, 370, 300, 40);
    }
};

QWidget *controlsShot(shots::Context &)
{
    return new FormScreen;
}

// The overlay is sized to the same default area as the form and added as its child, so it covers
// the whole form. Its label is set and its spinner started before the shot is taken.
QWidget *busyShot(shots::Context &)
{
    auto *screen = new FormScreen;
    screen->resize(ViewController::DefaultSize);
    auto *overlay = new QVActivityIndicatorViewController;
    overlay->resize(ViewController::DefaultSize);
    screen->addChildViewController(overlay);
    overlay->loadingLabel()->setText(QStringLiteral("Log in ..."));
    overlay->startAnimating();
    return screen;
}

// Registers a handler that answers /shots/page.html on the fixture site with a small HTML page.
// The page embeds the site's "hike" picture and links back to the same path with "?again". The
// picture URL is turned into UTF-8 so it can join the byte-string HTML.
QWidget *webShot(shots::Context &context)
{
    fixture::FixtureSite &site = context.site();
    site.onPath(QStringLiteral("/shots/page.html"), [&site](const fixture::Request &) {
        return fixture::Response::html(
            "<html><head><meta name='viewport' content='width=device-width'></head>"
            "<body style='font-family: sans-serif; margin: 12px; color: #333'>"
            "<h3 style='color:#2b86b8'>Weekend hike</h3><p>Meet at the station at nine. Bring water and a map.</p>"
            "<img style='width:100%; border-radius:4px' src='" +
            site.pictureUrl(QStringLiteral("hike")).toUtf8() +
            "'>"
            "<p><a href='/shots/page.html?again'>Read more</a></p></body></html>");
    });
    // The web screen is pushed without animation over an empty root in a bar-less stack, and the
    // stack is shown before the view is loaded.
    auto *nav = new NavigationController(new ViewController);
    nav->setNavigationBarHidden(true);
    nav->resize(ViewController::DefaultSize);
    auto *screen = new WebViewWithBackController;
    screen->setLinkForWebView(site.url() + QStringLiteral("shots/page.html"));
    nav->pushViewController(screen, false);
    nav->show();
    // The view is loaded before the connect, so moduleWebView is asked for after loading. The wait
    // ends only when that web view emits didFinishLoad, which sets done.
    screen->loadViewIfNeeded();
    bool done = false;
    QObject::connect(screen->moduleWebView(), &WebView::didFinishLoad, [&done] { done = true; });
    // This wait passes 15000 as its second argument; the other waits in these files pass none.
    context.waitUntil([&done] { return done; }, 15000);
    return nav;
}

shots::Registration controls("shell-controls", &controlsShot, 100);
shots::Registration busy("shell-busy-overlay", &busyShot, 100);
shots::Registration web("shell-web-with-back", &webShot, 1500);

}
