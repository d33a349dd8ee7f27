#pragma once

#include "forums/forummodels.h"
#include "platform/ui/tableview.h"

#include <QString>

#include <functional>
#include <memory>

class Button;
class ForumBaseViewController;
class ImageView;
class TextLabel;

// One post as a list shows it: the post and its texts decoded and measured once, so scrolling
// never decodes or measures. `likeBusy` holds while a like or unlike of the post is under way.
struct PostRow
{
    PostObject post;
    QString name;
    QString phrase;
    QString text;
    QString image;
    QString totalPosts; // "17 posts"
    qreal textHeight = 0;
    bool likeBusy = false;

    static std::shared_ptr<PostRow> prepare(const PostObject &post);
    static QList<std::shared_ptr<PostRow>> prepare(const PostList &posts);
    // Text height + 66 + one line + the 37-point footer.
    qreal rowHeight() const;
    // Like and share name the post by its id: a post without one offers neither, nor a report.
    bool isActionable() const { return post.pPostID != 0; }

    // Sends the like or unlike of the row's post through the LikeController, one at a time: the
    // row is busy until the answer, and the post's row then shown (`find`, by the post's id: a
    // refresh may have replaced it) takes the site's count when the site took it; a failure is
    // told over `screen`, which hears the answer while it exists. `shown` redraws a row.
    using RowOfPost = std::function<std::shared_ptr<PostRow>(qint32 postId)>;
    using RowShown = std::function<void(const std::shared_ptr<PostRow> &row)>;
    static void sendLike(const std::shared_ptr<PostRow> &row, bool like, QWidget *screen, RowOfPost find,
                         RowShown shown);
};

// The cell's reports to the screen that shows it; every method is optional.
class PostActionDelegate
{
public:
    virtual ~PostActionDelegate() = default;
    virtual void likeButtonPressedAtFeed(const std::shared_ptr<PostRow> & /*row*/) { }
    virtual void unLikeButtonPressedAtFeed(const std::shared_ptr<PostRow> & /*row*/) { }
    virtual void commentButtonPressedAtFeed(const std::shared_ptr<PostRow> & /*row*/) { }
    virtual void shareButtonPressWithFeed(const std::shared_ptr<PostRow> & /*row*/) { }
    virtual void reportButtonPressedAtFeed(const std::shared_ptr<PostRow> & /*row*/) { }
};

// A post: the author's picture, name and post count, the time, the text, and a footer with the
// likes and the like, quote, share and option buttons.
class PostCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("PostCell");
    static constexpr int TextWidth = 292;
    static constexpr int FooterHeight = 37;

    PostCell();

    void setPostActionDelegate(PostActionDelegate *delegate) { m_postActionDelegate = delegate; }
    void setPost(const std::shared_ptr<PostRow> &row);
    std::shared_ptr<PostRow> currentPost() const { return m_currentPost; }

    ImageView *userImageView() const { return m_userImageView; }
    TextLabel *labelNameUser() const { return m_labelNameUser; }
    TextLabel *labelTotalPost() const { return m_labelTotalPost; }
    TextLabel *labelPhrase() const { return m_labelPhrase; }
    TextLabel *labelText() const { return m_labelText; }
    TextLabel *labelTotalLike() const { return m_labelTotalLike; }
    Button *btLike() const { return m_btLike; }
    Button *btComment() const { return m_btComment; }
    Button *btShare() const { return m_btShare; }
    Button *btOption() const { return m_btOption; }
    QWidget *viewFooter() const { return m_viewFooter; }

    void likeButtonPressed();
    void commentButtonPressed();
    void shareButtonPressed();
    void reportButtonPressed();

protected:
    void layoutSubviews() override;

private:
    PostActionDelegate *m_postActionDelegate = nullptr;
    std::shared_ptr<PostRow> m_currentPost;
    QWidget *m_viewMain;
    ImageView *m_userImageView;
    TextLabel *m_labelNameUser;
    TextLabel *m_labelTotalPost;
    TextLabel *m_labelPhrase;
    TextLabel *m_labelText;
    QWidget *m_viewFooter;
    TextLabel *m_labelTotalLike;
    Button *m_btLike;
    Button *m_btComment;
    Button *m_btShare;
    Button *m_btOption;
};

// The list of posts the thread and single-post screens show, under the bar and filling the rest.
namespace PostTable {
TableView *make(ForumBaseViewController *screen, TableViewDataSource *dataSource, TableViewDelegate *delegate);
void place(ForumBaseViewController *screen, TableView *table);
}
