// Every button of every screen the route catalogue opens answers Return and Space as it answers a
// click: reached by Tab as a member would, a key (held, then pressed again at once) does exactly
// what one click does on a fresh copy of the screen: the same requests reach the site, the same
// screen comes on top, the same list, alert, picker or link opens, and the button acts once. Each
// press runs from a fresh site and a fresh client, so nothing one press changed (a like, a join)
// alters what the next one sends.
#include "apptesting.h"
#include "catalogueroutes.h"
#include "keystesting.h"
#include "support/shards.h"
#include "support/testsupport.h"

#include "application.h"
#include "platform/ui/alert.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/imagepicker.h"
#include "platform/ui/keyactions.h"
#include "shell/choicelist.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <optional>

Q_DECLARE_METATYPE(Route)

using namespace apptesting;
using namespace keystesting;

namespace {

// The buttons a member sees on `top` and on the bar that holds its Back button, in the order the
// screen made them (the same on every fresh copy of it).
QList<QAbstractButton *> buttonsOf(ViewController *top)
{
    QList<QWidget *> controls = controlsOf(top);
    const QAbstractButton *back = KeyActions::leavingButton(top);
    if (QWidget *bar = back ? back->parentWidget() : nullptr; bar && !top->isAncestorOf(bar) && bar != top)
        controls += controlsOf(bar);
    QList<QAbstractButton *> buttons;
    for (QWidget *control : controls) {
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            buttons.append(button);
    }
    return buttons;
}

QString labelOf(const QAbstractButton *button)
{
    const auto *own = qobject_cast<const Button *>(button);
    QString text = own ? own->title() : button->text();
    if (text.isEmpty())
        text = button->toolTip();
    return nameOf(button) + QLatin1Char(' ') +
        (text.isEmpty() ? button->objectName() : QLatin1Char('"') + text + QLatin1Char('"'));
}

// The library picker and the camera, closed at once with nothing chosen; each opening recorded.
class RecordingPicker : public ImagePicker::Backend
{
public:
    RecordingPicker() { ImagePicker::setBackend(this); }
    ~RecordingPicker() override { ImagePicker::setBackend(nullptr); }
    bool isSourceAvailable(ImagePicker::Source) override { return true; }
    void pick(ImagePicker::Source source, int maxCount, QWidget *, ImagePicker::Picked picked) override
    {
        opened.append(
            QStringLiteral("%1 of %2")
                .arg(source == ImagePicker::Source::Camera ? QStringLiteral("camera") : QStringLiteral("library"))
                .arg(maxCount));
        picked({}, 0);
    }
    QStringList opened;
};

// What one press did, as the member and the site see it.
struct Effect
{
    QStringList requests;
    QString top;
    QStringList shown;
    QStringList alerts;
    QStringList picked;
    QStringList links;
    int clicks = 0;
    QString button;

    bool operator==(const Effect &) const = default;

    QString toString() const
    {
        return QStringLiteral("requests [%1]; on top %2; shown [%3]; alerts [%4]; picker [%5]; links [%6]; "
                              "clicked %7 times; the button now %8")
            .arg(requests.join(QStringLiteral(", ")), top, shown.join(QStringLiteral(", ")),
                 alerts.join(QStringLiteral(", ")), picked.join(QStringLiteral(", ")), links.join(QStringLiteral(", ")))
            .arg(clicks)
            .arg(button);
    }
};

}

class TestButtonKeys : public QObject
{
    Q_OBJECT

public slots:
    // Links handed to the desktop's browser.
    void openUrl(const QUrl &url) { m_links.append(url.toString()); }

private slots:
    void initTestCase()
    {
        Animations::setDurationScale(0);
        Application::registerScreens();
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "openUrl");
    }

    void cleanupTestCase()
    {
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        // The table pressed buttons, some of which send, some push a screen and some open the
        // picker (a table that found none would pass every row); a shard, its share of them.
        qInfo("buttons pressed: %d on %d screens, %d sending, %d pushing, %d opening the picker", m_pressed,
              int(m_screens.size()), m_sending, m_pushing, m_picking);
        // (Rounded down: which shard takes the few rows of a kind moves as routes are added.)
        const auto share = [shards = testsupport::shardCount()](int whole) { return whole / shards; };
        QVERIFY(m_screens.size() >= share(30));
        QVERIFY(m_sending >= share(5));
        QVERIFY(m_pushing >= share(10));
        QVERIFY(m_picking >= share(3));
    }

    // Each row of the table opens its own site and client (Session).
    void init() { QUORVIA_SKIP_OUTSIDE_SHARD(); }

    void everyButtonAnswersItsKeysAsAClick_data()
    {
        QTest::addColumn<QString>("name");
        for (const auto &[name, route] : catalogueroutes::everyRoute(QStringLiteral("http://127.0.0.1/")))
            QTest::addRow("%s", qPrintable(name)) << name;
    }

    void everyButtonAnswersItsKeysAsAClick()
    {
        QFETCH(QString, name);
        QStringList labels;
        {
            Session probe(*this, name);
            QVERIFY(probe.open());
            for (const QAbstractButton *button : buttonsOf(probe.top()))
                labels.append(labelOf(button));
        }
        if (labels.isEmpty())
            return;
        m_screens.insert(name);
        for (qsizetype i = 0; i < labels.size(); ++i) {
            const QByteArray which = labels.at(i).toUtf8();
            const std::optional<Effect> clicked = press(name, i, labels.at(i), std::nullopt);
            if (!clicked)
                return;
            QVERIFY2(clicked->clicks == 1, which.constData());
            qInfo("%s: %s", which.constData(), qPrintable(clicked->toString()));
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
                const std::optional<Effect> pressed = press(name, i, labels.at(i), key, clicked);
                if (!pressed)
                    return;
            }
            ++m_pressed;
            m_sending += clicked->requests.isEmpty() ? 0 : 1;
            m_picking += clicked->picked.isEmpty() ? 0 : 1;
            m_pushing += clicked->top != m_lastUntouchedTop ? 1 : 0;
        }
    }

