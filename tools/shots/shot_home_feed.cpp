// Shots of the news feed: one row of every kind the feed cell draws, from the fixture site's demo
// feed.
#include "shots.h"

#include "core/entitystore.h"
#include "core/phrases.h"
#include "feed/centerviewcontroller.h"
#include "feed/customfeedcell.h"
#include "feed/feedlayout.h"
#include "feed/feedmanager.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "platform/settings.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/tableview.h"

#include <QSet>

namespace {

// The key that tells the demo's rows apart as the cell draws them.
QString kindOf(const Feed &feed)
{
    // Example: a row with attached share info of type music_song and sharing off gets the key
    // "<layout type>+music_song-noshare". Rows that differ in any of these three parts are kept as
    // different kinds.
    QString kind = FeedLayout::layoutType(feed);
    // An attached share with no sType still adds "+". This keeps it apart from a row that has no
    // share at all.
    if (feed.shareInfoForFeed)
        kind += QStringLiteral("+") + feed.shareInfoForFeed->sType.value_or(QString());
    // An unset fIsShareEnabled counts as disabled, the same as false.
    if (!feed.fIsShareEnabled.value_or(false))
        kind += QStringLiteral("-noshare");
    return kind;
}

// A table of feed rows, one per kind, loaded from the first pages of the demo feed.
class FeedRowsShot : public QWidget, public TableViewDataSource, public TableViewDelegate, public FeedDelegate
{
public:
    // Builds the table, makes this object the feed manager's delegate, and then asks for pages 1
    // to 3. Each successful answer comes back through getFeedsFromWebserviceSuccessfullyWith.
    FeedRowsShot()
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0xdd, 0xdd, 0xdd));
        setPalette(p);
        m_table = new TableView(this);
        m_table->setBackgroundColor(QColor(0xdd, 0xdd, 0xdd));
        m_table->setDataSource(this);
        m_table->setDelegate(this);
        // The delegate is set before the three requests are made.
        FeedManager::defaultManager().setFeedDelegate(this);
        for (int page = 1; page <= 3; ++page)
            FeedManager::defaultManager().getFeedsFromWebserviceWith(1, page);
    }

    // Counts answered pages, not rows. It turns true after the third successful page, even if that
    // page added no new kind. Only successful answers raise the count.
    bool loaded() const { return m_pages == 3; }
    void scrollTo(qreal offset) { m_table->setContentOffset(offset); }
    qreal contentHeight() const { return m_table->contentHeight(); }

    // Keeps only the first row of each kind, in order of arrival across pages. Example: if page 1
    // holds two rows with the same key, only the earlier one goes into m_feeds. The table is
    // reloaded after every page.
    void getFeedsFromWebserviceSuccessfullyWith(const FeedList &feeds) override
    {
        for (const auto &feed : feeds) {
            const QString kind = kindOf(*feed);
            if (m_kinds.contains(kind))
                continue;
            m_kinds.insert(kind);
            m_feeds.append(feed);
        }
        ++m_pages;
        m_table->reloadData();
    }

    // Each kept row is a section of its own with a single row, so heightForHeader puts a
    // SectionGap between rows. Section 0 gets no gap above it.
    int numberOfSections(TableView *) override { return int(m_feeds.size()); }
    int numberOfRows(TableView *, int) override { return 1; }
    qreal heightForRow(TableView *, const IndexPath &path) override
    {
        // The height comes from the same presentation cache that cellForRow uses, so the row
        // height and the cell's drawing agree.
        return m_presentations.rowHeight(m_feeds.at(path.section));
    }
    qreal heightForHeader(TableView *, int section) override { return section == 0 ? 0 : FeedLayout::SectionGap; }
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override
    {
        // A reused cell is refilled; a new one is created only when the table has none to give
        // back.
        auto *cell = static_cast<CustomFeedCell *>(table->dequeueReusableCell(CustomFeedCell::ReuseIdentifier));
        if (!cell)
            cell = new CustomFeedCell;
        const auto &feed = m_feeds.at(path.section);
        const FeedPresentation &presentation = m_presentations.presentationFor(feed);
        // The cell is sized before it is filled, so it lays out at its final width. qCeil rounds
        // the height up, for example 152.3 to 153, so the cell is never shorter than its row.
        cell->resize(table->viewport()->width(), qCeil(presentation.rowHeight));
        cell->fillWithFeed(feed, path.section, nullptr, nullptr, &presentation);
        return cell;
    }

protected:
    // Leaves a 10-point margin on the left, top and right, and none at the bottom.
    void resizeEvent(QResizeEvent *) override { m_table->setGeometry(10, 10, width() - 20, height() - 10); }

private:
    TableView *m_table;
    FeedList m_feeds;
    QSet<QString> m_kinds;
    FeedPresentationCache m_presentations;
    // The number of pages answered so far; loaded() compares it to 3.
    int m_pages = 0;
};

