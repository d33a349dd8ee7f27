// The blog entry screen and the blog cell against the fixture site: the sections as the entry and
// comments arrive, sending with the local echo and the count it reports, older pages appended,
// nothing asked or sent without an entry, the optimistic like with its pause and its rollback,
// and the cell's frames and clipped lines.

#include "../feed/commenttesting.h"
#include "../feed/screentesting.h"
#include "blogs/blogcommentviewcontroller.h"
#include "blogs/blogsscreens.h"
#include "core/apiverdict.h"
#include "feed/commentpanel.h"
#include "feed/commentthread.h"
#include "feed/liketoggle.h"
#include "fixture-site/area_blogs.h"
#include "platform/settings.h"
#include "platform/ui/button.h"
#include "platform/ui/notice.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

using screentesting::Stack;

namespace {

const QString Entry = QStringLiteral("accountapi.getBlog");
const QString Comments = QStringLiteral("accountapi.getFeedComments");

// What the last count the screen told its list says of the like: liked, and the count.
std::pair<bool, int> toldLike(const QSignalSpy &told)
{
    const auto counts = told.last().at(0).value<ItemCounts>();
    return counts.like ? std::make_pair(counts.like->liked, counts.like->count) : std::make_pair(false, -1);
}
// The comment count in the `index`th count told, and the id it names.
std::pair<qint32, int> toldComments(const QSignalSpy &told, int index)
{
    const auto counts = told.at(index).at(0).value<ItemCounts>();
    return {counts.itemId, counts.comments.value_or(-1)};
}

using commenttesting::commentPage;
using commenttesting::texts;

BlogCommentViewController *open(qint32 blogId)
{
    auto *screen = new BlogCommentViewController;
    screen->setBlogID(blogId);
    return screen;
}

bool loaded(BlogCommentViewController *screen)
{
    return QTest::qWaitFor([screen] { return screen->currentBlogFeed() != nullptr; }, testsupport::EventTimeoutMs);
}

int sections(BlogCommentViewController *screen)
{
    return screen->blogCommentTableView()->numberOfSections();
}

void send(BlogCommentViewController *screen, const QString &text)
{
    screen->commentPanel()->commentTextField()->setText(text);
    screen->commentPanel()->sendButtonPressed();
}

BlogCell *entryCell(BlogCommentViewController *screen)
{
    return qobject_cast<BlogCell *>(screen->blogCommentTableView()->cellForRow({0, 0}));
}

}

class TestBlogEntry : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

    QStringList likesSent() const
    {
        QStringList result;
        for (const fixture::Request &request : m_site->requests()) {
            if (request.method() == u"accountapi.like" || request.method() == u"accountapi.unlike")
                result << request.method().mid(11) + QLatin1Char(':') + request.param("item_id") + QLatin1Char(':') +
                        request.param("type");
        }
        return result;
    }
    QStringList pagesAsked() const
    {
        QStringList result;
        for (const fixture::Request &request : m_site->requestsFor(Comments))
            result << request.param("page");
        return result;
    }

