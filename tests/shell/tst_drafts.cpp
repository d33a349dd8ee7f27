// What a member typed is theirs: every screen the client can open, with text typed into its first
// text field, is left every way a member can leave it (Escape, Alt+Left, its Back or close button,
// a clicked push, a menu entry, sign-out, closing the window). Each way asks "Discard your draft?"
// first: Keep leaves the screen and its text as they were, Discard goes. The screens come from the
// route catalogue, so a screen registered later is covered here without a new line.
#include "apptesting.h"
#include "catalogueroutes.h"
#include "support/testsupport.h"

#include "core/routes.h"
#include "feed/shareviewcontroller.h"
#include "feed/socialshareviewcontroller.h"
#include "feed/twittercomposesheet.h"
#include "fixture-site/area_blogs.h"
#include "fixture-site/area_music.h"
#include "fixture-site/fixturesite.h"
#include "platform/pushservice.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/drafts.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/tableview.h"
#include "shell/appdelegate.h"
#include "shell/routeopener.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextEdit>

Q_DECLARE_METATYPE(Route)

using namespace apptesting;

namespace {

enum class Way { Escape, AltLeft, BackButton, Push, MenuEntry, SignOut, CloseWindow };

const QList<QPair<Way, const char *>> EveryWay{{Way::Escape, "Escape"},
                                               {Way::AltLeft, "Alt+Left"},
                                               {Way::BackButton, "Back button"},
                                               {Way::Push, "a clicked push"},
                                               {Way::MenuEntry, "a menu entry"},
                                               {Way::SignOut, "sign-out"},
                                               {Way::CloseWindow, "closing the window"}};

const QString Typed = QStringLiteral("Words of my own");

const char *const ProfilePush =
    R"({"aps": {"notify": "notification", "action": {"route": "user/profile", "request": {"user_id": "4"}}}})";

bool isTextInput(const QWidget *widget)
{
    // The editors of a date or a choice are set by their arrows and lists, not typed into.
    const QWidget *parent = widget->parentWidget();
    if (qobject_cast<const QAbstractSpinBox *>(parent) || qobject_cast<const QComboBox *>(parent))
        return false;
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget) ||
        qobject_cast<const QPlainTextEdit *>(widget);
}

}

Q_DECLARE_METATYPE(Way)