// The home feed as the member first sees it: the top bar, the status and photo buttons and the
// first rows of the demo feed.
QWidget *homeFeed(shots::Context &context)
{
    // The phrases, user ID and empty chat key are set before CenterViewController is created, so
    // the screen starts out with them.
    Phrases::setPhraseDict(fixture::demoPhrases().toVariantMap());
    Settings::standard().setInteger(QStringLiteral("userID"), 1);
    Settings::standard().setString(QStringLiteral("chatServerKey"), QString());
    auto *screen = new CenterViewController;
    auto *navigation = new NavigationController(screen);
    navigation->setNavigationBarHidden(true);
    navigation->resize(ViewController::DefaultSize);
    navigation->show();
    // Returns as soon as the first feed rows exist. This shot calls no settle of its own.
    context.waitUntil([screen] { return !screen->newFeeds().isEmpty(); });
    return navigation;
}

shots::Registration homeShot("feed-home", &homeFeed, 1500);

// A link and a shared song whose descriptions are longer than their boxes: each ends the last line
// shown in an ellipsis.
QWidget *longDescriptions(shots::Context &)
{
    Phrases::setPhraseDict(fixture::demoPhrases().toVariantMap());
    const QString longText = QStringLiteral("Short walks with long views along the coast, the dunes and the old "
                                            "harbour, with maps, the tides of every season, where to park, where "
                                            "to eat and which paths stay dry after rain.");
    // A 320 by 568 column. Each cell is 300 wide at x 10, and the cells are stacked from y 10.
    auto *column = new QWidget;
    column->setAutoFillBackground(true);
    column->setPalette(QPalette(QColor(0xdd, 0xdd, 0xdd)));
    column->resize(320, 568);
    int y = 10;
    // Two rows are built: the link first, then a status with a song shared into it.
    for (const bool sharedSong : {false, true}) {
        auto feed = EntityStore::shared().create<Feed>();
        feed->fType = sharedSong ? QStringLiteral("user_status") : QStringLiteral("link");
        feed->fTitle =
            sharedSong ? QStringLiteral("Yusuf Demir shared an item.") : QStringLiteral("Lena Vogt shared a link.");
        feed->fDate = QStringLiteral("1 hour ago");
        feed->fStatus = sharedSong ? QStringLiteral("Listen to this") : QStringLiteral("Worth a read");
        feed->fImage = QStringLiteral("a");
        // Both IDs are 1 for the link row and 2 for the song row.
        feed->fID = feed->fItemID = sharedSong ? 2 : 1;
        feed->fNumberLikes = 3;
        feed->fNumberComments = 1;
        feed->fIsLikeEnabled = feed->fIsCommentEnabled = feed->fIsShareEnabled = true;
        if (sharedSong) {
            auto share = EntityStore::shared().create<ShareInfo>();
            share->sType = QStringLiteral("music_song");
            share->sTitle = QStringLiteral("Harbour Song");
            share->sContent = longText;
            share->sUserFullName = QStringLiteral("Marco Bellandi");
            share->sInfo = QStringLiteral("shared a song");
            feed->setShareInfoForFeed(share);
        } else {
            feed->fLinkContent = QStringLiteral("Ten trails for spring \n") + longText;
        }
        // The presentation is computed once and used for both the cell's height and its fill.
        const FeedPresentation presentation = FeedPresentation::make(*feed);
        auto *cell = new CustomFeedCell;
        cell->setParent(column);
        cell->setGeometry(10, y, 300, qCeil(presentation.rowHeight));
        cell->fillWithFeed(feed, 0, nullptr, nullptr, &presentation);
        // Example: a first row 180.4 tall is rounded to 181, so the second row starts at y 10 +
        // 181 + SectionGap.
        y += qCeil(presentation.rowHeight) + FeedLayout::SectionGap;
    }
    return column;
}

shots::Registration longDescriptionsShot("feed-long-descriptions", &longDescriptions, 800);

// The rows in windows of 900 points, one shot each, so every kind can be looked at closely.
QWidget *feedRows(shots::Context &context, int window)
{
    Phrases::setPhraseDict(fixture::demoPhrases().toVariantMap());
    // The resize triggers resizeEvent, which lays out the table inside the 320 by 900 shot.
    auto *shot = new FeedRowsShot;
    shot->resize(320, 900);
    context.waitUntil([shot] { return shot->loaded(); });
    // Windows are spaced 880 apart while the shot is 900 tall, so each window repeats the last 20
    // points of the one before. Window 3 starts at offset 2640.
    shot->scrollTo(window * 880);
    return shot;
}

shots::Registration rowsShot1(
    "feed-rows-1", [](shots::Context &c) { return feedRows(c, 0); }, 1500);
shots::Registration rowsShot2(
    "feed-rows-2", [](shots::Context &c) { return feedRows(c, 1); }, 1500);
shots::Registration rowsShot3(
    "feed-rows-3", [](shots::Context &c) { return feedRows(c, 2); }, 1500);
shots::Registration rowsShot4(
    "feed-rows-4", [](shots::Context &c) { return feedRows(c, 3); }, 1500);

}
