#include "blogs/blogviewcontroller.h"

#include "blogs/blogcommentviewcontroller.h"
#include "blogs/blogmanager.h"
#include "blogs/logging.h"
#include "core/phrases.h"
#include "shell/routeopener.h"

#include <QLabel>

QString BlogListViewController::kindOfTab(int tab)
{
    static const QString kinds[] = {QStringLiteral("all"), QStringLiteral("my"), QStringLiteral("friend")};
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
        Api::call<std::optional<BlogParser::BlogPage>>(
            Api::listed(BlogManager::blogPageOperation(BlogManager::signedInUserId(), kindOfTab(request.tab),
                                                       request.category, request.page)),
            asker,
            [reply](const std::optional<BlogParser::BlogPage> &page) {
                if (!page)
                    reply.answeredWithoutList();
                else
                    reply.answered(BlogRow::prepare(page->blogs), page->total);
            },
            [reply](const Api::Error &error) {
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
    return declaration;
}

BlogListViewController::BlogListViewController(QWidget *parent)
    : ModuleList<BlogRow>(declaration(), parent)
{
}

void BlogListViewController::rowOpened(int, ViewController *screen)
{
    auto *entry = qobject_cast<BlogCommentViewController *>(screen);
    if (!entry)
        return;
    // For the entry screen's life, whatever this list shows meanwhile.
    connect(entry, &BlogCommentViewController::numberLikesUpdated, this, &BlogListViewController::updateNumberLikes);
    connect(entry, &BlogCommentViewController::numberCommentsUpdated, this,
            &BlogListViewController::updateNumberComments);
}

void BlogListViewController::updateNumberLikes(qint32 blogId, bool liked, int count)
{
    updateEntry(blogId, [liked, count](BlogFeed &blog) {
        blog.bIsLiked = liked;
        blog.bNumberLikes = count;
    });
}

void BlogListViewController::updateNumberComments(qint32 blogId, int count)
{
    updateEntry(blogId, [count](BlogFeed &blog) { blog.bNumberComments = count; });
}

void BlogListViewController::updateEntry(qint32 blogId, const std::function<void(BlogFeed &)> &change)
{
    if (blogId == 0)
        return;
    bool changed = false;
    for (const std::shared_ptr<BlogRow> &row : rows()) {
        if (row->id != blogId || !row->blog)
            continue;
        change(*row->blog);
        changed = true;
    }
    // Counts are drawn from the entry as the cells are filled: nothing was measured from them.
    if (changed)
        tableView()->reloadData();
}

BlogViewController::BlogViewController(QWidget *parent)
    : BlogListViewController(parent)
{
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
    qCDebug(lcBlogs) << "category" << category();
}
