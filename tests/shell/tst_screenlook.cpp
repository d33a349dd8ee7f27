// What the route walk does not open by itself, looked at as the member sees it: the chooser of
// every composer of the route catalogue pressed open (privacy on the member's and a friend's wall,
// "post as" on the member's own page), and the event screen of an event whose title and place are
// longer than a line.
#include "apptesting.h"
#include "catalogueroutes.h"
#include "looktesting.h"
#include "support/testsupport.h"

#include "application.h"
#include "core/entities.h"
#include "core/entitystore.h"
#include "core/routes.h"
#include "core/sessionstate.h"
#include "events/eventheaderview.h"
#include "events/eventitemviewcontroller.h"
#include "feed/statusviewcontroller.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "platform/ui/alert.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "shell/choicelist.h"

#include <QJsonObject>
#include <QLabel>
#include <QTest>

Q_DECLARE_METATYPE(Route)

namespace {

constexpr int OwnPageId = 4;
constexpr int LongEventId = 9001;

}

class TestScreenLook : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

private slots:
    void initTestCase()
    {
        m_site = looktesting::startDemo();
        QVERIFY(m_site);
        auto member = EntityStore::shared().create<User>();
        member->uID = fixture::demoAccount().id;
        member->uFullName = fixture::demoAccount().fullName;
        SessionState::shared().userGlobal = member;
    }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    // Every composer the catalogue opens; one on a page also on a page the member owns, where
    // its chooser is "post as".
    void everyComposerChooserShowsEveryRow_data()
    {
        QTest::addColumn<Route>("route");
        for (const auto &[name, route] : catalogueroutes::everyRoute(m_site->url())) {
            if (route.screen != ScreenNames::StatusViewController && route.screen != ScreenNames::PostPhotoController)
                continue;
            QTest::addRow("%s", qPrintable(name)) << route;
            if (route.values.contains(RouteKeys::CurrentPage)) {
                auto page = EntityStore::shared().create<Page>();
                page->pID = OwnPageId;
                page->pTitle = QStringLiteral("Harbour Bakery &amp; Tea Room");
                page->pOwnerId = fixture::demoAccount().id;
                Route owned = route;
                owned.values.insert(RouteKeys::CurrentPage, QVariant::fromValue(page));
                owned.values.insert(RouteKeys::CurrentPageId, OwnPageId);
                owned.values.insert(RouteKeys::CurrentUser, QVariant::fromValue(SessionState::shared().userGlobal));
                QTest::addRow("%s, the member's own", qPrintable(name)) << owned;
            }
        }
    }
    void everyComposerChooserShowsEveryRow()
    {
        QFETCH(Route, route);
        // A photo composer offers the picture sources in a sheet as it opens: it stays aside.
        RecordingAlertPresenter sheets;
        looktesting::Frame frame;
        QVERIFY(QTest::qWaitForWindowExposed(frame.container.get()));
        auto *composer = qobject_cast<StatusViewController *>(frame.open(route).data());
        QVERIFY(composer);
        if (composer->publicRangeButton()->isHidden())
            QSKIP("this composer offers no choice");
        // The member sees the composer, its Done button half transparent while nothing is typed,
        // before they press for the list.
        onscreen::PaintWatch done(composer->doneButton());
        QTRY_VERIFY(done.painted());

        composer->publicRangeButton()->click();
        ChoiceList *chooser = composer->publicRangeTableView();
        QTRY_VERIFY(chooser->isVisible());
        QVERIFY(chooser->numberOfRows(0) >= 2);
        QTRY_COMPARE(chooser->visibleCells().size(), chooser->numberOfRows(0));
        QTRY_VERIFY2_WITH_TIMEOUT(onscreen::unpaintedRows(chooser).isEmpty(),
                                  qPrintable(onscreen::unpaintedRows(chooser).join(QStringLiteral(", "))),
                                  testsupport::EventTimeoutMs);
        const QStringList cut = looktesting::cutLabels(chooser);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    }

    // The event screen shows its title and its place whole, over as many lines as they take; an
    // event filed under no category has no empty "Categories" row.
    void eventScreenShowsTitleAndPlaceWhole_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("category");
        QTest::addRow("long title and place")
            << QStringLiteral("Neighbourhood summer picnic and open-air concert by the old harbour wall")
            << QStringLiteral("Old harbour wall, north pier, next to the lighthouse &amp; the fish market")
            << QStringLiteral("Music");
        QTest::addRow("short title, no category")
            << QStringLiteral("Book swap") << QStringLiteral("Library") << QString();
    }
    void eventScreenShowsTitleAndPlaceWhole()
    {
        QFETCH(QString, title);
        QFETCH(QString, location);
        QFETCH(QString, category);
        m_site->scriptNext(QStringLiteral("accountapi.getEventV2"),
                           fixture::Response::output(QJsonObject{
                               {QStringLiteral("event_id"), LongEventId},
                               {QStringLiteral("user_id"), fixture::demoAccount().id},
                               {QStringLiteral("title"), title},
                               {QStringLiteral("location"), location},
                               {QStringLiteral("categories"), category},
                               {QStringLiteral("full_name"), fixture::demoAccount().fullName},
                               {QStringLiteral("event_date"), QStringLiteral("March 1, 2026 at 7:30 pm")},
                               {QStringLiteral("rsvp_id"), 1},
                           }));
        looktesting::Frame frame;
        QVERIFY(QTest::qWaitForWindowExposed(frame.container.get()));
        auto *screen = qobject_cast<EventItemViewController *>(
            frame.open(Routes::item(QStringLiteral("event"), LongEventId, m_site->url())).data());
        QVERIFY(screen);
        EventHeaderView *header = screen->headerView();
        const QString place = QString(location).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        QTRY_COMPARE(header->labelTitle()->text(), title);
        QTRY_VERIFY(header->isVisible());
        QCOMPARE(header->labelLocation()->text(), place);

        for (QLabel *label : {header->labelTitle(), header->labelLocation()}) {
            // Whole: every line it takes at its width fits in it, inside the box it sits in.
            QVERIFY(label->isVisible());
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text()));
            QVERIFY(label->parentWidget()->rect().contains(label->geometry()));
        }
        QCOMPARE(header->labelCategory()->isVisible(), !category.isEmpty());
        // The rows under a missing category move up: the place sits right under the time.
        if (category.isEmpty())
            QVERIFY(header->labelLocation()->y() - header->labelTime()->y() < 2 * header->labelTime()->height());
        QVERIFY(header->buttonUpdateRSVP()->y() > header->viewDetail()->geometry().bottom());
        QTRY_VERIFY2_WITH_TIMEOUT(
            looktesting::unpaintedRows(frame.container.get()).isEmpty(),
            qPrintable(looktesting::unpaintedRows(frame.container.get()).join(QStringLiteral(", "))),
            testsupport::EventTimeoutMs);
        const QStringList cut = looktesting::cutLabels(frame.container.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    }
};

QUORVIA_TEST_MAIN(TestScreenLook)
#include "tst_screenlook.moc"
