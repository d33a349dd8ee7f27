/*
 * A table cell that draws one feed item: a header with picture, title, date, icon and status, a
 * content area chosen by layout type (photo, gallery strip, link preview), an optional share box,
 * and one of two bars. fillWithFeed copies the item's flags and a FeedPresentation, then
 * setFrameOnType and layoutSubviews place the views, and loadPictures asks each picture once per
 * link and size. A like changes the shared Feed and the labels at once and is sent after a delay
 * through LikeController; a pending like goes out when the cell is filled with another item or
 * destroyed. Taps reach the FeedActionDelegate through reportAction, and only while a feed is set.
 */
#include "feed/customfeedcell.h"

#include "core/phrases.h"
#include "feed/feedimages.h"
#include "feed/galleryviewcontroller.h"
#include "feed/likecontroller.h"
#include "feed/logging.h"
#include "platform/notificationcenter.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "platform/ui/viewcontroller.h"
#include "shell/textlabel.h"

#include <QFontMetricsF>
#include <QPointer>
#include <QTimer>

using namespace FeedLayout;

namespace {

const QColor TitleColor(0x2b, 0x45, 0x6e);
const QColor TextColor(0x33, 0x33, 0x33);
const QColor MutedColor(0x90, 0x94, 0x99);
const QColor ButtonTitleColor(0x62, 0x67, 0x6d);
const QColor LineColor(0xe6, 0xe7, 0xe9);
const QColor ShareBoxColor(0xf5, 0xf6, 0xf7);
const QColor PictureBackground(0xee, 0xee, 0xee);

// Height of the short bar of words used on the comment screen; CommentViewController measures this
// view to shorten the item row.
constexpr int ReplacedBarHeight = 36;
// Height of the share box's sub-content text; linesIn turns it into a line cap.
constexpr int ShareSubContentHeight = 48;
// Placeholder for item pictures. NoImage serves user pictures, friend previews and music art.
const QString Placeholder = QStringLiteral("photo-placeholder.png");
const QString NoImage = QStringLiteral("no-image.png");

// Every label starts with no wrapping unless the caller asks for it.
TextLabel *makeLabel(QWidget *parent, const QFont &font, const QColor &color,
                     TextLabel::Wrap wrap = TextLabel::Wrap::None)
{
    auto *label = new TextLabel(parent);
    label->setFont(font);
    label->setTextColor(color);
    label->setWrap(wrap);
    return label;
}

// How many whole lines of `font` a box `height` points high holds.
int linesIn(int height, const QFont &font)
{
    // Always at least 1. For example, a line spacing of 15 in a 48-point box gives int(3.2) = 3
    // lines.
    return qMax(1, int(height / QFontMetricsF(font).lineSpacing()));
}

Button *makeBarButton(QWidget *parent, const QString &phraseKey, const QString &icon)
{
    auto *button = new Button(parent);
    button->setFont(systemFont(12, true));
    button->setAdjustsFontSizeToFitWidth(true);
    button->setTitleEdgeInsets(QMargins(8, 0, 0, 0));
    // The title comes from the decoded phrase for the key.
    button->setTitle(Phrases::decodedPhrase(phraseKey));
    button->setTitleColor(ButtonTitleColor);
    // The title turns to the title colour while pressed.
    button->setTitleColor(TitleColor, Button::Highlighted);
    // An empty icon, as the share button passes, gives a button with no image.
    if (!icon.isEmpty())
        button->setImage(FeedImages::tinted(icon, QSize(14, 13), ButtonTitleColor));
    return button;
}

}

CustomFeedCell::CustomFeedCell(QWidget *parent)
    : TableViewCell(ReuseIdentifier, parent)
{
    build();
    // The item's like state as other screens change it, and a refusal of a like sent from here.
    LikeController &likes = LikeController::shared();
    connect(&likes, &LikeController::likeChanged, this, &CustomFeedCell::likeChanged);
    connect(&likes, &LikeController::likeRefused, this, &CustomFeedCell::likeFailed);
    // Nothing posts it today; a comment written elsewhere would raise the count shown.
    NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("CommentCompletely"), [this](const NamedNotification &) {
            // The current count is read back from the first comment-count label's text.
            const int count = m_commentCountLabels.first()->text().toInt();
            showCommentCount(count + 1);
            // The observer is removed after its first notice, so each cell counts at most one.
            NotificationCenter::defaultCenter().removeObserver(this, QStringLiteral("CommentCompletely"));
        });
}

