// The blog lists and the category panel against the fixture site: what each tab asks for,
// "  No Blogs Found" on an empty first page and gone after a page with entries, a refresh that
// replaces the rows, the My tab paging by its own rows, the panel's names as sent and a category's
// list asking with its id, and the counts an opened entry changes reaching its row.

#include "../feed/screentesting.h"
#include "blogs/blogcommentviewcontroller.h"
#include "blogs/blogsscreens.h"
#include "blogs/blogviewcontroller.h"
#include "blogs/categoryviewcontroller.h"
#include "feed/commentpanel.h"
#include "feed/liketoggle.h"
#include "fixture-site/area_blogs.h"
#include "platform/settings.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>

namespace {

// Every list request goes to this one method. The tab, the category and the page travel as its
// parameters, which asked() reads back.
const QString Blogs = QStringLiteral("accountapi.getBlogs");

// `count` entry records with ids from `first`, and the total the site tells.
fixture::Response page(int first, int count, int total)
{
    // Each entry has the same like and comment totals and a consecutive id, so page(11, 10, 30)
    // gives ids 11 to 20 out of a total of 30.
    QJsonArray output;
    for (int i = 0; i < count; ++i)
        output.append(QJsonObject{{"blog_id", first + i},
                                  {"title", QStringLiteral("Entry %1").arg(first + i)},
                                  {"total_like", 2},
                                  {"total_comment", 1}});
    return fixture::Response::json(QJsonObject{{"output", output}, {"api", QJsonObject{{"total", total}}}});
}

// The shell's panels: the blog list in a bar-less stack in the centre, the category panel on the
// right.
struct Shell
{
    // Only the container is held by a unique_ptr. The list, the stack and the panel are raw
    // pointers created without a parent and then handed to the container.
    std::unique_ptr<SidePanelController> container = std::make_unique<SidePanelController>();
    BlogViewController *list = new BlogViewController;
    NavigationController *navigation = new NavigationController(list);
    CategoryViewController *panel = new CategoryViewController;

    Shell()
    {
        // The list sits in the stack with the bar hidden. The container is sized to the default
        // view size and shown before any test reads its rows.
        navigation->setNavigationBarHidden(true);
        container->resize(ViewController::DefaultSize);
        container->setCenterPanel(navigation);
        container->setRightPanel(panel);
        container->show();
    }
    // Ends both transitions at once, so the test can check the visible panel and the pushed screen
    // without waiting.
    void choose(int row)
    {
        panel->didSelectRow(panel->categoryTableView(), IndexPath{0, row});
        container->finishTransition();
        navigation->finishTransition();
    }
    // Returns null when the top screen after the tap is not a blog entry screen, because
    // qobject_cast fails then.
    BlogCommentViewController *open(int section)
    {
        list->didSelectRow(list->tableView(), IndexPath{section, 0});
        navigation->finishTransition();
        return qobject_cast<BlogCommentViewController *>(navigation->topViewController());
    }
};

int rows(const ModuleListViewController *list)
{
    // Counts sections, not rows: the list puts each entry in a section of its own, so this is the
    // number of entries shown.
    return list->tableView()->numberOfSections();
}

bool footerShows(const ModuleListViewController *list)
{
    // True only when the empty label is both visible and showing the no-blogs text.
    return list->emptyLabel()->isVisible() && list->emptyLabel()->text() == BlogListViewController::NoBlogText;
}

}

class TestBlogLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

    // Each request becomes list/category/page, for example all/0/1 for the first page of the All
    // tab with no category. The tests compare whole sequences of these strings.
    QStringList asked() const
    {
        QStringList result;
        for (const fixture::Request &request : m_site->requestsFor(Blogs))
            result << QStringLiteral("%1/%2/%3")
                          .arg(request.param("list"), request.param("category"), request.param("page"));
        return result;
    }

