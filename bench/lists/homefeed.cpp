// The home feed: 1,000 items of every kind of the demo feed, answered as one page by the fixture
// site, every picture (avatars, icons, photos, shared items) at an address of its own, so that all
// of them arrive from the site while the rows scroll.

#include "core/apirequest.h"
#include "feed/centerviewcontroller.h"
#include "fixture-site/fixturesite.h"
#include "listcase.h"
#include "platform/settings.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/tableview.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>

namespace bench {

// Every item of the demo feed, page by page, as the site writes them.
static QJsonArray demoFeedItems()
{
    // Asks for pages 1, 2, ... through the client's own request path, each in a nested event loop.
    // It appends every page's items in order and stops at the first page that comes back empty.
    QJsonArray items;
    for (int page = 1;; ++page) {
        // A fresh loop for each page; both the success and the error callbacks quit it, so `exec`
        // returns either way.
        QEventLoop loop;
        QJsonArray answer;
        ApiRequest::send(
            ApiRequest::Form::Get,
            ApiRequest::params(QStringLiteral("accountapi.getFeed"), {{QStringLiteral("page"), QString::number(page)}}),
            &loop,
            [&](const QJsonValue &output) {
                answer = output.toArray();
                loop.quit();
            },
            [&](const ApiRequest::Error &) { loop.quit(); });
        loop.exec();
        // An error leaves `answer` empty, so a failing request ends the walk just as the last page
        // does.
        if (answer.isEmpty())
            return items;
        for (const QJsonValue &item : answer)
            items.append(item);
    }
}

namespace {

// Gives every picture address of `value` a name of its own.
QJsonValue distinctPictures(const QJsonValue &value, const QString &prefix, const QString &pictures, int &serial)
{
    // Walks the value recursively. Any string starting with `pictures` becomes `pictures + prefix
    // + serial + ".png"`, and `serial` counts up in walk order. Arrays and objects are rebuilt
    // element by element, and anything else comes back unchanged.
    if (value.isString()) {
        const QString text = value.toString();
        return text.startsWith(pictures) ? QJsonValue(pictures + prefix + QString::number(serial++) + u".png") : value;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            array[i] = distinctPictures(array.at(i), prefix, pictures, serial);
        return array;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = distinctPictures(it.value(), prefix, pictures, serial);
        return object;
    }
    return value;
}

}

QJsonArray distinctFeedItems(const fixture::FixtureSite &site, int count, const QString &prefix)
{
    // Static, so the demo feed is fetched once per process and reused for every call. The first
    // call must come while the site is answering getFeed.
    static const QJsonArray demo = demoFeedItems();
    // Drops the last five characters of a sample picture address to get the part that every
    // picture address is taken to start with.
    const QString pictures = site.pictureUrl(QStringLiteral("x")).chopped(5);
    QJsonArray items;
    // Demo items repeat in turn: with 5 demo items and a count of 12, item 7 is a copy of demo
    // item 2. Each copy gets its own feed_id from 100000, and an empty demo gives an empty result.
    for (int i = 0; i < count && !demo.isEmpty(); ++i) {
        QJsonObject item = demo.at(i % demo.size()).toObject();
        item.insert(QStringLiteral("feed_id"), 100000 + i);
        // `serial` restarts for each item; the item index in the prefix keeps the names apart.
        // Item 3 of round 0 gets "feed-0-3-0.png", "feed-0-3-1.png" and so on.
        int serial = 0;
        items.append(distinctPictures(item, prefix + QStringLiteral("%1-").arg(i), pictures, serial));
    }
    return items;
}

namespace {

class HomeFeed : public ListUnderTest
{
public:
    HomeFeed(ListEnvironment &environment, int round, int itemCount)
        : m_itemCount(itemCount)
    {
        // Scripted before the screen is made, so its first getFeed request is answered with these
        // items.
        const QJsonArray items = distinctFeedItems(environment.site, itemCount, QStringLiteral("feed-%1-").arg(round));
        environment.onSite([&environment, items] {
            environment.site.scriptNext(QStringLiteral("accountapi.getFeed"), fixture::Response::output(items));
        });
        m_screen = new CenterViewController;
        m_navigation = std::make_unique<NavigationController>(m_screen);
        m_navigation->setNavigationBarHidden(true);
        m_navigation->resize(ViewController::DefaultSize);
        m_navigation->show();
    }

    QAbstractScrollArea *list() override
    {
        // Null until the screen holds at least the requested number of items.
        return m_screen->newFeeds().size() >= m_itemCount ? m_screen->feedTableView() : nullptr;
    }

private:
    int m_itemCount;
    CenterViewController *m_screen = nullptr;
    std::unique_ptr<NavigationController> m_navigation;
};

}

ListCase homeFeedList(int items)
{
    return {QStringLiteral("home feed, %1 items of the demo kinds, every picture distinct").arg(items), items,
            [items](ListEnvironment &environment, int round) -> std::unique_ptr<ListUnderTest> {
                return std::make_unique<HomeFeed>(environment, round, items);
            }};
}

// Two waits share one time limit: first until `list()` is non-null, then, for a TableView, until
// it has finished measuring its rows. Events are processed in slices of up to 5 ms. On timeout it
// returns what it has, which is null if the rows never came.
QAbstractScrollArea *shownList(ListUnderTest &made, int limitMs)
{
    QElapsedTimer waited;
    waited.start();
    QAbstractScrollArea *area = nullptr;
    while (!(area = made.list()) && waited.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    auto *table = qobject_cast<TableView *>(area);
    while (table && table->isMeasuringRows() && waited.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return area;
}

ListEnvironment listEnvironment(fixture::FixtureSite &site)
{
    // Member 1 is signed in with an empty chat server key through the settings before any list is
    // made.
    Settings::standard().setInteger(QStringLiteral("userID"), 1);
    Settings::standard().setString(QStringLiteral("chatServerKey"), QString());
    // Runs `work` on the site's thread and blocks until it returns, so `work` may capture the
    // caller's locals by reference. Calling it from the site's own thread would deadlock.
    return {site, [&site](const std::function<void()> &work) {
                QMetaObject::invokeMethod(&site, work, Qt::BlockingQueuedConnection);
            }};
}

}