CustomFeedCell::~CustomFeedCell()
{
    // A like still waiting goes out now rather than being lost with the row.
    if (m_likeTimer && m_likeTimer->isActive())
        sendLike();
}

void CustomFeedCell::build()
{
    // Taps on the row do not highlight it.
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    QWidget *content = contentView();
    // The row itself is transparent and the content is drawn white on it, so any inset set in
    // layout leaves a visible margin.
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, Qt::white);
    content->setPalette(palette);

    m_userImage = new ImageView(content);
    m_userImage->setContentMode(ImageView::ContentMode::AspectFill);
    // Half the side as the radius draws the picture as a circle.
    m_userImage->setCornerRadius(UserImageSize / 2.0);
    m_userImage->setBackgroundColor(PictureBackground);
    m_feedActionLabel = makeLabel(content, titleFont(), TitleColor, TextLabel::Wrap::Anywhere);
    m_feedActionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_feedDate = makeLabel(content, systemFont(10), MutedColor);
    m_feedIcon = new ImageView(content);
    m_feedIcon->setContentMode(ImageView::ContentMode::AspectFit);
    m_feedStatusLabel = makeLabel(content, statusFont(), TextColor, TextLabel::Wrap::Anywhere);
    m_feedStatusLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_reportButton = new Button(content);
    m_reportButton->setImage(FeedImages::tinted(QStringLiteral("arrow-up"), QSize(12, 7), MutedColor, 180));
    m_reportButton->setObjectName(QStringLiteral("reportButton"));
    // The report tap goes to the delegate with the feed this cell currently shows.
    connect(m_reportButton, &Button::clicked, this,
            [this] { reportAction([this](FeedActionDelegate &d) { d.reportButtonPressedAtFeed(m_currentFeed); }); });

    m_photoImageView = new ImageView(content);
    m_photoImageView->setBackgroundColor(PictureBackground);
    m_photoImageView->setTapEnabled(true);
    connect(m_photoImageView, &ImageView::tapped, this,
            [this] { reportAction([this](FeedActionDelegate &d) { d.photoTappedWith(fImageLink, m_currentFeed); }); });

    m_linkImageView = new ImageView(content);
    m_linkImageView->setBackgroundColor(PictureBackground);
    m_linkImageView->setTapEnabled(true);
    // The preview's picture and its title beside it open what the preview stands for.
    const auto openPreview = [this] {
        // Without a feed the tap does nothing.
        if (!m_currentFeed)
            return;
        // The feed is copied before the delegate call, so the call uses the item shown at the
        // moment of the tap.
        const std::shared_ptr<Feed> feed = m_currentFeed;
        // Friend previews open the user; every other type opens the item's link.
        if (feed->fType.value_or(QString()) == QLatin1StringView("friend"))
            reportAction([feed](FeedActionDelegate &d) { d.didSelectUserWithUserId(feed->fFriendID.value_or(0)); });
        else
            reportAction([feed](FeedActionDelegate &d) { d.linkImageTappedWith(feed->fLink.value_or(QString())); });
    };
    connect(m_linkImageView, &ImageView::tapped, this, openPreview);
    m_feedWebContent = makeLabel(content, systemFont(12), TextColor, TextLabel::Wrap::Words);
    m_feedWebContent->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_feedWebContent->setTapEnabled(true);
    connect(m_feedWebContent, &TextLabel::tapped, this, openPreview);
    // As many lines as sit beside the link's picture; a longer text ends in an ellipsis.
    m_feedWebContent->setMaximumLines(linesIn(LinkImageSize, m_feedWebContent->font()));

    m_galleryViewController = new GalleryViewController(content);

    buildShareBox();
    buildBars();

    // A single-shot timer delays sending the like, so quick repeated presses can settle before
    // anything goes out.
    m_likeTimer = new QTimer(this);
    m_likeTimer->setSingleShot(true);
    connect(m_likeTimer, &QTimer::timeout, this, &CustomFeedCell::sendLike);
}

