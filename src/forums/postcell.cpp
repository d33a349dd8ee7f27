/*
 * Post rows of a thread and the cell that draws them. PostRow::prepare turns a PostObject into
 * display texts and measures the text height once, and rowHeight and PostCell::layoutSubviews both
 * work from that height. PostCell lays out a fixed-width card holding the author, the text and a
 * footer of buttons, and passes each press to its action delegate with the row. sendLike sends a
 * like or unlike through LikeController and, when the answer comes, finds the row again by post
 * id. PostTable creates the table and fills the screen below the navigation bar.
 */
#include "forums/postcell.h"

#include "core/phrases.h"
#include "feed/feedimages.h"
#include "feed/likecontroller.h"
#include "forums/forummanager.h"
#include "platform/html.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "platform/ui/textmeasure.h"
#include "shell/forumbaseviewcontroller.h"
#include "shell/shellstyle.h"
#include "shell/textlabel.h"

#include <QFontMetricsF>
#include <QtMath>

namespace {

// Card geometry in pixels: the card starts at x 9 and is 302 wide, and the text starts 65 from the
// cell's top, inset by 5.
constexpr int CardX = 9;
constexpr int CardWidth = 302;
constexpr int TextTop = 65;
constexpr int TextInset = 5;

QFont postTextFont()
{
    return TextMeasure::systemFont(13);
}

Button *footerButton(QWidget *parent, const QString &title)
{
    auto *button = new Button(parent);
    button->setTitle(title);
    button->setFont(ShellStyle::boldSystemFont(12));
    button->setTitleColor(ShellStyle::color(QStringLiteral("2980b9")));
    button->setTitleColor(ShellStyle::color(QStringLiteral("aaaaaa")), Button::Disabled);
    return button;
}

} // namespace

void PostRow::sendLike(const std::shared_ptr<PostRow> &row, bool like, QWidget *screen, RowOfPost find, RowShown shown)
{
    // A row that is already busy or cannot be acted on is ignored, so a second tap before the
    // answer sends nothing.
    if (!row || row->likeBusy || !row->isActionable())
        return;
    row->likeBusy = true;
    // The row is shown at once as busy, which disables its Like button.
    shown(row);
    const qint32 postId = row->post.pPostID;
    // settle looks the row up again by post id, because the list may have reloaded or dropped the
    // row meanwhile. If the row is gone, nothing is updated.
    const auto settle = [postId, like, find, shown](bool taken) {
        const std::shared_ptr<PostRow> same = find(postId);
        if (!same)
            return;
        same->likeBusy = false;
        // The state and count change only when the site took the request and the state actually
        // differs. The count moves by one and is floored at 0: an unlike taken on a post showing 0
        // likes gives qMax(0, -1) = 0.
        if (taken && same->post.pIsLike != like) {
            same->post.pIsLike = like;
            same->post.pTotalLike = qMax(0, same->post.pTotalLike + (like ? 1 : -1));
        }
        shown(same);
    };
    // The success path and the error path both settle, and an error settles as not taken, which
    // only clears the busy flag.
    LikeController::shared().sendItemLike(
        postId, ForumManager::PostType, like, screen, [settle](bool taken) { settle(taken); },
        [settle](const QString &) { settle(false); }, {screen});
}

std::shared_ptr<PostRow> PostRow::prepare(const PostObject &post)
{
    auto row = std::make_shared<PostRow>();
    row->post = post;
    // Name and phrase become plain text and the post body becomes typed text. Entities in the
    // image address are decoded before it is loaded.
    row->name = Html::plainText(post.pNameUser);
    row->phrase = Html::plainText(post.pPhrase);
    row->text = Html::typedText(post.pText);
    row->image = Html::decodeEntities(post.userImageURL);
    // Measured at PostCell::TextWidth with the same font the cell's label uses, so the stored
    // height matches the label.
    row->textHeight = qCeil(TextMeasure::height(row->text, postTextFont(), PostCell::TextWidth));
    // How many posts the poster has written, said in words beside the name.
    row->totalPosts = Phrases::counted(post.pTotalPost, QStringLiteral("post"), QStringLiteral("posts"));
    return row;
}

