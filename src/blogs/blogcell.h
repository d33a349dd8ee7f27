#pragma once

#include "core/entities.h"
#include "platform/ui/measuredrow.h"
#include "platform/ui/tableview.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <memory>

class Button;
class ImageView;
class QLabel;

// A blog entry with what its cell shows, decoded and measured once per row, so scrolling and
// laying out only hand texts and numbers over.
struct BlogRow : MeasuredRow<BlogRow>
{
    std::shared_ptr<BlogFeed> blog;
    qint32 id = 0;
    QString title; // entity-decoded
    QString date;
    QString content; // entity-decoded
    QSizeF titleSize; // the title label's size
    qreal contentHeight = 0; // the content label's height: three lines in lists, all of it on the entry
    qreal height = 0; // the row's height
    bool whole = false; // the entry screen's row: all of the text and the like-and-comment bar

    // `whole`: as the entry screen shows it; otherwise as a list row.
    static BlogRow of(const std::shared_ptr<BlogFeed> &blog, bool whole);
    // List rows, worked out as the table measures them.
    static QList<std::shared_ptr<BlogRow>> prepare(const QList<std::shared_ptr<BlogFeed>> &blogs);
    void measure();
};

// The cell of one blog entry. In lists it shows the picture, title, date, three clipped lines of the
// text and the counts, with a 10-point margin on each side; on the entry screen ("BlogFeedView")
// it is 300 wide at x 0 and shows the whole text and the like-and-comment bar. The cell sends no
// request: its host acts on likePressed and commentPressed.
class BlogCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("BlogCellID");
    static inline const QString FeedViewName = QStringLiteral("BlogFeedView");
    static constexpr int FeedViewWidth = 300;
    static constexpr int Margin = 10;
    static constexpr int TitleWidth = 225;
    static constexpr int ContentWidth = 280;
    static constexpr int BottomHeight = 30;
    static constexpr int LikeBarHeight = 44;

    explicit BlogCell(QWidget *parent = nullptr);

    void setSuperviewName(const QString &name);
    QString superviewName() const { return m_superviewName; }
    bool isNeedToTruncateContent() const { return !m_whole; }

    // Fills the cell; the like-and-comment bar shows only for a whole row.
    void showRow(const BlogRow &row);
    void showLikes(bool liked, int count);
    void showComments(int count);

    QWidget *card() const { return m_card; }
    QWidget *titleView() const { return m_titleView; }
    ImageView *blogImageView() const { return m_blogImageView; }
    QLabel *titleLabel() const { return m_titleLabel; }
    QLabel *datelabel() const { return m_datelabel; }
    QLabel *contentLabel() const { return m_contentLabel; }
    QWidget *bottomView() const { return m_bottomView; }
    QLabel *numberLikesLabel() const { return m_numberLikesLabel; }
    QLabel *numberCommentsLabel() const { return m_numberCommentsLabel; }
    QWidget *likeCommentView() const { return m_likeCommentView; }
    Button *likeButton() const { return m_likeButton; }
    Button *commentButton() const { return m_commentButton; }

    // The content font's line height, which the three lines of a list row are made of.
    static qreal lineHeight();

signals:
    void likePressed();
    void commentPressed();

protected:
    void layoutSubviews() override;

private:
    QString m_superviewName;
    bool m_whole = false;
    QSizeF m_titleSize;
    qreal m_contentHeight = 0;
    QWidget *m_card;
    QWidget *m_titleView;
    ImageView *m_blogImageView;
    QLabel *m_titleLabel;
    QLabel *m_datelabel;
    QLabel *m_contentLabel;
    QWidget *m_bottomView;
    QLabel *m_numberLikesLabel;
    QLabel *m_numberCommentsLabel;
    QWidget *m_likeCommentView;
    Button *m_likeButton;
    Button *m_commentButton;
};