private:
    // A fresh site, a fresh signed-in client on it, and the catalogue's route of that name.
    struct Session
    {
        Session(TestButtonKeys &test, const QString &name)
            : site(testsupport::startSite())
            , client(*site)
        {
            for (const auto &[each, route] : catalogueroutes::everyRoute(site->url())) {
                if (each == name)
                    this->route = route;
            }
            test.m_links.clear();
        }
        bool open() { return client.open(route); }
        ViewController *top() const { return KeyActions::screenOnTop(client.delegate.window()).screen; }

        std::unique_ptr<fixture::FixtureSite> site;
        Client client;
        RecordingPicker picker;
        Route route;
    };

    // The `index`th button of the route's screen pressed on a fresh copy: clicked when `key` is
    // none, else reached by Tab and the key held then pressed again. With `expected`, waits for the
    // press to do that and checks that nothing more came. Nothing when the row failed.
    std::optional<Effect> press(const QString &name, qsizetype index, const QString &label, std::optional<Qt::Key> key,
                                const std::optional<Effect> &expected = {})
    {
        std::optional<Effect> result;
        [&] {
            Session session(*this, name);
            QVERIFY(session.open());
            ViewController *top = session.top();
            QVERIFY(top);
            const QList<QAbstractButton *> buttons = buttonsOf(top);
            QVERIFY2(index < buttons.size() && labelOf(buttons.at(index)) == label,
                     qPrintable(QStringLiteral("a fresh copy of the screen has no %1").arg(label)));
            QPointer<QAbstractButton> button = buttons.at(index);
            const QString how = key ? (*key == Qt::Key_Return ? QStringLiteral("Return") : QStringLiteral("Space"))
                                    : QStringLiteral("a click");
            if (!expected)
                m_lastUntouchedTop = topOf(session);
            if (key) {
                QVERIFY2(tabTo(button),
                         qPrintable(QStringLiteral("Tab and Shift+Tab never reach %1 (they stop at %2)")
                                        .arg(label, nameOf(focus()))));
                QVERIFY(testsupport::quietSite(*session.site));
            }
            session.site->clearRequests();
            session.client.alerts.clear();
            const QStringList before = shownIn(session);
            QSignalSpy clicks(button.data(), &QAbstractButton::clicked);
            if (key)
                holdThenPressAgain(button.data(), *key);
            else
                QTest::mouseClick(button, Qt::LeftButton);
            // A sheet of choices the press raised (a picture from the library or the camera) is
            // answered with its first choice, so what that opens (the picker) is compared too.
            for (int sheets = 0; sheets < 3; ++sheets) {
                const QList<RecordingAlertPresenter::Shown> &shown = session.client.alerts.shown();
                const auto open =
                    std::find_if(shown.crbegin(), shown.crend(), [](const auto &s) { return !s.answered; });
                if (open == shown.crend() || open->request.kind != AlertRequest::Kind::ActionSheet ||
                    open->request.otherButtons.isEmpty())
                    break;
                session.client.alerts.tap(0);
            }
            const auto now = [&] { return effectOf(session, before, button, int(clicks.size())); };
            const auto differs = [&](const Effect &effect) {
                return QStringLiteral("%1 on %2 did: %3\n   a click did: %4")
                    .arg(how, label, effect.toString(), expected->toString());
            };
            if (expected) {
                // What the click did, then nothing more once the client and the site are at rest.
                QTRY_VERIFY2(now() == *expected, qPrintable(differs(now())));
                QVERIFY(idle(session));
                const Effect settled = now();
                QVERIFY2(settled == *expected, qPrintable(differs(settled)));
            } else {
                QVERIFY(idle(session));
            }
            result = now();
        }();
        return QTest::currentTestFailed() ? std::nullopt : result;
    }

    static bool idle(Session &session)
    {
        session.client.settleTransitions();
        return QTest::qWaitFor([&] { return testsupport::clientIdle() && session.site->isQuiet(); },
                               testsupport::EventTimeoutMs);
    }

    // The screen on top as the member sees it: its kind, how deep in its stack, whether it is laid
    // over another or a panel is slid open.
    static QString topOf(Session &session)
    {
        const KeyActions::ScreenOnTop top = KeyActions::screenOnTop(session.client.delegate.window());
        if (!top.screen)
            return QStringLiteral("nothing");
        const NavigationController *stack = top.screen->navigationController();
        return nameOf(top.screen) +
            (stack ? QStringLiteral(" at %1").arg(stack->viewControllers().size()) : QString()) +
            (top.overlay ? QStringLiteral(" laid over") : QString()) +
            (top.openPanels ? QStringLiteral(" beside a panel") : QString());
    }

    // What shows in the session's window: its screens (not the ones inside a list's rows, which
    // come and go as it scrolls), its open choice lists and any other window.
    static QStringList shownIn(Session &session)
    {
        QStringList shown;
        QWidget *window = session.client.delegate.window();
        for (const ViewController *screen : window->findChildren<ViewController *>()) {
            bool inRow = false;
            for (const QWidget *w = screen->parentWidget(); w && !inRow; w = w->parentWidget())
                inRow = qobject_cast<const TableView *>(w) != nullptr;
            if (screen->isVisible() && !inRow)
                shown.append(nameOf(screen));
        }
        for (const ChoiceList *list : window->findChildren<ChoiceList *>()) {
            if (list->isVisible())
                shown.append(QStringLiteral("a choice list"));
        }
        for (const QWidget *other : QApplication::topLevelWidgets()) {
            if (other != window && other->isVisible())
                shown.append(nameOf(other));
        }
        shown.sort();
        return shown;
    }

    Effect effectOf(Session &session, const QStringList &before, const QPointer<QAbstractButton> &button,
                    int clicks) const
    {
        Effect effect;
        for (const fixture::Request &request : session.site->requests()) {
            // What the member asked of the site; pictures come from caches the fresh clients share.
            if (!request.hasParam(QStringLiteral("method")) && !request.path.endsWith(QLatin1String("index.php")))
                continue;
            QStringList params;
            for (auto it = request.params.cbegin(); it != request.params.cend(); ++it)
                params.append(it.key() + QLatin1Char('=') + it.value());
            effect.requests.append(fixture::FixtureSite::keyFor(request) + QLatin1Char('?') +
                                   params.join(QLatin1Char('&')));
        }
        effect.top = topOf(session);
        // What the press showed and hid.
        const QStringList after = shownIn(session);
        for (const QString &shown : after) {
            if (after.count(shown) > before.count(shown))
                effect.shown.append(QLatin1Char('+') + shown);
        }
        for (const QString &hidden : before) {
            if (before.count(hidden) > after.count(hidden))
                effect.shown.append(QLatin1Char('-') + hidden);
        }
        effect.shown.removeDuplicates();
        for (const RecordingAlertPresenter::Shown &alert : session.client.alerts.shown())
            effect.alerts.append(alert.request.title + QLatin1Char('/') + alert.request.message + QLatin1Char('/') +
                                 alert.request.buttonTitles().join(QLatin1Char('|')));
        effect.picked = session.picker.opened;
        effect.links = m_links;
        effect.clicks = clicks;
        if (!button)
            effect.button = QStringLiteral("gone");
        else
            effect.button = labelOf(button) + (button->isChecked() ? QStringLiteral(" checked") : QString()) +
                (button->isVisible() ? QString() : QStringLiteral(" hidden"));
        return effect;
    }

    // Tab from where the keyboard is until `target` has it, else Shift+Tab from there; false when
    // neither reaches it.
    static bool tabTo(QWidget *target)
    {
        for (const bool back : {false, true}) {
            for (int i = 0; i < 200 && focus() && focus() != target; ++i)
                QTest::keyClick(focus(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                                back ? Qt::ShiftModifier : Qt::NoModifier);
            if (focus() == target)
                return true;
        }
        return false;
    }

    QStringList m_links;
    QString m_lastUntouchedTop;
    QSet<QString> m_screens;
    int m_pressed = 0;
    int m_sending = 0;
    int m_pushing = 0;
    int m_picking = 0;
};

QUORVIA_TEST_MAIN(TestButtonKeys)
#include "tst_buttonkeys.moc"
