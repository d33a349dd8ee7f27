/*
 * Builds the declaration that the ModuleList base runs for blog lists: tab titles, a fetch per
 * tab, category and page, cells, routes to entries, and count updates. The two screens share it
 * and differ only in chrome: the home screen adds the category button and opens a chosen category,
 * and the category screen shows a back button and the category's name.
 */
#include "blogs/blogviewcontroller.h"

#include "blogs/blogmanager.h"
#include "blogs/logging.h"
#include "core/phrases.h"
#include "shell/routeopener.h"

#include <QLabel>

QString BlogListViewController::kindOfTab(int tab)
{
    static const QString kinds[] = {QStringLiteral("all"), QStringLiteral("my"), QStringLiteral("friend")};
    // The tab is clamped, so 5 reads "friend" and -1 reads "all", and no tab can index past the
    // array.
    return kinds[qBound(0, tab, 2)];
}

BlogListViewController::Declaration BlogListViewController::declaration()
{
    Declaration declaration;
    declaration.chrome.tabTitles = {Phrases::decodedPhrase(QStringLiteral("blog.all_blogs")),
                                    Phrases::decodedPhrase(QStringLiteral("blog.my_blogs")),
                                    Phrases::decodedPhrase(QStringLiteral("blog.friends_blogs"))};
    declaration.chrome.emptyText = NoBlogText;
    declaration.chrome.sectionHeaderHeight = 15;
    declaration.chrome.firstSectionHeaderHeight = 0;
    declaration.fetch = [](const Request &request, QObject *asker, const Reply &reply) {
        answerWith(
            Api::listed(BlogManager::blogPageOperation(BlogManager::signedInUserId(), kindOfTab(request.tab),
                                                       request.category, request.page)),
            asker, reply,
            [](const std::optional<BlogParser::BlogPage> &page) {
                // An absent page becomes an empty RowsPage rather than a failure.
                return page ? RowsPage{BlogRow::prepare(page->blogs), page->total} : RowsPage{};
            },
            [reply](const Api::Error &error) {
                // The site's description is both logged and handed to the list as its failure
                // text.
                qCInfo(lcBlogs).noquote() << "blogs failed:" << error.description;
                reply.failed(error.description);
            });
    };
    declaration.cellIdentifier = BlogCell::ReuseIdentifier;
    declaration.makeCell = [] { return new BlogCell; };
    declaration.fillCell = [](TableViewCell *cell, const BlogRow &row) { static_cast<BlogCell *>(cell)->showRow(row); };
    declaration.rowHeight = [](const BlogRow &row) { return row.height; };
    declaration.route = [](const BlogRow &row) -> std::optional<Route> {
        // An entry the site gave no id cannot be opened: it would show another one.
        if (row.id == 0)
            return std::nullopt;
        return Routes::item(BlogManager::ItemType, row.id, QString());
    };
    declaration.itemId = [](const BlogRow &row) { return row.id; };
    declaration.takeCounts = [](BlogRow &row, const ItemCounts &counts) {
        // A row without a blog entity is left unchanged, so counts only ever land on parsed
        // entries.
        if (row.blog)
            counts.applyTo(row.blog->bIsLiked, row.blog->bNumberLikes, row.blog->bNumberComments);
    };
    return declaration;
}

BlogListViewController::BlogListViewController(QWidget *parent)
    : ModuleList<BlogRow>(declaration(), parent)
{
}

BlogViewController::BlogViewController(QWidget *parent)
    : BlogListViewController(parent)
{
    // Only this screen gets the category button; the category screen gets a back button instead.
    setShowsCategoryButton(true);
}

QString BlogViewController::titleLineText() const
{
    return Phrases::decodedPhrase(QStringLiteral("blog.blog"));
}

void BlogViewController::pushToCategoryBlog(const std::shared_ptr<Category> &category)
{
    if (!category)
        return;
    // A category without an id or name opens category 0, which means every category, under an
    // empty title.
    RouteOpener::open(this, Routes::blogCategory(category->cID.value_or(0), category->cName.value_or(QString())));
}

BlogCategoryItemViewController::BlogCategoryItemViewController(QWidget *parent)
    : BlogListViewController(parent)
{
    setShowsBackButton(true);
}

void BlogCategoryItemViewController::viewDidLoad()
{
    BlogListViewController::viewDidLoad();
    // Called after the base has loaded, so the logged category is the one the route set.
    qCDebug(lcBlogs) << "category" << category();
}