private slots:
    void initTestCase()
    {
        m_site = screentesting::start(QStringLiteral("blog-lists-token"));
        Settings::standard().setInteger(QStringLiteral("userID"), 1);
        // Copies the current phrase table and overrides the blog phrases, so titles and tab names
        // are known strings. The friends' name carries an HTML entity that the tab button must
        // show as an apostrophe.
        QVariantMap phrases;
        for (auto it = Phrases::phraseDict()->cbegin(); it != Phrases::phraseDict()->cend(); ++it)
            phrases.insert(it.key(), it.value());
        phrases.insert(QStringLiteral("blog.blog"), QStringLiteral("Blogs"));
        phrases.insert(QStringLiteral("blog.all_blogs"), QStringLiteral("All Blogs"));
        phrases.insert(QStringLiteral("blog.my_blogs"), QStringLiteral("My Blogs"));
        phrases.insert(QStringLiteral("blog.friends_blogs"), QStringLiteral("Friends&#039; Blogs"));
        phrases.insert(QStringLiteral("blog.categories"), QStringLiteral("Categories"));
        Phrases::setPhraseDict(phrases);
        BlogsScreens::registerScreens();
    }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    void tabsAskByKind()
    {
        Shell shell;
        BlogViewController *list = shell.list;
        // The first page is asked for by building the Shell alone. The default fixture answers
        // with ten entries a page.
        QTRY_COMPARE(rows(list), 10);
        QCOMPARE(asked(), QStringList{"all/0/1"});
        QCOMPARE(m_site->requestsFor(Blogs).first().param("user_id"), QStringLiteral("1"));
        QCOMPARE(list->blogLabel()->text(), QStringLiteral("Blogs"));
        QCOMPARE(list->rightButtonButton()->title(), QStringLiteral("Friends' Blogs"));
        auto *cell = qobject_cast<BlogCell *>(list->tableView()->cellForRow({1, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->titleLabel()->text(), QStringLiteral("My grandmother's apple cake"));
        QCOMPARE(cell->titleLabel()->textFormat(), Qt::PlainText);
        QVERIFY(cell->likeCommentView()->isHidden());

        list->loadMoreList();
        QTRY_COMPARE(rows(list), 20);
        list->loadMoreList();
        QTRY_COMPARE(rows(list), 24);
        // Pages give 10, then 20, then 24 rows, so the third page is short and this fourth call
        // asks for nothing. The check is repeated after a pause to catch a late request.
        list->loadMoreList();
        QTRY_COMPARE(asked(), (QStringList{"all/0/1", "all/0/2", "all/0/3"}));
        QTest::qWait(200);
        QCOMPARE(asked(), (QStringList{"all/0/1", "all/0/2", "all/0/3"}));

        // Switching to My and then to Friends starts each tab at page 1.
        list->centerBottomButton()->click();
        QTRY_COMPARE(asked().last(), QStringLiteral("my/0/1"));
        list->rightButtonButton()->click();
        QTRY_COMPARE(asked().last(), QStringLiteral("friend/0/1"));
        // The tab shown does nothing.
        list->rightButtonButton()->click();
        // The count is five: three All pages and one request for each of the other two tabs.
        // Tapping the tab already shown adds none.
        QTRY_COMPARE(asked().size(), 5);
        QTest::qWait(100);
        QCOMPARE(asked().size(), 5);
    }

    void emptyFirstPageShowsTheFooter()
    {
        // The first answer is empty with a total of 0, which must show the footer. The refresh
        // gets the three-entry page, which must hide it.
        m_site->scriptNext(Blogs, page(1, 0, 0));
        m_site->scriptNext(Blogs, page(1, 3, 3));
        Shell shell;
        QTRY_VERIFY(footerShows(shell.list));
        QCOMPARE(rows(shell.list), 0);
        shell.list->reloadList();
        QTRY_COMPARE(rows(shell.list), 3);
        QVERIFY(!footerShows(shell.list));
    }

    void refreshReplacesTheRows()
    {
        // Three pages fill 30 rows, and the fourth page, starting at id 100, answers the refresh.
        // A first row with id 100 then shows the old rows were replaced, not kept.
        m_site->scriptNext(Blogs, page(1, 10, 30));
        m_site->scriptNext(Blogs, page(11, 10, 30));
        m_site->scriptNext(Blogs, page(21, 10, 30));
        m_site->scriptNext(Blogs, page(100, 10, 10));
        Shell shell;
        QTRY_COMPARE(rows(shell.list), 10);
        shell.list->loadMoreList();
        QTRY_COMPARE(rows(shell.list), 20);
        shell.list->loadMoreList();
        QTRY_COMPARE(rows(shell.list), 30);
        shell.list->reloadList();
        QTRY_COMPARE(rows(shell.list), 10);
        QCOMPARE(shell.list->rowAt(0)->id, 100);
        QCOMPARE(asked().last(), QStringLiteral("all/0/1"));
    }

    // The My tab pages by its own rows, whatever the All tab holds.
    void myTabPagesByItsOwnRows()
    {
        // Two All pages come first, then the My tab's pages starting at ids 200 and 210. My's
        // second load must ask for page 2, not the page that All's 20 rows would give.
        m_site->scriptNext(Blogs, page(1, 10, 40));
        m_site->scriptNext(Blogs, page(1, 10, 40));
        m_site->scriptNext(Blogs, page(200, 10, 25));
        m_site->scriptNext(Blogs, page(210, 10, 25));
        Shell shell;
        QTRY_COMPARE(rows(shell.list), 10);
        shell.list->loadMoreList();
        QTRY_COMPARE(rows(shell.list), 20);
        shell.list->centerBottomButton()->click();
        QTRY_COMPARE(rows(shell.list), 10);
        shell.list->loadMoreList();
        QTRY_COMPARE(asked().last(), QStringLiteral("my/0/2"));
        QTRY_COMPARE(rows(shell.list), 20);
    }

    void panelChoiceOpensTheCategory()
    {
        Shell shell;
        QTRY_COMPARE(rows(shell.list), 10);
        // Opening the menu shows the right panel. The fixture has seven categories, and the second
        // keeps its ampersand as sent.
        shell.list->showCategoryMenu();
        shell.container->finishTransition();
        QCOMPARE(shell.container->visiblePanel(), SidePanelController::Visible::Right);
        QTRY_COMPARE(shell.panel->arrayCategory().size(), 7);
        const fixture::Request categoriesAsked =
            m_site->requestsFor(QStringLiteral("accountapi.getBlogCategories")).first();
        QCOMPARE(categoriesAsked.param("user_id"), QStringLiteral("1"));
        QCOMPARE(categoriesAsked.param("login"), QStringLiteral("1"));
        QCOMPARE(shell.panel->arrayCategory().at(1)->cName, QStringLiteral("Food & Drink"));

        // Row 6 is the category with id 7, named Garden. Choosing it shows the centre panel and
        // pushes that category's list, which hides its sidebar button and asks for all/7/1.
        shell.choose(6);
        QCOMPARE(shell.container->visiblePanel(), SidePanelController::Visible::Center);
        auto *category = qobject_cast<BlogCategoryItemViewController *>(shell.navigation->topViewController());
        QVERIFY(category);
        QCOMPARE(category->categoryID(), 7);
        QCOMPARE(category->blogLabel()->text(), QStringLiteral("Garden"));
        QVERIFY(category->sidebarButton()->isHidden());
        QTRY_COMPARE(asked().last(), QStringLiteral("all/7/1"));
        QTRY_VERIFY(rows(category) > 0);
        // The tabs keep the category, so My asks for my/7/1.
        category->centerBottomButton()->click();
        QTRY_COMPARE(asked().last(), QStringLiteral("my/7/1"));

        // Back, into an entry and out again: a choice still lands.
        category->backButtonPressed();
        // Steps back, opens and pops an entry, then reopens the panel and picks row 1, to show
        // that a later choice still pushes a category list.
        shell.navigation->finishTransition();
        QVERIFY(shell.open(0));
        shell.navigation->popViewController(false);
        shell.container->showRightPanel(false);
        shell.choose(1);
        category = qobject_cast<BlogCategoryItemViewController *>(shell.navigation->topViewController());
        QVERIFY(category);
        QCOMPARE(category->blogLabel()->text(), QStringLiteral("Food & Drink"));
    }

    // Categories that failed say so on a row of their own, never a blank panel.
    void failedCategoriesSayTheyFailed()
    {
        // The category request gets a 500. Once the spinner stops, the panel must report the
        // failure on the single visible row of its table.
        m_site->scriptNext(QStringLiteral("accountapi.getBlogCategories"), fixture::Response::text("down", 500));
        Shell shell;
        shell.list->showCategoryMenu();
        shell.container->finishTransition();
        QTRY_VERIFY(!shell.panel->activityIndicator()->isAnimating());
        QVERIFY(shell.panel->hasFailed());
        QVERIFY(shell.panel->categoryTableView()->isVisibleTo(shell.panel));
        QCOMPARE(shell.panel->categoryTableView()->numberOfRows(0), 1);
    }

    // No categories: no bare title either, the table stays hidden.
    void noCategoriesLeaveThePanelEmpty()
    {
        // An empty category array. The single request is awaited first; after it, the table must
        // stay hidden.
        m_site->scriptNext(QStringLiteral("accountapi.getBlogCategories"), fixture::Response::output(QJsonArray()));
        Shell shell;
        shell.list->showCategoryMenu();
        shell.container->finishTransition();
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("accountapi.getBlogCategories")).size(), 1);
        QTRY_VERIFY(!shell.panel->activityIndicator()->isAnimating());
        QVERIFY(shell.panel->categoryTableView()->isHidden());
    }

    // Likes and comments made on an entry opened from the list reach its row, also a like the site
    // refused and put back.
    void countsReachTheList()
    {
        Shell shell;
        BlogViewController *list = shell.list;
        QTRY_COMPARE(rows(list), 10);
        // The counts are read from the shared row, defaulting to 0 or false, so the expected
        // values hold for any fixture entry.
        const int section = 1;
        const std::shared_ptr<BlogRow> row = list->rowAt(section);
        const int likes = row->blog->bNumberLikes.value_or(0);
        const int comments = row->blog->bNumberComments.value_or(0);
        const bool liked = row->blog->bIsLiked.value_or(false);

        BlogCommentViewController *entry = shell.open(section);
        QVERIFY(entry);
        QCOMPARE(entry->blogID(), row->id);
        QTRY_VERIFY(entry->currentBlogFeed());
        entry->likeButtonPressed();
        // A like flips the state, so the count moves by one either way: 2 likes not liked gives 3,
        // while 2 likes already liked gives 1. The shared row changes at once.
        const int afterLike = likes + (liked ? -1 : 1);
        QCOMPARE(row->blog->bNumberLikes, afterLike);

        entry->commentPanel()->commentTextField()->setText(QStringLiteral("Lovely read"));
        entry->commentPanel()->sendButtonPressed();
        // The comment count reaches the row only after the send completes, so the test waits for
        // it.
        QTRY_COMPARE(row->blog->bNumberComments, comments + 1);

        // After the pop without animation, the list's cell for the same section must already show
        // both new counts.
        shell.navigation->popViewController(false);
        auto *cell = qobject_cast<BlogCell *>(list->tableView()->cellForRow({section, 0}));
        QVERIFY(cell);
        QCOMPARE(cell->numberLikesLabel()->text(), QString::number(afterLike));
        QCOMPARE(cell->numberCommentsLabel()->text(), QString::number(comments + 1));
        // The like is sent when its pause is over, although the entry screen is gone.
        QTRY_COMPARE(
            m_site->requestsFor(liked ? QStringLiteral("accountapi.unlike") : QStringLiteral("accountapi.like")).size(),
            1);
    }

    void refusedLikeIsPutBackInTheList()
    {
        // A list of one entry, the fixture's closed blog, whose like the site refuses.
        m_site->scriptNext(Blogs, page(fixture::blogs::ClosedBlogId, 1, 1));
        Shell shell;
        QTRY_COMPARE(rows(shell.list), 1);
        const std::shared_ptr<BlogRow> row = shell.list->rowAt(0);
        BlogCommentViewController *entry = shell.open(0);
        QVERIFY(entry);
        QTRY_VERIFY(entry->currentBlogFeed());
        const int before = entry->likeToggle()->count();
        entry->likeButtonPressed();
        // The optimistic count reaches the list's row first, then returns to its old value and to
        // not liked after the refusal.
        QCOMPARE(row->blog->bNumberLikes, before + 1);
        QTRY_COMPARE_WITH_TIMEOUT(row->blog->bNumberLikes, before, testsupport::EventTimeoutMs);
        QCOMPARE(row->blog->bIsLiked, false);
    }
};

QUORVIA_TEST_MAIN(TestBlogLists)
#include "tst_bloglists.moc"