private slots:
    void initTestCase()
    {
        m_site = screentesting::start(QStringLiteral("blog-entry-token"));
        Settings::standard().setInteger(QStringLiteral("userID"), 1);
        BlogsScreens::registerScreens();
    }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    // No comments: the entry alone; the first comment sent brings the previous-comments row and
    // itself, with the text that was sent.
    void sectionsFollowTheComments()
    {
        BlogCommentViewController *screen = open(fixture::blogs::FirstBlogId); // no comments on the site
        Stack stack(screen);
        QCOMPARE(sections(screen), 0);
        QVERIFY(loaded(screen));
        QTRY_VERIFY(!screen->commentThread()->isLoading());
        QCOMPARE(sections(screen), 1);
        QCOMPARE(m_site->requestsFor(Entry).first().param("blogId"), QStringLiteral("500"));
        QCOMPARE(m_site->requestsFor(Comments).first().param("type"), QStringLiteral("blog"));
        BlogCell *cell = entryCell(screen);
        QVERIFY(cell);
        QCOMPARE(cell->titleLabel()->text(), QStringLiteral("Three days in the mountains"));
        QVERIFY(cell->contentLabel()->text().contains(QStringLiteral("early & the road")));
        QVERIFY(cell->likeCommentView()->isVisible());

        QSignalSpy counts(screen, &BlogCommentViewController::itemCountsChanged);
        send(screen, QStringLiteral("First!"));
        screen->commentPanel()->commentTextField()->setText(QStringLiteral("typed meanwhile"));
        QTRY_COMPARE(sections(screen), 3);
        QCOMPARE(texts(*screen->commentThread()), QStringList{"First!"});
        QCOMPARE(counts.size(), 1);
        QCOMPARE(toldComments(counts, 0), std::make_pair(qint32(500), 1));
        QVERIFY(screen->entryCell());
        QCOMPARE(screen->entryCell()->numberCommentsLabel()->text(), QStringLiteral("1"));
    }

    void sentCommentCountsOnTheEntrysTotal()
    {
        m_site->scriptNext(Entry, fixture::Response::output(QJsonObject{{"blog_id", 777}, {"total_comment", 31}}));
        m_site->scriptNext(Comments, fixture::Response::output(commentPage("c", 10)));
        BlogCommentViewController *screen = open(777);
        Stack stack(screen);
        QVERIFY(loaded(screen));
        QTRY_COMPARE(sections(screen), 3);
        QSignalSpy counts(screen, &BlogCommentViewController::itemCountsChanged);
        send(screen, QStringLiteral("One more"));
        QTRY_COMPARE(counts.size(), 1);
        QCOMPARE(toldComments(counts, 0), std::make_pair(qint32(777), 32));
        // The table scrolled to the new comment; the entry's cell still shows the count.
        QVERIFY(screen->entryCell());
        QCOMPARE(screen->entryCell()->numberCommentsLabel()->text(), QStringLiteral("32"));
        QCOMPARE(texts(*screen->commentThread()).last(), QStringLiteral("One more"));
        QCOMPARE(screen->blogCommentTableView()->numberOfRows(2), 11);
    }

    // Each tap on the previous-comments row asks the next page, appended under the comments.
    void olderPagesAreAppended()
    {
        m_site->scriptNext(Comments, fixture::Response::output(commentPage("a", 10)));
        m_site->scriptNext(Comments, fixture::Response::output(commentPage("b", 10)));
        m_site->scriptNext(Comments, fixture::Response::output(commentPage("c", 10)));
        m_site->scriptNext(Comments, fixture::Response::output(commentPage("d", 2)));
        BlogCommentViewController *screen = open(fixture::blogs::FirstBlogId + 1);
        Stack stack(screen);
        QVERIFY(loaded(screen));
        // The row shows while page 1 is on its way; the taps come once it is in.
        QTRY_COMPARE(texts(*screen->commentThread()).size(), 10);
        QCOMPARE(sections(screen), 3);
        for (int tap = 0; tap < 3; ++tap) {
            screen->didSelectRow(screen->blogCommentTableView(), IndexPath{1, 0});
            QTRY_VERIFY(!screen->commentThread()->isLoading());
        }
        QCOMPARE(pagesAsked(), (QStringList{"1", "2", "3", "4"}));
        const QStringList shown = texts(*screen->commentThread());
        QCOMPARE(shown.size(), 32);
        QCOMPARE(shown.first(), QStringLiteral("a1"));
        QCOMPARE(shown.at(10), QStringLiteral("b1"));
        QCOMPARE(shown.last(), QStringLiteral("d2"));
        QCOMPARE(m_site->requestsFor(Comments).last().param("item_id"), QStringLiteral("501"));
    }

    void idZeroAsksNothing()
    {
        BlogCommentViewController *screen = open(0);
        Stack stack(screen);
        QTRY_VERIFY(screen->commentPanel()->commentView()->isHidden());
        QTest::qWait(300);
        QCOMPARE(sections(screen), 0);
        QVERIFY(m_site->requests().isEmpty());
        QVERIFY(screen->commentPanel()->commentView()->isHidden());
    }

    // The comment bar and the like wait for the entry; an entry the site does not know offers
    // neither, and nothing is asked or sent for id 0.
    void barWaitsForTheEntry()
    {
        fixture::Response late = fixture::Response::output(QJsonObject{{"blog_id", 502}, {"title", "Late"}});
        late.delayMs = 400;
        m_site->scriptNext(Entry, late);
        BlogCommentViewController *screen = open(502);
        Stack stack(screen);
        QVERIFY(!screen->commentPanel()->commentView()->isEnabled());
        QVERIFY(!screen->likeToggle()->isAvailable());
        // The bar says what is shown: a blog entry, then the entry by its title.
        QCOMPARE(screen->backButton()->title(), QStringLiteral("Blog"));
        QVERIFY(loaded(screen));
        QCOMPARE(screen->backButton()->title(), QStringLiteral("Late"));
        QVERIFY(screen->commentPanel()->commentView()->isVisible());
        QVERIFY(screen->commentPanel()->commentView()->isEnabled());
        QVERIFY(screen->likeToggle()->isAvailable());

        // An entry the site does not know is a failed load: no entry, nothing offered.
        BlogCommentViewController *unknown = open(4242);
        Stack other(unknown);
        QTRY_VERIFY_WITH_TIMEOUT(unknown->failureLabel()->isVisible(), testsupport::EventTimeoutMs);
        QVERIFY(unknown->currentBlogFeed() == nullptr);
        QCOMPARE(unknown->backButton()->title(), QStringLiteral("Blog"));
        QVERIFY(!unknown->commentPanel()->commentView()->isEnabled());
        unknown->likeButtonPressed();
        QTRY_COMPARE(m_site->requestsFor(Comments).size(), 1);
        QTest::qWait(700);
        QVERIFY(likesSent().isEmpty());
        QCOMPARE(m_site->requestsFor(Comments).size(), 1); // only the known entry's
    }

    // Presses within the pause send one request for the final state; presses that end where they
    // started send none. The count shown and the count told the list follow every press.
    void likesWaitForThePause()
    {
        BlogCommentViewController *screen = open(fixture::blogs::FirstBlogId + 1); // not liked, 7 likes
        Stack stack(screen);
        QVERIFY(loaded(screen));
        QCOMPARE(screen->likeToggle()->isLiked(), false);
        const int likes = screen->likeToggle()->count();
        QSignalSpy told(screen, &BlogCommentViewController::itemCountsChanged);
        BlogCell *cell = entryCell(screen);

        screen->likeButtonPressed();
        QCOMPARE(cell->numberLikesLabel()->text(), QString::number(likes + 1));
        QCOMPARE(cell->likeButton()->title(), QStringLiteral("Unlike"));
        screen->likeButtonPressed();
        QCOMPARE(cell->numberLikesLabel()->text(), QString::number(likes));
        QCOMPARE(cell->likeButton()->title(), QStringLiteral("Like"));
        QTest::qWait(LikeToggle::DebounceMs + 300);
        QVERIFY(likesSent().isEmpty());

        told.clear();
        cell->likeButton()->click();
        cell->likeButton()->click();
        cell->likeButton()->click();
        QCOMPARE(told.size(), 3);
        QCOMPARE(toldLike(told), std::make_pair(true, likes + 1));
        QTRY_COMPARE(likesSent(), QStringList{"like:501:blog"});
        QTRY_COMPARE(likesSent().size(), 1);
        QTRY_COMPARE(screen->currentBlogFeed()->bNumberLikes, likes + 1);
        QTest::qWait(300);
        QCOMPARE(likesSent().size(), 1);
        QCOMPARE(screen->currentBlogFeed()->bNumberLikes, likes + 1);
    }

    void refusedLikeIsRolledBack()
    {
        BlogCommentViewController *screen = open(fixture::blogs::ClosedBlogId);
        Stack stack(screen);
        QVERIFY(loaded(screen));
        const int likes = screen->likeToggle()->count();
        QSignalSpy told(screen, &BlogCommentViewController::itemCountsChanged);
        screen->likeButtonPressed();
        QCOMPARE(entryCell(screen)->numberLikesLabel()->text(), QString::number(likes + 1));
        QTRY_COMPARE_WITH_TIMEOUT(entryCell(screen)->numberLikesLabel()->text(), QString::number(likes),
                                  testsupport::EventTimeoutMs);
        QCOMPARE(entryCell(screen)->likeButton()->title(), QStringLiteral("Like"));
        QCOMPARE(toldLike(told), std::make_pair(false, likes));
        // The member is told, with the shared notice: the entry has no alert for it.
        QVERIFY(Notice::current(screen));
        QCOMPARE(Notice::current(screen)->text(), Api::FailureNotice);

        // A comment the site refuses is not echoed and leaves the count.
        QSignalSpy counts(screen, &BlogCommentViewController::itemCountsChanged);
        send(screen, QStringLiteral("Hello"));
        QTRY_VERIFY(!screen->commentThread()->isSending());
        QTRY_COMPARE(screen->commentPanel()->commentTextField()->text(), QStringLiteral("Hello"));
        QTest::qWait(100);
        QCOMPARE(counts.size(), 0);
        QVERIFY(!texts(*screen->commentThread()).contains(QStringLiteral("Hello")));
        QCOMPARE(screen->commentPanel()->commentTextField()->text(), QStringLiteral("Hello"));
    }

    void cellFrames_data()
    {
        QTest::addColumn<QString>("superviewName");
        QTest::addColumn<int>("cellWidth");
        QTest::addColumn<QRect>("card");
        QTest::newRow("entry screen, narrow") << BlogCell::FeedViewName << 280 << QRect(0, 0, 300, 200);
        QTest::newRow("entry screen, wide") << BlogCell::FeedViewName << 400 << QRect(0, 0, 300, 200);
        QTest::newRow("list") << QString() << 320 << QRect(10, 0, 300, 200);
        QTest::newRow("list, wide") << QString() << 400 << QRect(10, 0, 380, 200);
    }
    void cellFrames()
    {
        QFETCH(QString, superviewName);
        QFETCH(int, cellWidth);
        QFETCH(QRect, card);
        BlogCell cell;
        cell.setSuperviewName(superviewName);
        cell.resize(cellWidth, 200);
        cell.show();
        QTRY_COMPARE(cell.card()->geometry(), card);
    }

    // A list row keeps three lines of a long text and clips the rest; the entry shows it all.
    void listRowsClipToThreeLines()
    {
        auto blog = EntityStore::shared().create<BlogFeed>();
        blog->bID = 9;
        blog->bTitle = QStringLiteral("A title");
        blog->bContent = QString(QStringLiteral("Many words in a long text. ")).repeated(40);
        const BlogRow listRow = BlogRow::of(blog, false);
        const BlogRow entryRow = BlogRow::of(blog, true);
        QCOMPARE(listRow.contentHeight, qCeil(3 * BlogCell::lineHeight()) + 3);
        QVERIFY(entryRow.contentHeight > 3 * listRow.contentHeight);
        QVERIFY(entryRow.height > listRow.height);

        BlogCell cell;
        cell.resize(320, int(listRow.height));
        cell.showRow(listRow);
        cell.show();
        QTRY_COMPARE(cell.contentLabel()->height(), int(listRow.contentHeight));
        QVERIFY(cell.contentLabel()->wordWrap());
        QVERIFY(cell.likeCommentView()->isHidden());
        // The counts sit at the bottom of the row, under the clipped text.
        QCOMPARE(cell.bottomView()->geometry().bottom() + 1, int(listRow.height));
        QVERIFY(cell.contentLabel()->geometry().bottom() < cell.bottomView()->y());

        // The cut is shown: the list row's text fills its three lines and ends in an ellipsis; a
        // short text and the entry stay whole.
        QVERIFY2(cell.contentLabel()->text().endsWith(QChar(0x2026)), qPrintable(cell.contentLabel()->text()));
        QVERIFY(cell.contentLabel()->text().size() > 60);
        const QFontMetrics metrics(cell.contentLabel()->font());
        QVERIFY(metrics
                    .boundingRect(QRect(0, 0, cell.contentLabel()->width(), 40000), Qt::TextWordWrap,
                                  cell.contentLabel()->text())
                    .height() <= cell.contentLabel()->height());
        QVERIFY(!entryRow.content.endsWith(QChar(0x2026)));
        blog->bContent = QStringLiteral("Short.");
        QCOMPARE(BlogRow::of(blog, false).content, QStringLiteral("Short."));
    }
};

QUORVIA_TEST_MAIN(TestBlogEntry)
#include "tst_blogentry.moc"