QList<std::shared_ptr<PostRow>> PostRow::prepare(const PostList &posts)
{
    QList<std::shared_ptr<PostRow>> rows;
    rows.reserve(posts.size());
    for (const PostObject &post : posts)
        rows.append(prepare(post));
    return rows;
}

qreal PostRow::rowHeight() const
{
    // Line spacing is computed once and reused. For example, a textHeight of 40 gives a row height
    // of 40 + 66 + line + FooterHeight.
    static const qreal line = QFontMetricsF(postTextFont()).lineSpacing();
    return textHeight + 66 + line + PostCell::FooterHeight;
}

PostCell::PostCell()
    : TableViewCell(ReuseIdentifier)
{
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::transparent);

    m_viewMain = new QWidget(contentView());
    m_viewMain->setAutoFillBackground(true);
    ShellStyle::setBackgroundColor(m_viewMain, Qt::white);

    m_userImageView = new ImageView(m_viewMain);
    m_userImageView->setGeometry(10, 10, 40, 40);
    m_userImageView->setContentMode(ImageView::ContentMode::AspectFill);

    m_labelNameUser = new TextLabel(m_viewMain);
    m_labelNameUser->setGeometry(60, 10, 170, 18);
    m_labelNameUser->setFont(ShellStyle::boldSystemFont(14));
    m_labelNameUser->setTextColor(ShellStyle::color(QStringLiteral("3b5998")));

    m_labelTotalPost = new TextLabel(m_viewMain);
    m_labelTotalPost->setGeometry(230, 10, 62, 18);
    m_labelTotalPost->setFont(ShellStyle::systemFont(11));
    m_labelTotalPost->setTextColor(ShellStyle::color(QStringLiteral("828282")));
    m_labelTotalPost->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_labelPhrase = new TextLabel(m_viewMain);
    m_labelPhrase->setGeometry(60, 30, 232, 16);
    m_labelPhrase->setFont(ShellStyle::systemFont(11));
    m_labelPhrase->setTextColor(ShellStyle::color(QStringLiteral("909090")));

    m_labelText = new TextLabel(contentView());
    m_labelText->setFont(postTextFont());
    m_labelText->setWrap(TextLabel::Wrap::Anywhere);
    m_labelText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_labelText->setTextColor(ShellStyle::color(QStringLiteral("333333")));

    m_viewFooter = new QWidget(contentView());
    m_viewFooter->setAutoFillBackground(true);
    ShellStyle::setBackgroundColor(m_viewFooter, ShellStyle::color(QStringLiteral("f4f4f4")));
    auto *likeIcon = new ImageView(m_viewFooter);
    likeIcon->setImage(QStringLiteral("photo_like"));
    likeIcon->setContentMode(ImageView::ContentMode::AspectFit);
    likeIcon->setGeometry(8, 13, 12, 12);
    m_labelTotalLike = new TextLabel(m_viewFooter);
    m_labelTotalLike->setGeometry(24, 0, 32, FooterHeight);
    m_labelTotalLike->setFont(ShellStyle::systemFont(12));
    m_btLike = footerButton(m_viewFooter, QStringLiteral("Like"));
    m_btLike->setGeometry(56, 0, 56, FooterHeight);
    m_btComment = footerButton(m_viewFooter, Phrases::decodedPhrase(QStringLiteral("feed.comment")));
    m_btComment->setGeometry(112, 0, 80, FooterHeight);
    m_btShare = footerButton(m_viewFooter, Phrases::decodedPhrase(QStringLiteral("feed.share")));
    m_btShare->setGeometry(192, 0, 56, FooterHeight);
    m_btOption = footerButton(m_viewFooter, QStringLiteral("•••"));
    m_btOption->setGeometry(252, 0, 44, FooterHeight);

    connect(m_btLike, &Button::clicked, this, &PostCell::likeButtonPressed);
    connect(m_btComment, &Button::clicked, this, &PostCell::commentButtonPressed);
    connect(m_btShare, &Button::clicked, this, &PostCell::shareButtonPressed);
    connect(m_btOption, &Button::clicked, this, &PostCell::reportButtonPressed);
}

