#pragma once

#include "core/apioperation.h"
#include "core/weakdelegate.h"
#include "forums/forumparser.h"

#include <QObject>
#include <QString>

#include <optional>

// Results of the forum requests; every method is optional. Likes name the post they were sent
// for, so an answer finds its row by id whatever the list did meanwhile.
class ForumManagerDelegate
{
public:
    virtual ~ForumManagerDelegate() = default;
    virtual void getForumCategorySuccessfullyWithCategories(const ForumList & /*forums*/) { }
    virtual void getForumError(const QString & /*error*/) { }
    virtual void getSubForumSuccessfullyWithCategories(const ForumList & /*forums*/) { }
    virtual void getSubForumError(const QString & /*error*/) { }
    virtual void getThreadForumSuccessfullyWithThreads(const ThreadList & /*threads*/, qint32 /*total*/) { }
    virtual void getThreadForumError(const QString & /*error*/) { }
    virtual void getThreadDetailSuccessfullyWithBlogComments(const PostList & /*posts*/, qint32 /*total*/) { }
    virtual void getThreadDetailError(const QString & /*error*/) { }
    virtual void likePostThreadSuccessfully(qint32 /*postId*/) { }
    virtual void likePostThreadError(qint32 /*postId*/, const QString & /*error*/) { }
    virtual void unlikePostFeedSucessfully(qint32 /*postId*/) { }
    virtual void unlikePostFeedError(qint32 /*postId*/, const QString & /*error*/) { }
    // No post: the site refused the thread.
    virtual void addNewThreadSuccessfullyWithPostObj(const std::optional<PostObject> & /*post*/) { }
    virtual void addNewThreadError(const QString & /*error*/) { }
    // No post: the site refused the reply.
    virtual void postCommentSuccessfullyWithPostObj(const std::optional<PostObject> & /*post*/) { }
    virtual void postCommentError(const QString & /*error*/) { }
    virtual void getMyThreadSuccessfully(const ThreadList & /*threads*/, qint32 /*total*/) { }
    virtual void getMyThreadError(const QString & /*error*/) { }
    virtual void getSinglePostResult(const PostObject & /*post*/) { }
    virtual void getSinglePostError(const QString & /*error*/) { }
};

// The forums' data manager: forums and sub-forums, thread lists, a thread's posts, one post,
// likes of posts, new threads and replies. Each request answers the delegate set when it was
// sent, and only while that object still exists.
class ForumManager : public QObject
{
public:
    static inline const QString PostType = PostObject::DefaultType;

    static ForumManager &defaultManager();
    explicit ForumManager(QObject *parent = nullptr);

    void setForumManagerDelegate(ForumManagerDelegate *delegate) { m_forumManagerDelegate = delegate; }
    ForumManagerDelegate *forumManagerDelegate() const { return m_forumManagerDelegate.get(); }

    void getForumCategories();
    void getSubForumWithForumID(qint32 forumId);
    void getThreadForumWithForumID(qint32 forumId, qint32 page);
    // "my" asks for the member's threads, "new" for new posts, anything else for neither.
    void getThreadsWithType(const QString &type, qint32 page);
    void getThreadsByID(qint32 threadId, qint32 page);
    void getTheadsByPostID(qint32 postId);
    void likePostThreadWithPostId(qint32 postId);
    void unlikePostThreadWithPostId(qint32 postId);
    void addNewThreadInForumWithID(qint32 forumId, const QString &title, const QString &message, bool subscribe);
    void postCommentInThreadWithThreadID(qint32 threadId, const QString &message, bool subscribe);

    // The operations behind them, for callers that take the answer themselves (Api::call).
    static Api::Operation<ForumList> forumsOperation();
    static Api::Operation<ForumList> subForumsOperation(qint32 forumId);
    static Api::Operation<ForumParser::ThreadPage> forumThreadsOperation(qint32 forumId, qint32 page);
    static Api::Operation<ForumParser::ThreadPage> threadsOperation(const QString &type, qint32 page);
    static Api::Operation<ForumParser::PostPage> postsOperation(qint32 threadId, qint32 page);
    static Api::Operation<std::optional<PostObject>> postOperation(qint32 postId);
    // The like (or unlike); a refusal fails it.
    static Api::Operation<Api::Done> likeOperation(qint32 postId, bool like);
    static Api::Operation<std::optional<PostObject>> addThreadOperation(qint32 forumId, const QString &title,
                                                                        const QString &message, bool subscribe);
    static Api::Operation<std::optional<PostObject>> addPostOperation(qint32 threadId, const QString &message,
                                                                      bool subscribe);

private:
    void sendLike(qint32 postId, bool like);

    WeakDelegate<ForumManagerDelegate> m_forumManagerDelegate;
};
