/*
 * Builds and lays out the cell of one blog entry from a BlogRow whose texts and sizes were
 * measured ahead. BlogRow::of and measure decode the title and content, cut list rows to three
 * lines, and work out the title's size, the content's height and the row's height. showRow copies
 * those into the labels and fields, and layoutSubviews places every part from them, so measured
 * and shown geometry come from the same constants and font. Whole rows, for the entry screen, also
 * show the like-and-comment bar.
 */
#include "blogs/blogcell.h"

#include "core/phrases.h"
#include "feed/feedimages.h"
#include "platform/html.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "platform/ui/textmeasure.h"
#include "shell/shellstyle.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QtMath>

namespace {

// Pixel sizes shared by measuring and layout: the picture's side, the title's left edge and top,
// and the date line's height.
constexpr int ImageSize = 40;
constexpr int TitleX = 60;
constexpr int TitleTop = 10;
constexpr int DateHeight = 15;

QFont textFont()
{
    return TextMeasure::systemFont(13);
}

// The block of picture, title and date: as tall as the title needs, never less than the picture.
qreal titleViewHeight(const QSizeF &titleSize)
{
    // Example: a title 39 high gives 10 + 39 + 5 + 15 + 10 = 79 against 40 + 20 = 60, so 79; a
    // title 16 high gives 56, and the picture's 60 wins.
    return qMax<qreal>(TitleTop + titleSize.height() + 5 + DateHeight + 10, ImageSize + 2 * TitleTop);
}

QSizeF measuredTitle(const QString &title)
{
    // The title wraps at TitleWidth with room for practically any height; both sides are rounded
    // up and given 5 more, so 200.3 by 33.2 becomes 206 by 39.
    const QSizeF size = TextMeasure::size(title, textFont(), QSizeF(BlogCell::TitleWidth, 40000));
    return QSizeF(qCeil(size.width()) + 5, qCeil(size.height()) + 5);
}

}

qreal BlogCell::lineHeight()
{
    // Worked out on the first call and kept for every later one.
    static const qreal height = QFontMetricsF(textFont()).lineSpacing();
    return height;
}

BlogRow BlogRow::of(const std::shared_ptr<BlogFeed> &blog, bool whole)
{
    BlogRow row;
    row.blog = blog;
    row.whole = whole;
    // A null entry gives id 0 and, since measure then returns at once, empty texts and height 0.
    row.id = blog ? blog->bID.value_or(0) : 0;
    return std::move(row.measured());
}

void BlogRow::measure()
{
    if (!blog)
        return;
    title = Html::plainText(blog->bTitle.value_or(QString()));
    date = blog->bDate.value_or(QString());
    content = Html::plainText(blog->bContent.value_or(QString()));
    // A list row shows three lines; a longer text ends in an ellipsis on the third.
    if (!whole)
        content = TextMeasure::elidedLines(content, textFont(), BlogCell::ContentWidth, 3);
    titleSize = measuredTitle(title);
    // A list row's content is three lines high whatever its text, so list rows differ in height
    // only by their titles; a whole row takes its text's wrapped height. With a line height of
    // 15.6, a list row gets ceil(46.8) + 3 = 50.
    contentHeight = whole ? qCeil(TextMeasure::height(content, textFont(), BlogCell::ContentWidth)) + 3
                          : qCeil(3 * BlogCell::lineHeight()) + 3;
    // Example, a list row: title block 79, content 50, a gap of 5 and the 30-high counts bar give
    // 164; a whole row adds the 44-high bar.
    height =
        titleViewHeight(titleSize) + contentHeight + 5 + BlogCell::BottomHeight + (whole ? BlogCell::LikeBarHeight : 0);
}

QList<std::shared_ptr<BlogRow>> BlogRow::prepare(const QList<std::shared_ptr<BlogFeed>> &blogs)
{
    // Each row gets only its entry and id here; whole stays false, so a later measure lays it out
    // as a list row.
    return unmeasured(blogs, [](const std::shared_ptr<BlogFeed> &blog) {
        auto row = std::make_shared<BlogRow>();
        row->blog = blog;
        row->id = blog ? blog->bID.value_or(0) : 0;
        return row;
    });
}