void CustomFeedCell::buildShareBox()
{
    m_shareInfoView = new QWidget(contentView());
    m_shareInfoView->setObjectName(QStringLiteral("shareInfoView"));
    m_shareBackgroundBtn = new Button(m_shareInfoView);
    m_shareBackgroundBtn->setBackgroundColor(ShareBoxColor);
    m_shareBackgroundBtn->setCornerRadius(3);
    // It has no action of its own: a tap on the box is a tap on the row.
    m_shareBackgroundBtn->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_shareTitleLabel = makeLabel(m_shareInfoView, systemFont(11, true), MutedColor);
    m_shareContentLabel = makeLabel(m_shareInfoView, systemFont(12, true), TitleColor);
    m_shareSubContentLabel = makeLabel(m_shareInfoView, systemFont(11), TextColor, TextLabel::Wrap::Words);
    m_shareSubContentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The sub-content label's line cap comes from its fixed box height.
    m_shareSubContentLabel->setMaximumLines(linesIn(ShareSubContentHeight, m_shareSubContentLabel->font()));
    m_shareSmallImageView = new ImageView(m_shareInfoView);
    m_shareSmallImageView->setBackgroundColor(PictureBackground);
    m_shareLargeImageView = new ImageView(m_shareInfoView);
    m_shareLargeImageView->setBackgroundColor(PictureBackground);
    // Hidden until placeShareBox finds share info on the feed.
    m_shareInfoView->hide();
}

void CustomFeedCell::buildBars()
{
    m_likeAndCommentView = new QWidget(contentView());
    m_likeAndCommentView->setObjectName(QStringLiteral("likeAndCommentView"));
    // This line is found again by object name in layoutSubviews.
    auto *line = new QWidget(m_likeAndCommentView);
    line->setObjectName(QStringLiteral("barLine"));
    line->setAutoFillBackground(true);
    QPalette linePalette = line->palette();
    linePalette.setColor(QPalette::Window, LineColor);
    line->setPalette(linePalette);

    // Adds an icon and a count label at a point and files the label in a list. Each list receives
    // one label from each bar, so a count update writes both. For example, (10, 3) puts the icon
    // at (10, 5, 11 × 11) and the label at (24, 3, 36 × 15).
    const auto counter = [this](QWidget *parent, const QString &icon, const QPoint &at, QList<TextLabel *> &into) {
        auto *image = new ImageView(parent);
        image->setImage(FeedImages::tinted(icon, QSize(11, 11), MutedColor));
        image->setContentMode(ImageView::ContentMode::AspectFit);
        image->setGeometry(at.x(), at.y() + 2, 11, 11);
        auto *label = makeLabel(parent, systemFont(10), MutedColor);
        label->setGeometry(at.x() + 14, at.y(), 36, 15);
        into.append(label);
    };
    counter(m_likeAndCommentView, QStringLiteral("photo_like"), QPoint(10, 3), m_likeCountLabels);
    counter(m_likeAndCommentView, QStringLiteral("photo_comment"), QPoint(56, 3), m_commentCountLabels);

    m_likeButton = makeBarButton(m_likeAndCommentView, QStringLiteral("feed.like"), QStringLiteral("photo_like"));
    m_commentButton =
        makeBarButton(m_likeAndCommentView, QStringLiteral("feed.comment"), QStringLiteral("photo_comment"));
    m_shareButton = makeBarButton(m_likeAndCommentView, QStringLiteral("feed.share"), QString());
    connect(m_likeButton, &Button::clicked, this, &CustomFeedCell::likeButtonPressed);
    // The feed and index are read at click time, not when the button is built.
    connect(m_commentButton, &Button::clicked, this, [this] {
        const std::shared_ptr<Feed> feed = m_currentFeed;
        const int index = fIndex;
        reportAction([feed, index](FeedActionDelegate &d) { d.commentButtonPressedAtFeedIndex(index, feed); });
    });
    connect(m_shareButton, &Button::clicked, this, [this] {
        const std::shared_ptr<Feed> feed = m_currentFeed;
        reportAction([feed](FeedActionDelegate &d) { d.shareButtonPressWithFeed(feed); });
    });

    m_replacedCommentLikeView = new QWidget(contentView());
    m_replacedCommentLikeView->setObjectName(QStringLiteral("replacedCommentLikeView"));
    // The short bar keeps its natural size, and the comment screen's row reduction is measured
    // from this height.
    m_replacedCommentLikeView->resize(ReplacedBarNaturalWidth, ReplacedBarHeight);
    m_likeLabelForComment = makeLabel(m_replacedCommentLikeView, systemFont(12, true), TitleColor);
    m_likeLabelForComment->setGeometry(10, 8, 70, 20);
    m_likeLabelForComment->setText(Phrases::decodedPhrase(QStringLiteral("feed.like")));
    m_likeLabelForComment->setTapEnabled(true);
    // A tap on the word likes with the label delay, which differs from the button's delay.
    connect(m_likeLabelForComment, &TextLabel::tapped, this, &CustomFeedCell::likeLabelTapped);
    m_commentLabelForComment = makeLabel(m_replacedCommentLikeView, systemFont(12, true), TitleColor);
    m_commentLabelForComment->setGeometry(84, 8, 90, 20);
    m_commentLabelForComment->setText(Phrases::decodedPhrase(QStringLiteral("feed.comment")));
    m_commentLabelForComment->setTapEnabled(true);
    connect(m_commentLabelForComment, &TextLabel::tapped, this,
            [this] { reportAction([](FeedActionDelegate &d) { d.commentLabelTappedAtFeedIndex(); }); });
    // These counters are placed from the bar's right edge, at 106 and 56 points in from its
    // natural width.
    counter(m_replacedCommentLikeView, QStringLiteral("photo_like"), QPoint(ReplacedBarNaturalWidth - 106, 11),
            m_likeCountLabels);
    counter(m_replacedCommentLikeView, QStringLiteral("photo_comment"), QPoint(ReplacedBarNaturalWidth - 56, 11),
            m_commentCountLabels);
    // Hidden until layoutSubviews sees the comment screen's host name.
    m_replacedCommentLikeView->hide();
}