class TestDrafts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_site = startClientSite();
        QVERIFY(m_site);
    }

    void cleanupTestCase()
    {
        testsupport::stopSite(m_site);
        // The table reached screens to type into (a search for text fields that found none would
        // pass every row).
        qInfo("screens typed into: %s", qPrintable(m_typedInto.join(QStringLiteral(", "))));
        QVERIFY(m_typedInto.size() >= 5);
    }

    void everyWayOffAsksFirst_data()
    {
        QTest::addColumn<Route>("route");
        for (const auto &[name, route] : catalogueroutes::everyRouteAndDemoItem(m_site->url()))
            QTest::addRow("%s", qPrintable(name)) << route;
    }

    // Each way off in turn, from a fresh client each time: the question, Keep, the same way again,
    // the question, Discard.
    void everyWayOffAsksFirst()
    {
        QFETCH(Route, route);
        for (const auto &[way, wayName] : EveryWay) {
            leaveBy(route, way);
            if (QTest::currentTestFailed()) {
                qWarning("way off: %s", wayName);
                return;
            }
        }
    }

    // The question belongs to text the member typed: text the screen filled in, text emptied
    // again and a field marked as a query are no draft.
    void onlyTypedTextIsADraft()
    {
        ViewController screen;
        auto *prefilled = new QLineEdit(&screen);
        prefilled->setText(QStringLiteral("from the site"));
        auto *area = new QPlainTextEdit(&screen);
        area->setPlainText(QStringLiteral("from the site"));
        auto *query = new QLineEdit(&screen);
        Drafts::notADraft(query);
        screen.resize(ViewController::DefaultSize);
        screen.show();
        QVERIFY(!Drafts::heldIn(&screen));

        QTest::keyClicks(query, QStringLiteral("looking for"));
        QVERIFY(!Drafts::heldIn(&screen));
        QTest::keyClicks(prefilled, QStringLiteral(" and mine"));
        QVERIFY(Drafts::heldIn(&screen));
        prefilled->selectAll();
        QTest::keyClick(prefilled, Qt::Key_Backspace);
        QVERIFY(!Drafts::heldIn(&screen));
        QTest::keyClicks(area, QStringLiteral("x"));
        QVERIFY(Drafts::heldIn(&screen));
        area->setPlainText(QString());
        QVERIFY(!Drafts::heldIn(&screen));

        // A screen inside another holds the outer one's draft too.
        auto *inner = new ViewController(&screen);
        auto *innerField = new QLineEdit(inner);
        inner->show();
        QTest::keyClicks(innerField, QStringLiteral("y"));
        QVERIFY(Drafts::heldIn(&screen));
        QCOMPARE(Drafts::holderIn(&screen), inner);
    }

    // The Twitter sheet the share screen lays over the window holds what the member typed there as
    // that screen's draft: the sheet's Cancel, Escape and closing the window ask first; Discard
    // takes the sheet away with the text.
    void aTwitterSheetsTextIsADraft_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addRow("Cancel on the sheet") << Way::BackButton;
        QTest::addRow("Escape") << Way::Escape;
        QTest::addRow("closing the window") << Way::CloseWindow;
    }
    void aTwitterSheetsTextIsADraft()
    {
        QFETCH(Way, way);
        storeSignedInMember();
        PushService service;
        AppDelegate delegate(&service);
        delegate.didFinishLaunching();
        RecordingAlertPresenter alerts;
        QVERIFY(QTest::qWaitForWindowExposed(delegate.window()));
        ViewController *home = delegate.navigationController()->topViewController();
        QVERIFY(home);
        QVERIFY(testsupport::quietSite(*m_site));
        const Route share = Routes::share(catalogueroutes::feedItem(QStringLiteral("user_status"), m_site->url()));
        QPointer<ShareViewController> screen = qobject_cast<ShareViewController *>(RouteOpener::open(home, share));
        QVERIFY(screen);
        delegate.navigationController()->finishTransition();
        settle();
        screen->socialPage()->shareOnTwitter();
        QPointer<TwitterComposeSheet> sheet = screen->socialPage()->twitterSheet();
        QVERIFY(sheet);
        const auto leave = [&] {
            if (way == Way::CloseWindow)
                delegate.window()->close();
            else if (way == Way::Escape)
                QTest::keyClick(sheet->textView(), Qt::Key_Escape);
            else
                QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
            settle();
        };
        sheet->textView()->setFocus();
        QTest::keyClicks(sheet->textView(), Typed);
        const QString typed = sheet->text();

        leave();
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().title, Drafts::DiscardTitle);
        alerts.tapButton(Drafts::KeepButton);
        settle();
        QVERIFY2(sheet && sheet->isVisible(), "Keep closed the sheet");
        QCOMPARE(sheet->text(), typed);
        QVERIFY(screen);
        // Closing the window for good would end the test program with it.
        if (way == Way::CloseWindow)
            return;

        leave();
        QCOMPARE(alerts.count(), 2);
        alerts.tapButton(Drafts::DiscardButton);
        QTRY_VERIFY2(!sheet || !sheet->isVisible(), "Discard kept the sheet");
        settle();
        QVERIFY(!Drafts::heldIn(delegate.window()));
    }