void PostCell::setPost(const std::shared_ptr<PostRow> &row)
{
    // The row is stored even when null. A null row then leaves the labels as they were, and layout
    // falls back to a text height of 0.
    m_currentPost = row;
    if (!row)
        return;
    m_labelNameUser->setText(row->name);
    m_labelPhrase->setText(row->phrase);
    m_labelText->setText(row->text);
    m_labelTotalPost->setText(row->totalPosts);
    m_labelTotalLike->setText(QString::number(row->post.pTotalLike));
    m_btLike->setTitle(row->post.pIsLike ? QStringLiteral("Unlike") : QStringLiteral("Like"));
    // The button is disabled while a like is pending and enabled again when settle shows the row.
    m_btLike->setEnabled(!row->likeBusy);
    // A post that cannot be acted on hides Like, Share and the options button. Comment stays
    // visible.
    m_btLike->setVisible(row->isActionable());
    m_btShare->setVisible(row->isActionable());
    m_btOption->setVisible(row->isActionable());
    FeedImages::load(m_userImageView, row->image, QStringLiteral("no-image.png"));
    layoutSubviews();
}

void PostCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const int textHeight = m_currentPost ? int(m_currentPost->textHeight) : 0;
    // The card's height is 70 + textHeight, starting at y 5. For example, textHeight 40 gives a
    // card from 5 to 115, text from 70 to 110, and the footer at qRound(115.5) = 116.
    m_viewMain->setGeometry(CardX, 5, CardWidth, TextTop - 5 + textHeight + 10);
    m_labelText->setGeometry(CardX + TextInset, TextTop + TextInset, CardWidth - 2 * TextInset, textHeight);
    m_viewFooter->setGeometry(CardX, qRound(textHeight + 75.5), CardWidth, FooterHeight);
}

void PostCell::likeButtonPressed()
{
    if (!m_postActionDelegate || !m_currentPost)
        return;
    // The post's state decides, not the button's title.
    if (m_currentPost->post.pIsLike)
        m_postActionDelegate->unLikeButtonPressedAtFeed(m_currentPost);
    else
        m_postActionDelegate->likeButtonPressedAtFeed(m_currentPost);
}

void PostCell::commentButtonPressed()
{
    if (m_postActionDelegate && m_currentPost)
        m_postActionDelegate->commentButtonPressedAtFeed(m_currentPost);
}

void PostCell::shareButtonPressed()
{
    if (m_postActionDelegate && m_currentPost)
        m_postActionDelegate->shareButtonPressWithFeed(m_currentPost);
}

void PostCell::reportButtonPressed()
{
    if (m_postActionDelegate && m_currentPost)
        m_postActionDelegate->reportButtonPressedAtFeed(m_currentPost);
}

// The table's data source and delegate are set before place sizes it.
TableView *PostTable::make(ForumBaseViewController *screen, TableViewDataSource *dataSource,
                           TableViewDelegate *delegate)
{
    auto *table = new TableView(screen, TableView::Style::Plain);
    table->setBackgroundColor(ShellStyle::color(QStringLiteral("dddddd")));
    table->setDataSource(dataSource);
    table->setDelegate(delegate);
    place(screen, table);
    return table;
}

void PostTable::place(ForumBaseViewController *screen, TableView *table)
{
    // The table starts just below the navigation bar's background and fills the rest of the
    // screen's height.
    const QRect bar = screen->navigationbarBackground()->geometry();
    const int top = bar.y() + bar.height();
    table->setGeometry(0, top, screen->width(), screen->height() - top);
}