void CustomFeedCell::reportAction(const std::function<void(FeedActionDelegate &)> &action)
{
    // With no feed or no delegate, the action is dropped.
    if (!m_currentFeed)
        return;
    if (FeedActionDelegate *delegate = m_actionDelegate.get())
        action(*delegate);
}

void CustomFeedCell::setCurrentFeed(const std::shared_ptr<Feed> &feed)
{
    // Sets only the pointer; nothing is redrawn until the next fill or layout.
    m_currentFeed = feed;
}

void CustomFeedCell::setSuperViewName(const QString &name)
{
    // Read by setFrameOnType and layoutSubviews, so it must be set before fillWithFeed.
    m_superViewName = name;
}

void CustomFeedCell::fillWithFeed(const std::shared_ptr<Feed> &feed, int feedIndex, FeedActionDelegate *actionDelegate,
                                  GalleryActionDelegate *galleryDelegate, const FeedPresentation *presentation)
{
    // A like pressed on the item this cell showed before still goes to that item, now; the same
    // item shown again keeps its pause.
    if (m_likeTimer->isActive() && feed != m_likeFeed) {
        // The timer is stopped first, so it cannot fire a second send for the same press.
        m_likeTimer->stop();
        sendLike();
    }
    // A presentation supplied by the caller is copied. Otherwise one is built from the feed, or a
    // default one is used when the feed is null.
    m_presentation = presentation ? *presentation : (feed ? FeedPresentation::make(*feed) : FeedPresentation());
    // A null feed clears the pointer and returns before any view changes.
    if (!feed) {
        m_currentFeed.reset();
        return;
    }
    const Feed &item = *feed;
    fIsLikeEnabled = item.fIsLikeEnabled.value_or(false);
    m_likeButton->setVisible(fIsLikeEnabled);
    fIsLiked = item.fIsLiked.value_or(false);
    fID = item.fID.value_or(0);
    fItemID = item.fItemID.value_or(0);
    m_currentFeed = feed;
    // Lets LikeController know about this feed object.
    LikeController::shared().track(feed);
    m_galleryViewController->setCurrentFeed(feed);
    fIsCommentEnabled = item.fIsCommentEnabled.value_or(false);
    fIsShareEnabled = item.fIsShareEnabled.value_or(false);
    // The comment screen's words offer only what the item takes, as the bar's buttons do.
    m_likeLabelForComment->setVisible(fIsLikeEnabled);
    m_commentLabelForComment->setVisible(fIsCommentEnabled);

    setFeedActionDelegate(actionDelegate);
    // The layout type comes from the presentation, not from the item's raw type.
    fType = m_presentation.layoutType;
    // Reset on every fill; the comment screen turns it off after filling.
    isImageInteractionAllowed = true;
    fIndex = feedIndex;
    // Cleared so a gallery item, or an item that is not a photo, gives photo taps an empty link.
    fImageLink.clear();
    fLink = item.fLink.value_or(QString());

    m_feedActionLabel->setText(m_presentation.title);
    m_feedStatusLabel->setText(m_presentation.status);
    m_feedDate->setText(m_presentation.date);
    showLikeState(item.fNumberLikes.value_or(0), fIsLiked);
    showCommentCount(item.fNumberComments.value_or(0));

    const QString type = item.fType.value_or(QString());
    if (type == QLatin1StringView("photo") || type == QLatin1StringView("advancedphoto")) {
        // One picture goes to the photo view; any other count goes to the gallery strip with the
        // gallery delegate.
        if (m_presentation.imageLinks.size() == 1) {
            fImageLink = m_presentation.imageLinks.first();
        } else {
            m_galleryViewController->setImageLinks(m_presentation.imageLinks);
            m_galleryViewController->setGalleryActionDelegate(galleryDelegate);
        }
    } else if (type == QLatin1StringView("link") || type == QLatin1StringView("friend")) {
        m_feedWebContent->setText(m_presentation.linkContent);
    }
    // Share texts are set only when share info exists; placeShareBox hides the box otherwise.
    if (item.shareInfoForFeed) {
        m_shareTitleLabel->setText(m_presentation.shareTitle);
        m_shareContentLabel->setText(m_presentation.shareContent);
        m_shareSubContentLabel->setText(m_presentation.shareSubContent);
    }

    setFrameOnType(fType);
    // Forgetting the requested keys makes loadPictures ask again for the new item, even when a
    // link and a size repeat.
    m_requestedPictures.clear();
    if (type == QLatin1StringView("photo") || type == QLatin1StringView("advancedphoto")) {
        if (m_presentation.imageLinks.size() != 1) {
            // The strip gets its fixed height before it loads its data.
            m_galleryViewController->resize(m_galleryViewController->width(), StripHeight);
            m_galleryViewController->loadData();
        }
    }
    layoutSubviews();
}

