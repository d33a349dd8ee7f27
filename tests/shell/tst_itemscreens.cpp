// The rules every item screen (listing, video, song, music album, blog entry, event) keeps through
// its shared shape, one row per screen, against the fixture site: a header is the screen's from
// the start and goes with it, a header replaced on a refresh is deleted, and the comment bar is
// there but takes nothing until the item is known (and when it never comes), then takes text; a
// failed first load says it failed, a failed refresh keeps the item and says so; the list row an
// item was opened from shows the likes and comments the member gave it there.

#include "application.h"
#include "blogs/blogcell.h"
#include "blogs/blogcommentviewcontroller.h"
#include "core/apiverdict.h"
#include "core/routes.h"
#include "core/screenfactory.h"
#include "events/eventheaderview.h"
#include "events/eventitemviewcontroller.h"
#include "feed/commentpanel.h"
#include "feed/itemviewcontroller.h"
#include "feed/screentesting.h"
#include "fixture-site/area_blogs.h"
#include "fixture-site/area_events.h"
#include "fixture-site/area_music.h"
#include "marketplace/marketitemviewcontroller.h"
#include "marketplace/marketplacecell.h"
#include "music/albumdetailviewcontroller.h"
#include "music/allsongscell.h"
#include "music/songdetailviewcontroller.h"
#include "music/songinforview.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/notice.h"
#include "platform/ui/sidepanelcontroller.h"
#include "shell/modulelistviewcontroller.h"
#include "shell/pagedlist.h"
#include "shell/textlabel.h"
#include "support/testsupport.h"
#include "videos/videoheaderview.h"
#include "videos/videoitemviewcontroller.h"
#include "videos/videolistcell.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>

namespace {

enum class Screen { Listing, Video, Song, Album, BlogEntry, Event };

const QString InsertComment = QStringLiteral("accountapi.comment");

ItemViewController *make(Screen kind, qint32 id)
{
    switch (kind) {
    case Screen::Listing: {
        auto *screen = new MarketItemViewController;
        screen->setListtingID(id);
        return screen;
    }
    case Screen::Video: {
        auto *screen = new VideoItemViewController;
        screen->setVideoID(id);
        return screen;
    }
    case Screen::Song: {
        auto *screen = new SongDetailViewController;
        screen->setSongID(id);
        return screen;
    }
    case Screen::Album: {
        auto *screen = new AlbumDetailViewController;
        screen->setAlbumID(id);
        return screen;
    }
    case Screen::BlogEntry: {
        auto *screen = new BlogCommentViewController;
        screen->setBlogID(id);
        return screen;
    }
    case Screen::Event: {
        auto *screen = new EventItemViewController;
        screen->setEventID(id);
        return screen;
    }
    }
    return nullptr;
}

// The module list an item of this kind is opened from.
QString listOf(Screen kind)
{
    switch (kind) {
    case Screen::Listing:
        return ScreenNames::MarketPlaceViewController;
    case Screen::Video:
        return ScreenNames::VideoListViewController;
    case Screen::Song:
    case Screen::Album:
        return ScreenNames::MusicViewController;
    case Screen::BlogEntry:
        return ScreenNames::BlogViewController;
    case Screen::Event:
        return ScreenNames::EvenListViewController;
    }
    return {};
}

// The like and comment counts a list row shows, as its cell draws them.
struct RowCounts
{
    QString likes;
    QString comments;
};

RowCounts rowCounts(Screen kind, TableViewCell *cell)
{
    switch (kind) {
    case Screen::Listing:
        if (auto *row = qobject_cast<MarketPlaceCell *>(cell))
            return {row->labelTotalLike()->text(), row->labelTotalComment()->text()};
        break;
    case Screen::Video:
        if (auto *row = qobject_cast<VideoListCell *>(cell))
            return {row->labelTotalLike()->text(), row->labelTotalComment()->text()};
        break;
    case Screen::Song:
        if (auto *row = qobject_cast<AllSongsCell *>(cell))
            return {row->labelTotalLike()->text(), row->labelTotalComment()->text()};
        break;
    case Screen::BlogEntry:
        if (auto *row = qobject_cast<BlogCell *>(cell))
            return {row->numberLikesLabel()->text(), row->numberCommentsLabel()->text()};
        break;
    default:
        break;
    }
    return {};
}

// What the bar calls an item of this kind before it has come.
QString kindName(Screen kind)
{
    switch (kind) {
    case Screen::Listing:
        return QStringLiteral("Listing");
    case Screen::Video:
        return QStringLiteral("Video");
    case Screen::Song:
        return QStringLiteral("Song");
    case Screen::Album:
        return QStringLiteral("Album");
    case Screen::BlogEntry:
        return QStringLiteral("Blog");
    case Screen::Event:
        return QStringLiteral("Event");
    }
    return {};
}

// The item's title as the screen's header shows it (where the test reaches the header's title).
QString headerTitle(Screen kind, ItemViewController *screen)
{
    switch (kind) {
    case Screen::Video:
        return static_cast<VideoItemViewController *>(screen)->headerView()->labelTitle()->text();
    case Screen::Song:
        return static_cast<SongDetailViewController *>(screen)->viewHeader()->labelTitle()->text();
    case Screen::Event:
        return static_cast<EventItemViewController *>(screen)->headerView()->labelTitle()->text();
    default:
        return {};
    }
}

// Screens slide as they do for the member while it lives.
struct RealSlides
{
    RealSlides() { Animations::setDurationScale(1); }
    ~RealSlides() { Animations::setDurationScale(0); }
};

} // namespace

