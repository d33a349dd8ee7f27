#pragma once

#include "blogs/blogparser.h"
#include "core/apioperation.h"
#include "core/weakdelegate.h"

#include <QObject>
#include <QString>

// Results of the blog requests; every method is optional.
class BlogManagerDelegate
{
public:
    virtual ~BlogManagerDelegate() = default;
    virtual void getBlogCategorySuccessfullyWithCategories(const CategoryList & /*categories*/) { }
    virtual void getBlogCategoryError(const QString & /*error*/) { }
    virtual void getBlogFeedsSuccessfullyWithBlogFeeds(const BlogFeedList & /*blogFeeds*/, qint32 /*totalBlogs*/) { }
    virtual void getBlogFeedsError(const QString & /*error*/) { }
    virtual void getBlogCommentsSuccessfullyWithBlogComments(const BlogCommentList & /*comments*/) { }
    virtual void getBlogCommentsError(const QString & /*error*/) { }
    virtual void getBlogDetailResult(const std::shared_ptr<BlogFeed> & /*blogFeed*/) { }
    virtual void getBlogDetailError(const QString & /*error*/) { }
};

// The blogs' data manager (the module is read-only): the categories, pages of entries by list kind
// and category, one entry by id and pages of an entry's comments. Each request answers the
// delegate set when it was sent, and only while that object still exists. Likes and comments of
// entries go through the feed's manager with type "blog".
class BlogManager : public QObject
{
public:
    static inline const QString ItemType = QStringLiteral("blog");

    static BlogManager &defaultManager();
    explicit BlogManager(QObject *parent = nullptr);

    void setBlogManagerDelegate(BlogManagerDelegate *delegate) { m_blogManagerDelegate = delegate; }
    BlogManagerDelegate *blogManagerDelegate() const { return m_blogManagerDelegate.get(); }

    void getBlogCategoriesWithUserId(qint32 userId);
    // `list` is sent as it is: "all", "my" or "friend"; category 0 means every category.
    void getBlogFeedsWithUserId(qint32 userId, const QString &list, qint32 category, qint32 page);
    void getBlogDetailByID(qint32 blogId, qint32 userId);
    void getBlogCommentsWithBlogId(qint32 blogId, qint32 page);

    // The operations behind them, for callers that take the answer themselves (Api::call).
    static Api::Operation<CategoryList> categoriesOperation(qint32 userId);
    static Api::Operation<BlogParser::BlogPage> blogPageOperation(qint32 userId, const QString &list, qint32 category,
                                                                  qint32 page);
    static Api::Operation<std::shared_ptr<BlogFeed>> blogOperation(qint32 blogId, qint32 userId);
    static Api::Operation<BlogCommentList> commentsOperation(qint32 blogId, qint32 page);

    // The signed-in member's id as the requests send it (0 when unknown).
    static qint32 signedInUserId();

private:
    WeakDelegate<BlogManagerDelegate> m_blogManagerDelegate;
};