void CustomFeedCell::showLikeState(int numberLikes, bool liked)
{
    const QString count = QString::number(numberLikes);
    // Writes to both bars' like counters.
    for (TextLabel *label : std::as_const(m_likeCountLabels))
        label->setText(count);
    const QString title = Phrases::decodedPhrase(liked ? QStringLiteral("feed.unlike") : QStringLiteral("feed.like"));
    m_likeButton->setTitle(title);
    // The short bar's word switches between like and unlike along with the button.
    m_likeLabelForComment->setText(title);
    // A liked item shows its heart in the title colour.
    const QColor tone = liked ? TitleColor : ButtonTitleColor;
    m_likeButton->setTitleColor(tone);
    m_likeButton->setImage(FeedImages::tinted(QStringLiteral("photo_like"), QSize(14, 13), tone));
}

void CustomFeedCell::showCommentCount(int count)
{
    const QString text = QString::number(count);
    for (TextLabel *label : std::as_const(m_commentCountLabels))
        label->setText(text);
}

void CustomFeedCell::setFrameOnType(const QString &layoutType)
{
    fType = layoutType;
    // The first placement passes no layout type; layoutSubviews places the buttons again with the
    // type.
    placeButtons(false);
    const ContentViews views = contentViewsFor(layoutType);
    // Only hides views here; placeContent shows the views the type needs.
    if (!views.photo)
        m_photoImageView->hide();
    if (!views.strip)
        m_galleryViewController->hide();
    if (!views.linkImage)
        m_linkImageView->hide();
    if (!views.webContent)
        m_feedWebContent->hide();
    // An item the site gave no id for can be neither reported nor deleted.
    if (m_superViewName == QLatin1StringView("CommentView") || fItemID <= 0)
        m_reportButton->hide();
    else
        m_reportButton->show();
}