Q_DECLARE_METATYPE(Screen)

class TestItemScreens : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

    struct ItemRow
    {
        const char *name;
        Screen kind;
        qint32 id;
        QString operation;
    };
    static QList<ItemRow> itemRows(bool withCommentsOnly)
    {
        QList<ItemRow> rows{
            {"listing", Screen::Listing, 700, QStringLiteral("accountapi.getListing")},
            {"video", Screen::Video, 801, QStringLiteral("accountapi.getVideoById")},
            {"song", Screen::Song, qint32(fixture::music::LikedSevenSongId), QStringLiteral("accountapi.getSong")},
            {"album", Screen::Album, qint32(fixture::music::LongAlbumId), QStringLiteral("accountapi.getAlbum")},
            {"blog entry", Screen::BlogEntry, qint32(fixture::blogs::FirstBlogId + 1),
             QStringLiteral("accountapi.getBlog")},
        };
        if (!withCommentsOnly)
            rows.append({"event", Screen::Event, qint32(fixture::events::WallEventId),
                         QStringLiteral("accountapi.getEventV2")});
        return rows;
    }
    static void addRows(bool withCommentsOnly)
    {
        QTest::addColumn<Screen>("kind");
        QTest::addColumn<qint32>("id");
        QTest::addColumn<QString>("operation");
        for (const ItemRow &row : itemRows(withCommentsOnly))
            QTest::newRow(row.name) << row.kind << row.id << row.operation;
    }