BlogCell::BlogCell(QWidget *parent)
    : TableViewCell(ReuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(ShellStyle::color(QStringLiteral("dddddd")));
    // The white card holds every part; layoutSubviews sets the frames of the card, title, date,
    // content and bars, so the rectangles given here are only starting values.
    m_card = new QWidget(contentView());
    m_card->setAutoFillBackground(true);
    ShellStyle::setBackgroundColor(m_card, Qt::white);

    m_titleView = new QWidget(m_card);
    m_blogImageView = new ImageView(m_titleView);
    m_blogImageView->setGeometry(Margin, TitleTop, ImageSize, ImageSize);
    m_blogImageView->setContentMode(ImageView::ContentMode::AspectFill);
    m_blogImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The font the title is measured in, so the label holds every line of it.
    m_titleLabel = ShellStyle::plainLabel(m_titleView, textFont(), Qt::black, QRect(TitleX, TitleTop, TitleWidth, 20));
    m_titleLabel->setWordWrap(true);
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_datelabel =
        ShellStyle::plainLabel(m_titleView, ShellStyle::systemFont(11), ShellStyle::color(QStringLiteral("828282")),
                               QRect(TitleX, 35, TitleWidth, DateHeight));

    m_contentLabel = ShellStyle::plainLabel(m_card, textFont(), Qt::black, QRect(Margin, 60, ContentWidth, 50));
    m_contentLabel->setWordWrap(true);
    m_contentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    const QColor grey = ShellStyle::color(QStringLiteral("828282"));
    m_bottomView = new QWidget(m_card);
    m_bottomView->setAutoFillBackground(true);
    ShellStyle::setBackgroundColor(m_bottomView, ShellStyle::color(QStringLiteral("f0f0f0")));
    auto *likeIcon = new ImageView(m_bottomView);
    likeIcon->setImage(QStringLiteral("photo_like.png"));
    likeIcon->setGeometry(Margin, 8, 14, 14);
    m_numberLikesLabel = ShellStyle::plainLabel(m_bottomView, ShellStyle::systemFont(12), grey, QRect(28, 5, 50, 20));
    auto *commentIcon = new ImageView(m_bottomView);
    commentIcon->setImage(QStringLiteral("photo_comment.png"));
    commentIcon->setGeometry(80, 8, 14, 14);
    m_numberCommentsLabel =
        ShellStyle::plainLabel(m_bottomView, ShellStyle::systemFont(12), grey, QRect(98, 5, 50, 20));

    m_likeCommentView = new QWidget(m_card);
    m_likeCommentView->setAutoFillBackground(true);
    ShellStyle::setBackgroundColor(m_likeCommentView, Qt::white);
    const auto barButton = [this](const QString &phrase, int x) {
        auto *button = new Button(m_likeCommentView);
        button->setGeometry(x, 7, 90, 30);
        button->setBackgroundImage(QStringLiteral("blue_button_bg.png"));
        button->setTitleColor(Qt::white);
        button->setFont(ShellStyle::systemFont(12));
        button->setTitle(Phrases::decodedPhrase(phrase));
        return button;
    };
    m_likeButton = barButton(QStringLiteral("feed.like"), Margin);
    m_commentButton = barButton(QStringLiteral("feed.comment"), Margin + 100);
    connect(m_likeButton, &Button::clicked, this, &BlogCell::likePressed);
    connect(m_commentButton, &Button::clicked, this, &BlogCell::commentPressed);
    // The bar stays hidden until showRow gets a whole row.
    m_likeCommentView->hide();
}

void BlogCell::setSuperviewName(const QString &name)
{
    m_superviewName = name;
    // Laid out again at once, as the name decides the card's frame.
    layoutSubviews();
}

void BlogCell::showRow(const BlogRow &row)
{
    m_whole = row.whole;
    m_titleSize = row.titleSize;
    m_contentHeight = row.contentHeight;
    m_titleLabel->setText(row.title);
    m_datelabel->setText(row.date);
    m_contentLabel->setText(row.content);
    if (row.blog) {
        showLikes(row.blog->bIsLiked.value_or(false), row.blog->bNumberLikes.value_or(0));
        showComments(row.blog->bNumberComments.value_or(0));
        FeedImages::load(m_blogImageView, row.blog->bImageUrl.value_or(QString()), QStringLiteral("no-image.png"),
                         FeedImages::Appearance::Plain);
    }
    m_likeCommentView->setVisible(m_whole);
    layoutSubviews();
}

void BlogCell::showLikes(bool liked, int count)
{
    m_numberLikesLabel->setText(QString::number(count));
    // The like button's title follows the state: a liked entry offers to unlike.
    m_likeButton->setTitle(Phrases::decodedPhrase(liked ? QStringLiteral("feed.unlike") : QStringLiteral("feed.like")));
}

void BlogCell::showComments(int count)
{
    m_numberCommentsLabel->setText(QString::number(count));
}

void BlogCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const QRect bounds = contentView()->rect();
    // The entry screen draws the cell at its own width; lists keep a margin on each side.
    const QRect frame = m_superviewName == FeedViewName
        ? QRect(0, 0, FeedViewWidth, bounds.height())
        : QRect(Margin, 0, qMax(0, bounds.width() - 2 * Margin), bounds.height());
    // Example for a list: bounds 320 wide give a card at x 10, 300 wide; bounds under 20 wide give
    // a card 0 wide.
    m_card->setGeometry(frame);

    m_titleLabel->setGeometry(TitleX, TitleTop, int(m_titleSize.width()), int(m_titleSize.height()));
    // QRect::bottom is one less than top plus height, so the date sits 5 below the title: a title
    // at 10, 39 high, puts it at 54, and its 15 plus 10 below end at the 79 that titleViewHeight
    // gives.
    m_datelabel->move(TitleX, m_titleLabel->geometry().bottom() + 1 + 5);
    const int titleBottom = int(titleViewHeight(m_titleSize));
    m_titleView->setGeometry(0, 0, frame.width(), titleBottom);

    if (m_whole) {
        m_contentLabel->setMaximumHeight(QWIDGETSIZE_MAX);
        m_contentLabel->setGeometry(Margin, titleBottom, ContentWidth, int(m_contentHeight));
        // The like bar sits on the card's bottom edge and the counts bar right above it, so both
        // follow the height the row was measured with.
        m_likeCommentView->setGeometry(0, frame.height() - LikeBarHeight, FeedViewWidth, LikeBarHeight);
        m_bottomView->setGeometry(0, m_likeCommentView->y() - BottomHeight, frame.width(), BottomHeight);
    } else {
        // Three lines, the rest clipped by the label's height.
        m_contentLabel->setGeometry(Margin, titleBottom, ContentWidth, int(m_contentHeight));
        m_bottomView->setGeometry(0, frame.height() - BottomHeight, frame.width(), BottomHeight);
    }
}