void CustomFeedCell::placeButtons(bool layoutPass)
{
    const int cellWidth = card()->width();
    const int barWidth = m_likeAndCommentView->width();
    // arrangeButtons decides which of the three buttons show and where, from the widths and the
    // item's flags.
    const ButtonPlacement p = arrangeButtons(cellWidth, barWidth, ButtonWidth, fIsLikeEnabled, fIsCommentEnabled,
                                             fIsShareEnabled, layoutPass ? fType : QString());
    const auto place = [](Button *button, bool shown, qreal x) {
        button->setVisible(shown);
        // A hidden button keeps its old geometry.
        if (shown)
            button->setGeometry(qRound(x), ButtonY, ButtonWidth, ButtonHeight);
    };
    place(m_likeButton, p.likeShown, p.likeX);
    place(m_commentButton, p.commentShown, p.commentX);
    place(m_shareButton, p.shareShown, p.shareX);
}

void CustomFeedCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    // The standard layout gives the content the whole row; walls draw it inset.
    contentView()->setGeometry(frameForHost(rect(), m_superViewName));
    const int width = card()->width();
    const int height = card()->height();

    // The button bar spans the bottom BarHeight of the card.
    m_likeAndCommentView->setGeometry(0, height - BarHeight, width, BarHeight);
    if (QWidget *line = m_likeAndCommentView->findChild<QWidget *>(QStringLiteral("barLine")))
        line->setGeometry(10, 0, width - 20, 1);
    // The second placement passes the layout type, with the card now laid out.
    placeButtons(true);
    placeContent();

    // Title, then the icon and date under it.
    m_userImage->setGeometry(UserImageX, UserImageY, UserImageSize, UserImageSize);
    m_feedActionLabel->setGeometry(titleRect(m_presentation.titleSize));
    m_feedDate->setGeometry(dateRect(m_presentation.titleSize, width));
    m_feedIcon->setGeometry(TitleX, m_feedDate->y() + 3, 12, 12);
    m_reportButton->setGeometry(width - 34, 6, 28, 24);

    // On the comment screen, the short bar replaces the button bar at the bottom, 2 points
    // narrower than its natural width.
    if (m_superViewName == QLatin1StringView("CommentView")) {
        const QSize natural = m_replacedCommentLikeView->size();
        m_replacedCommentLikeView->setGeometry(0, height - natural.height(), ReplacedBarNaturalWidth - 2,
                                               natural.height());
        m_replacedCommentLikeView->show();
        m_replacedCommentLikeView->raise();
        m_likeAndCommentView->hide();
    } else {
        m_replacedCommentLikeView->hide();
        m_likeAndCommentView->show();
    }
    placeShareBox();
    // Runs after placement, because the request key includes each view's size.
    loadPictures();
}

void CustomFeedCell::placeContent()
{
    const int width = card()->width();
    const ContentViews views = contentViewsFor(fType);
    // Each view's visibility comes from the layout type alone.
    m_photoImageView->setVisible(views.photo);
    m_galleryViewController->setVisible(views.strip);
    m_linkImageView->setVisible(views.linkImage);
    m_feedWebContent->setVisible(views.webContent);

    const bool hasStatus = !m_feedStatusLabel->text().isEmpty();
    m_feedStatusLabel->setVisible(hasStatus);
    // The status sits under the header, moved down by the presentation's header overflow, with 5
    // points added to its measured height.
    if (hasStatus)
        m_feedStatusLabel->setGeometry(StatusX, StatusY + m_presentation.headerOverflow, int(StatusWidth),
                                       qCeil(m_presentation.statusHeight) + 5);
    // Content starts below the header, and below the status when there is one.
    const int top = qRound(contentTop(hasStatus, qCeil(m_presentation.statusHeight), m_presentation.headerOverflow));
    m_photoImageView->setGeometry(ContentX, top, width - 2 * ContentX, PhotoHeight);
    m_galleryViewController->setGeometry(0, top, width, StripHeight);
    m_linkImageView->setGeometry(ContentX, top, LinkImageSize, LinkImageSize);
    // The preview text sits 8 points to the right of the link picture, with a 10-point right
    // margin, as tall as the picture.
    m_feedWebContent->setGeometry(ContentX + LinkImageSize + 8, m_linkImageView->y(),
                                  width - (ContentX + LinkImageSize + 8) - 10, LinkImageSize);
}