private:
    // Opens `route` in a fresh signed-in client, types into its first text field and leaves by
    // `way`; returns without a check when the screen has no text field.
    void leaveBy(const Route &route, Way way)
    {
        storeSignedInMember();
        PushService service;
        AppDelegate delegate(&service);
        delegate.didFinishLaunching();
        RecordingAlertPresenter alerts;
        QPointer<NavigationController> root = delegate.rootNavigationController();
        QPointer<SidePanelController> container = shellOf(root);
        QVERIFY(container);
        QVERIFY(QTest::qWaitForWindowExposed(delegate.window()));
        ViewController *home = delegate.navigationController()->topViewController();
        QVERIFY(home);
        QVERIFY(testsupport::quietSite(*m_site));

        QPointer<ViewController> screen = RouteOpener::open(home, route);
        QVERIFY2(screen, "the route opens nothing");
        if (route.presentation == Route::Presentation::Right)
            container->showRightPanel(false);
        container->finishTransition();
        delegate.navigationController()->finishTransition();
        QVERIFY(testsupport::quietSite(*m_site));
        settle();

        QPointer<QWidget> field = firstTextField(screen);
        if (!field)
            return;
        // What the field holds now: what it was filled in with (a quote to reply to), then the typing.
        const QString typed = textOf(field);
        if (way == Way::Escape)
            m_typedInto.append(QString::fromLatin1(QTest::currentDataTag()));
        alerts.clear();

        const bool hasBackButton = KeyActions::leavingButton(screen) != nullptr;
        if (way == Way::BackButton && !hasBackButton)
            return;
        // A screen with no way back (the root of the centre) stays where it is on a key.
        const bool mustAsk = hasBackButton || (way != Way::Escape && way != Way::AltLeft);

        leave(delegate, service, screen, field, way);
        settle();
        // A second push while the question shows asks no second question.
        if (way == Way::Push) {
            leave(delegate, service, screen, field, way);
            settle();
        }
        if (!mustAsk && alerts.count() == 0) {
            QVERIFY2(screen, "the screen went without a question");
            QCOMPARE(textOf(field), typed);
            return;
        }
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().title, Drafts::DiscardTitle);
        QVERIFY2(screen, "the screen went before the member answered");
        alerts.tapButton(Drafts::KeepButton);
        settle();
        QVERIFY2(screen, "Keep left the screen");
        QVERIFY(field);
        QCOMPARE(textOf(field), typed);
        QVERIFY(screen->isVisible());

        // Closing the window for good would end the test program with it.
        if (way == Way::CloseWindow)
            return;

        // Asked again, and this time thrown away.
        leave(delegate, service, screen, field, way);
        settle();
        if (way == Way::Push) {
            leave(delegate, service, screen, field, way);
            settle();
        }
        QCOMPARE(alerts.count(), 2);
        QCOMPARE(alerts.last().title, Drafts::DiscardTitle);
        alerts.tapButton(Drafts::DiscardButton);
        QTRY_VERIFY2(!screen || !screen->isVisible(), "Discard kept the screen");
        settle();
        // Whatever the way off started (a sign-out request, a new shell's answers) ends here.
        QVERIFY(testsupport::quietSite(*m_site));
    }

    static void leave(AppDelegate &delegate, PushService &service, ViewController *screen, QWidget *field, Way way)
    {
        QWidget *window = delegate.window();
        switch (way) {
        case Way::Escape:
        case Way::AltLeft:
            field->setFocus();
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : field,
                            way == Way::Escape ? Qt::Key_Escape : Qt::Key_Left,
                            way == Way::Escape ? Qt::NoModifier : Qt::AltModifier);
            return;
        case Way::BackButton:
            QTest::mouseClick(KeyActions::leavingButton(screen), Qt::LeftButton);
            return;
        case Way::Push:
            service.deliver(QJsonDocument::fromJson(ProfilePush).object().toVariantMap(),
                            PushService::AppState::Inactive);
            return;
        case Way::MenuEntry:
        case Way::SignOut: {
            NewLeftViewController *menu = menuOf(shellOf(delegate.rootNavigationController()));
            QVERIFY(menu);
            TableView *table = menu->sideBarTableView();
            const int last = menu->numberOfSections(table) - 1;
            // The inbox, or the last row of the last section.
            menu->didSelectRow(
                table, way == Way::MenuEntry ? IndexPath{1, 1} : IndexPath{last, menu->numberOfRows(table, last) - 1});
            return;
        }
        case Way::CloseWindow:
            window->close();
            return;
        }
    }

    // The first text field or text area of `screen` that takes typing and counts it as a draft,
    // with the typed text in it; null when there is none.
    static QWidget *firstTextField(ViewController *screen)
    {
        for (QWidget *widget : screen->findChildren<QWidget *>()) {
            if (!isTextInput(widget) || !widget->isVisible() || !widget->isEnabled())
                continue;
            widget->setFocus();
            QTest::keyClicks(widget, Typed);
            if (Drafts::typedInto(widget) && textOf(widget).contains(Typed))
                return widget;
        }
        return nullptr;
    }

    std::unique_ptr<fixture::FixtureSite> m_site;
    QStringList m_typedInto;
};

QUORVIA_TEST_MAIN(TestDrafts)
#include "tst_drafts.moc"