private slots:
    void initTestCase()
    {
        m_site = screentesting::start(QStringLiteral("item-screens-token"));
        Application::registerScreens();
    }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    // A refresh that brings the item again leaves one header: the one shown.
    void aReplacedHeaderIsDeleted_data() { addRows(false); }
    void aReplacedHeaderIsDeleted()
    {
        QFETCH(Screen, kind);
        QFETCH(qint32, id);
        QFETCH(QString, operation);
        ItemViewController *screen = make(kind, id);
        screentesting::Stack stack(screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen->isItemKnown(), testsupport::EventTimeoutMs);
        QPointer<QWidget> first = screen->header();
        QVERIFY(first);
        QCOMPARE(screen->itemTable()->tableHeaderView(), first.data());

        QSignalSpy shown(screen, &ItemViewController::itemShown);
        screen->reloadItem();
        QVERIFY(shown.wait(testsupport::EventTimeoutMs));
        QCOMPARE(m_site->requestsFor(operation).size(), 2);
        QPointer<QWidget> second = screen->header();
        QVERIFY(second);
        QCOMPARE(screen->itemTable()->tableHeaderView(), second.data());
        // The same header filled again, or a new one and the old one gone.
        QVERIFY(first == second || first.isNull());
    }

    // A header made before the item arrives belongs to the screen, and goes with it when the
    // item never comes.
    void aHeaderNeverShownGoesWithTheScreen_data() { addRows(false); }
    void aHeaderNeverShownGoesWithTheScreen()
    {
        QFETCH(Screen, kind);
        QFETCH(qint32, id);
        QFETCH(QString, operation);
        m_site->scriptNext(operation, fixture::Response::text("down", 500));
        ItemViewController *screen = make(kind, id);
        QPointer<QWidget> header;
        {
            screentesting::Stack stack(screen);
            QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(operation).size(), 1, testsupport::EventTimeoutMs);
            QTRY_VERIFY(testsupport::clientIdle()); // its answer has come
            QVERIFY(!screen->isItemKnown());
            header = screen->header();
            if (header)
                QVERIFY(header->parent());
        }
        QVERIFY(!header);
    }

    // A first load that fails says so over the table, never a blank screen, and every screen
    // asks again on each of the ways a list does: a pull, F5, Ctrl+R, and a click on the text.
    // The item arriving on the next try takes the text away, and a later failure leaves the item
    // shown and tells the member with the shared notice.
    void aFailedLoadSaysSo_data()
    {
        QTest::addColumn<Screen>("kind");
        QTest::addColumn<qint32>("id");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("retry");
        const QStringList retries{QStringLiteral("pull"), QStringLiteral("F5"), QStringLiteral("Ctrl+R"),
                                  QStringLiteral("click")};
        for (const ItemRow &row : itemRows(false)) {
            for (const QString &retry : retries)
                QTest::addRow("%s, %s", row.name, qPrintable(retry)) << row.kind << row.id << row.operation << retry;
        }
    }
    void aFailedLoadSaysSo()
    {
        QFETCH(Screen, kind);
        QFETCH(qint32, id);
        QFETCH(QString, operation);
        QFETCH(QString, retry);
        m_site->scriptNext(operation, fixture::Response::text("down", 500));
        ItemViewController *screen = make(kind, id);
        screentesting::Stack stack(screen);
        QLabel *failure = screen->failureLabel();
        QVERIFY(failure);
        QTRY_VERIFY_WITH_TIMEOUT(failure->isVisible(), testsupport::EventTimeoutMs);
        QVERIFY(!screen->isItemKnown());
        // The bar names the kind of item meanwhile.
        QCOMPARE(screen->backButton()->title(), kindName(kind));
        QCOMPARE(failure->text(), PagedList::FailureText);
        QCOMPARE(failure->textFormat(), Qt::PlainText);
        QVERIFY(screen->itemTable()->geometry().contains(failure->geometry()));

        // The site is back.
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus();
        if (retry == QLatin1StringView("pull"))
            screen->itemTable()->triggerPullToRefresh();
        else if (retry == QLatin1StringView("F5"))
            QTest::keyClick(stack.navigation.get(), Qt::Key_F5);
        else if (retry == QLatin1StringView("Ctrl+R"))
            QTest::keyClick(stack.navigation.get(), Qt::Key_R, Qt::ControlModifier);
        else
            QTest::mouseClick(failure, Qt::LeftButton, {}, failure->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(screen->isItemKnown(), testsupport::EventTimeoutMs);
        QCOMPARE(m_site->requestsFor(operation).size(), 2);
        QTRY_VERIFY(!screen->itemTable()->isRefreshing());
        QVERIFY(failure->isHidden());
        // Then the item's title, as its header shows it, whole where the bar has room.
        if (const QString title = headerTitle(kind, screen); !title.isEmpty())
            QCOMPARE(screen->backButton()->title(), title);
        QVERIFY(screen->backButton()->title() != kindName(kind));
        QVERIFY(!screen->backButton()->title().isEmpty());
        QVERIFY(screen->backButton()->geometry().right() < screen->navigationbarBackground()->width());

        // A refresh that fails keeps the item shown, and the shared notice tells the member.
        const QPointer<QWidget> shown = screen->header();
        QVERIFY(shown);
        QVERIFY(!Notice::current(screen));
        const qsizetype asked = m_site->requestsFor(operation).size();
        m_site->scriptNext(operation, fixture::Response::text("down", 500));
        screen->reloadItem();
        QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(operation).size(), asked + 1, testsupport::EventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(Notice::current(screen), testsupport::EventTimeoutMs);
        QCOMPARE(Notice::current(screen)->text(), Api::FailureNotice);
        QVERIFY(screen->isItemKnown());
        QVERIFY(failure->isHidden());
        QCOMPARE(screen->header(), shown.data());
        QCOMPARE(screen->itemTable()->tableHeaderView(), shown.data());
    }

    // The rows above cover every item screen an item's route opens: a screen added later fails
    // this until it has its row.
    void everyItemScreenHasItsRow()
    {
        QSet<QString> inTable;
        for (const ItemRow &row : itemRows(false)) {
            std::unique_ptr<QObject> screen(make(row.kind, row.id));
            inTable.insert(QString::fromLatin1(screen->metaObject()->className()));
        }
        for (const QString &type : Routes::itemTypes()) {
            const Route route = Routes::item(type, 1, QString());
            std::unique_ptr<QObject> made(ScreenFactory::shared().make({route.screen, route.values}));
            if (!qobject_cast<ItemViewController *>(made.get()))
                continue;
            QVERIFY2(inTable.contains(QString::fromLatin1(made->metaObject()->className())), qPrintable(type));
        }
    }

    // An answer refused inside a 200, without its item or empty is a failed load too: the screen
    // says so and shows no blank item.
    void anAnswerWithoutItsItemSaysItFailed_data() { addRows(false); }
    void anAnswerWithoutItsItemSaysItFailed()
    {
        QFETCH(Screen, kind);
        QFETCH(qint32, id);
        QFETCH(QString, operation);
        const QList<std::pair<const char *, fixture::Response>> answers{
            {"error key", fixture::Response::json(QJsonObject{{"error", "Not allowed."}})},
            {"error in output", fixture::Response::output(QJsonObject{{"error", "Item not found."}})},
            {"no item", fixture::Response::json(QJsonObject{{"output", QJsonValue::Null}})},
            {"a notice in place of the item", fixture::Response::output(QJsonObject{{"notice", "Not found."}})},
            {"a list in place of the item", fixture::Response::output(QJsonArray{})},
            {"empty body", fixture::Response::text("", 200)},
        };
        for (const auto &[name, answer] : answers) {
            m_site->scriptNext(operation, answer);
            ItemViewController *screen = make(kind, id);
            screentesting::Stack stack(screen);
            QLabel *failure = screen->failureLabel();
            QVERIFY2(failure, name);
            QTRY_VERIFY2_WITH_TIMEOUT(failure->isVisible(), name, testsupport::EventTimeoutMs);
            QVERIFY2(!screen->isItemKnown(), name);
            QVERIFY2(failure->text().startsWith(PagedList::FailureTextWithoutPull), name);
        }
    }

    // SUBMIT cannot be pressed for an item nobody knows yet, nor for one that never arrives; the
    // bar is there, disabled, and nothing is sent. Once the item is known it takes text.
    void theCommentBarWaitsForTheItem_data() { addRows(true); }
    void theCommentBarWaitsForTheItem()
    {
        QFETCH(Screen, kind);
        QFETCH(qint32, id);
        QFETCH(QString, operation);
        fixture::Response failing = fixture::Response::text("down", 500);
        failing.delayMs = 800;
        m_site->scriptNext(operation, failing);
        {
            ItemViewController *screen = make(kind, id);
            screentesting::Stack stack(screen);
            CommentPanel *panel = screen->commentPanel();
            QVERIFY(panel);
            const auto barRefuses = [&] {
                QVERIFY(panel->commentView()->isVisibleTo(screen));
                QVERIFY(!panel->commentView()->isEnabled());
                QVERIFY(!panel->sendButton()->isEnabled());
                QVERIFY(!panel->commentTextField()->isEnabled());
            };
            barRefuses(); // before the answer
            panel->commentTextField()->setText(QStringLiteral("Hi"));
            QTest::mouseClick(panel->sendButton(), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(operation).size(), 1, testsupport::EventTimeoutMs);
            QTRY_VERIFY(testsupport::clientIdle()); // the failure has come
            QVERIFY(!screen->isItemKnown());
            barRefuses(); // it never came
            QVERIFY(m_site->requestsFor(InsertComment).isEmpty());
        }

        ItemViewController *screen = make(kind, id);
        screentesting::Stack stack(screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen->isItemKnown(), testsupport::EventTimeoutMs);
        CommentPanel *panel = screen->commentPanel();
        QVERIFY(panel->commentView()->isVisibleTo(screen));
        QVERIFY(panel->commentView()->isEnabled());
        QVERIFY(panel->sendButton()->isEnabled());
        panel->commentTextField()->setText(QStringLiteral("Hi"));
        QTest::mouseClick(panel->sendButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(InsertComment).size(), 1, testsupport::EventTimeoutMs);
        QCOMPARE(m_site->requestsFor(InsertComment).first().param(QStringLiteral("item_id")), QString::number(id));
    }

    // The member's walk: from the module's list into an item, a comment typed and sent, Back, and
    // once the slide is over the first click on the list's menu button opens the menu.
    void theFirstClickAfterBackCounts_data() { addRows(true); }
    void theFirstClickAfterBackCounts()
    {
        QFETCH(Screen, kind);
        QFETCH(qint32, id);
        RealSlides slides;
        auto *list = qobject_cast<ModuleListViewController *>(ScreenFactory::shared().make({listOf(kind), {}}));
        QVERIFY(list);
        auto *centre = new NavigationController(list);
        centre->setNavigationBarHidden(true);
        SidePanelController container;
        container.setLeftPanel(new ViewController);
        container.setCenterPanel(centre);
        container.resize(ViewController::DefaultSize);
        container.show();
        container.activateWindow();
        QApplication::setActiveWindow(&container);
        QVERIFY(QTest::qWaitForWindowExposed(&container));

        QPointer<ItemViewController> screen = make(kind, id);
        centre->pushViewController(screen, true);
        QTRY_VERIFY_WITH_TIMEOUT(screen->isItemKnown() && !list->isVisible(), testsupport::EventTimeoutMs);
        CommentPanel *panel = screen->commentPanel();
        QTest::mouseClick(panel->commentTextField(), Qt::LeftButton);
        QTest::keyClicks(panel->commentTextField(), QStringLiteral("Nice one"));
        QTest::mouseClick(panel->sendButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(InsertComment).size(), 1, testsupport::EventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(panel->commentTextField()->text().isEmpty(), testsupport::EventTimeoutMs);

        QTest::mouseClick(screen->backButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!screen, testsupport::EventTimeoutMs);
        QCOMPARE(centre->topViewController(), list);
        QTest::qWait(300);
        QTest::mouseClick(list->sidebarButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(container.visiblePanel(), SidePanelController::Visible::Left,
                                  testsupport::EventTimeoutMs);
    }

    // From the module's list into the first row's item: a like (or unlike) and a comment there,
    // then Back: the row shows the count and state the item screen showed, not the old ones.
    void theListFollowsWhatTheMemberDid_data()
    {
        QTest::addColumn<Screen>("kind");
        QTest::newRow("listing") << Screen::Listing;
        QTest::newRow("video") << Screen::Video;
        QTest::newRow("song") << Screen::Song;
        QTest::newRow("blog entry") << Screen::BlogEntry;
    }
    void theListFollowsWhatTheMemberDid()
    {
        QFETCH(Screen, kind);
        auto *list = qobject_cast<ModuleListViewController *>(ScreenFactory::shared().make({listOf(kind), {}}));
        QVERIFY(list);
        screentesting::Stack stack(list);
        QTRY_VERIFY_WITH_TIMEOUT(list->numberOfSections(list->tableView()) > 0, testsupport::EventTimeoutMs);
        const RowCounts before = rowCounts(kind, list->tableView()->cellForRow({0, 0}));
        QVERIFY(!before.comments.isEmpty());

        list->didSelectRow(list->tableView(), IndexPath{0, 0});
        stack.navigation->finishTransition();
        QPointer<ItemViewController> screen = qobject_cast<ItemViewController *>(stack.navigation->topViewController());
        QVERIFY(screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen->isItemKnown(), testsupport::EventTimeoutMs);
        QVERIFY(testsupport::quietSite(*m_site));

        const bool liked = !screen->likeToggle()->isLiked();
        screen->likeButtonPressed();
        QTRY_VERIFY_WITH_TIMEOUT(
            !m_site->requestsFor(liked ? QStringLiteral("accountapi.like") : QStringLiteral("accountapi.unlike"))
                 .isEmpty(),
            testsupport::EventTimeoutMs);
        QTRY_VERIFY(testsupport::clientIdle());
        QCOMPARE(screen->likeToggle()->isLiked(), liked);
        const int likes = screen->likeToggle()->count();

        CommentPanel *panel = screen->commentPanel();
        panel->commentTextField()->setText(QStringLiteral("Nice one"));
        QTest::mouseClick(panel->sendButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(InsertComment).size(), 1, testsupport::EventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(panel->commentTextField()->text().isEmpty(), testsupport::EventTimeoutMs);

        screen->backButtonPressed();
        stack.navigation->finishTransition();
        QTRY_VERIFY(!screen);
        QCOMPARE(stack.navigation->topViewController(), list);
        const RowCounts after = rowCounts(kind, list->tableView()->cellForRow({0, 0}));
        QCOMPARE(after.likes, QString::number(likes));
        QCOMPARE(after.comments, QString::number(before.comments.toInt() + 1));
    }
};

QUORVIA_TEST_MAIN(TestItemScreens)
#include "tst_itemscreens.moc"