void CustomFeedCell::placeShareBox()
{
    const std::shared_ptr<ShareInfo> share = m_currentFeed ? m_currentFeed->shareInfoForFeed : nullptr;
    if (!share) {
        m_shareInfoView->hide();
        return;
    }
    // The box's height and the parts it shows depend on the shared item's type.
    const ShareBox box = shareBoxFor(share->sType.value_or(QString()));
    const int width = card()->width() - 2 * ShareBoxX;
    // The box starts at the photo view's y, which is the content top set in placeContent.
    m_shareInfoView->setGeometry(ShareBoxX, m_photoImageView->y(), width, box.height);
    m_shareBackgroundBtn->setGeometry(0, 0, width, box.height);
    m_shareBackgroundBtn->setBackgroundImage(box.smallFrameBackground ? QStringLiteral("share_frame_small")
                                                                      : QString());

    m_shareTitleLabel->setGeometry(8, 6, width - 16, 16);
    m_shareTitleLabel->setVisible(box.title);
    m_shareLargeImageView->setGeometry(8, 28, width - 16, box.height - 36);
    m_shareLargeImageView->setVisible(box.largeImage);
    m_shareSmallImageView->setGeometry(8, 26, 66, 66);
    m_shareSmallImageView->setVisible(box.smallImage);
    m_shareSubContentLabel->setGeometry(82, 44, width - 90, ShareSubContentHeight);
    m_shareSubContentLabel->setVisible(box.subContent);
    int contentX = 8;
    // The content line starts at 8, or lines up with the sub-content or title label, as the box
    // chooses.
    if (box.contentX == ShareBox::ContentX::SubContent)
        contentX = m_shareSubContentLabel->x();
    else if (box.contentX == ShareBox::ContentX::Title)
        contentX = m_shareTitleLabel->x();
    m_shareContentLabel->setGeometry(contentX, 26, width - contentX - 8, 18);
    m_shareContentLabel->setVisible(box.content);
    m_shareInfoView->show();
    m_shareInfoView->raise();
}

void CustomFeedCell::loadPictures()
{
    if (!m_currentFeed)
        return;
    // Each view asks again only when what it shows or its size changed.
    const auto request = [this](ImageView *view, const QString &link, const QString &placeholder) {
        // Hidden or zero-sized views ask nothing.
        if (!view->isVisibleTo(this) || view->size().isEmpty())
            return;
        // The key joins the link and the size, for example "a.jpg|300x200", so a resize asks
        // again.
        const QString key = link + QLatin1Char('|') + QString::number(view->width()) + QLatin1Char('x') +
            QString::number(view->height());
        // Each view gets its own entry, created empty on first use.
        QString &asked = m_requestedPictures[view];
        if (asked == key)
            return;
        asked = key;
        FeedImages::load(view, link, placeholder);
    };
    const Feed &item = *m_currentFeed;
    request(m_userImage, item.fUserImage.value_or(QString()), NoImage);
    request(m_feedIcon, item.fIcon.value_or(QString()), QString());
    const QString type = item.fType.value_or(QString());
    // A visible photo view with no link still asks, with an empty link and the placeholder.
    if (m_photoImageView->isVisibleTo(this) && !fImageLink.isEmpty())
        request(m_photoImageView, fImageLink, Placeholder);
    else if (m_photoImageView->isVisibleTo(this))
        request(m_photoImageView, QString(), Placeholder);
    // Link previews fall back to the item placeholder and friend previews to NoImage.
    if (type == QLatin1StringView("link"))
        request(m_linkImageView, item.fImage.value_or(QString()), Placeholder);
    else if (type == QLatin1StringView("friend"))
        request(m_linkImageView, item.fImage.value_or(QString()), NoImage);
    if (const auto &share = item.shareInfoForFeed) {
        const QString sharedType = share->sType.value_or(QString());
        // A shared photo uses the large picture and a shared song the small one.
        if (sharedType == QLatin1StringView("photo"))
            request(m_shareLargeImageView, share->sImage.value_or(QString()), Placeholder);
        else if (sharedType == QLatin1StringView("music_song"))
            request(m_shareSmallImageView, share->sImage.value_or(QString()), NoImage);
    }
}

void CustomFeedCell::likeButtonPressed()
{
    // The button and the word use different delays before the like is sent.
    toggleLike(ButtonLikeDelayMs);
}

void CustomFeedCell::likeLabelTapped()
{
    toggleLike(LabelLikeDelayMs);
}

bool CustomFeedCell::isLikeRequestPending() const
{
    // True while a like waits to be sent.
    return m_likeTimer->isActive();
}

void CustomFeedCell::toggleLike(int delayMs)
{
    if (!m_currentFeed)
        return;
    // A press on the same item while a like is still waiting keeps the state from before the first
    // press. For example, 5 likes, not liked: a press shows 6 and liked, with 5/false kept; a
    // second press shows 5 and not liked, and 5/false is still kept.
    const bool pendingForThisItem = m_likeTimer->isActive() && m_likeFeed == m_currentFeed;
    m_likeTimer->stop();
    // The count is read back from the first like label's text.
    int count = m_likeCountLabels.first()->text().toInt();
    if (!pendingForThisItem) {
        m_likesBeforePress = count;
        m_likedBeforePress = fIsLiked;
    }
    m_likeSendsLike = !fIsLiked;
    count += fIsLiked ? -1 : 1;
    fIsLiked = !fIsLiked;
    // The item itself follows at once, so a row shown again later shows the same state.
    m_currentFeed->fNumberLikes = count;
    m_currentFeed->fIsLiked = fIsLiked;
    showLikeState(count, fIsLiked);
    // Tells other cells that share this item to redraw it.
    LikeController::shared().changed(m_currentFeed);
    m_likeFeed = m_currentFeed;
    const int index = fIndex;
    const std::shared_ptr<Feed> feed = m_currentFeed;
    // The delegate receives the new count straight away.
    reportAction(
        [count, index, feed](FeedActionDelegate &d) { d.likeButtonPressedWithNumberLikes(count, index, feed); });
    // Each press restarts the delay.
    m_likeTimer->start(delayMs);
}

void CustomFeedCell::sendLike()
{
    // With nothing waiting, nothing is sent.
    if (!m_likeFeed)
        return;
    const std::shared_ptr<Feed> feed = std::move(m_likeFeed);
    m_likeFeed.reset();
    // Taken on the row's screen, not the row, which may be reused or gone by the answer: told there
    // while the member is on it, else kept over the window they went on to. A row outside any
    // screen tells over its window.
    QWidget *over = window();
    // Walks up the parents to the nearest ViewController, falling back to the window.
    for (QWidget *holder = parentWidget(); holder; holder = holder->parentWidget()) {
        if (qobject_cast<ViewController *>(holder)) {
            over = holder;
            break;
        }
    }
    // Sends whether the item ends liked, together with the count and state from before the first
    // press.
    LikeController::shared().send(feed, m_likeSendsLike, m_likesBeforePress, m_likedBeforePress, {over});
}

void CustomFeedCell::likeChanged(qint32 itemId, const QString &type)
{
    // Another screen's entity of this item changed; this one holds the new state already.
    if (!m_currentFeed || m_likeTimer->isActive() || m_currentFeed->fItemID.value_or(0) != itemId ||
        m_currentFeed->fType.value_or(QString()) != type)
        return;
    // The shared feed already holds the new state; the cell only redraws it.
    fIsLiked = m_currentFeed->fIsLiked.value_or(false);
    showLikeState(m_currentFeed->fNumberLikes.value_or(0), fIsLiked);
}

void CustomFeedCell::likeFailed(const std::shared_ptr<Feed> &feed, int numberLikes, bool liked)
{
    // Ignored for another item, or while a newer press is waiting.
    if (feed != m_currentFeed || m_likeTimer->isActive())
        return;
    // Shows the like count and state that the refusal carries, and tells the delegate the same
    // count.
    fIsLiked = liked;
    showLikeState(numberLikes, liked);
    const int index = fIndex;
    reportAction([numberLikes, index, feed](FeedActionDelegate &d) {
        d.likeButtonPressedWithNumberLikes(numberLikes, index, feed);
    });
}
