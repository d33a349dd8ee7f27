#include "videos/videoheaderview.h"

#include "core/phrases.h"
#include "feed/feedimages.h"
#include "platform/html.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "platform/ui/textmeasure.h"
#include "shell/popupcell.h"
#include "shell/shellstyle.h"
#include "videos/videolistcell.h"

#include <QLabel>

namespace {

Button *stripButton(QWidget *parent, const QRect &frame)
{
    auto *button = new Button(parent);
    button->setGeometry(frame);
    button->setBackgroundImage(QStringLiteral("blue_button_bg.png"));
    button->setTitleColor(Qt::white);
    button->setFont(ShellStyle::systemFont(12));
    return button;
}

WrappingLabel *wrappingLabel(QWidget *parent, const QFont &font, const QColor &color)
{
    auto *label = new WrappingLabel(parent);
    label->setFont(font);
    ShellStyle::setLabelColors(label, color);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}

VideoHeaderView::VideoHeaderView(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    ShellStyle::setBackgroundColor(this, Qt::white);
    resize(Width, TextTop + TextBottomSpace + StripHeight);

    m_photoImageView = new ImageView(this);
    m_photoImageView->setGeometry(0, 0, Width, 170);
    m_photoImageView->setContentMode(ImageView::ContentMode::AspectFill);
    m_photoImageView->setImage(QStringLiteral("photo-placeholder.png"));
    connect(m_photoImageView, &ImageView::tapped, this, &VideoHeaderView::photoTapped);

    m_labelDuration =
        ShellStyle::plainLabel(m_photoImageView, ShellStyle::systemFont(11), Qt::white, QRect(Width - 52, 145, 46, 18));
    m_labelDuration->setAlignment(Qt::AlignCenter);
    m_labelDuration->setAutoFillBackground(false);
    m_labelDuration->setStyleSheet(
        QStringLiteral("QLabel { background-color: rgba(0, 0, 0, 178); border-radius: 3px; color: white; }"));
    m_labelDuration->hide();

    m_userImageView = new ImageView(this);
    m_userImageView->setGeometry(10, 178, 40, 40);
    m_userImageView->setContentMode(ImageView::ContentMode::AspectFill);
    m_userImageView->setImage(QStringLiteral("no-image.png"));

    // The title shows whole, on as many lines as it takes; the by-line and the description
    // move down under it.
    m_labelTitle = wrappingLabel(this, ShellStyle::boldSystemFont(14), Qt::black);
    m_labelPhrase = ShellStyle::plainLabel(this, ShellStyle::systemFont(11),
                                           ShellStyle::color(QStringLiteral("828282")), QRect(58, 198, Width - 64, 20));

    m_labelText = wrappingLabel(this, TextMeasure::systemFont(13), Qt::black);

    m_viewCommentLike = new QWidget(this);
    m_viewCommentLike->setGeometry(0, TextTop + TextBottomSpace, Width, StripHeight);
    ShellStyle::setBackgroundColor(m_viewCommentLike, ShellStyle::color(QStringLiteral("f0f0f0")));
    // Each count captioned with the picture of what it counts, as the video list shows them.
    m_labelTotalLike = FeedImages::captionedCount(m_viewCommentLike, QStringLiteral("photo_like"), QPoint(10, 17));
    m_labelTotalComment =
        FeedImages::captionedCount(m_viewCommentLike, QStringLiteral("photo_comment"), QPoint(70, 17));
    m_buttonLike = stripButton(m_viewCommentLike, QRect(140, 12, 75, 30));
    m_buttonComment = stripButton(m_viewCommentLike, QRect(220, 12, 75, 30));
    m_buttonLike->setTitle(Phrases::decodedPhrase(QStringLiteral("feed.like")));
    m_buttonComment->setTitle(Phrases::decodedPhrase(QStringLiteral("feed.comment")));
    placeByWidth();
}

void VideoHeaderView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeByWidth();
}

void VideoHeaderView::placeByWidth()
{
    // The list may give the header less than its width (beside a scroll bar): the picture, the
    // texts, the duration and the buttons keep their right insets at the width it has, and the
    // title and the description are wrapped again at the width they now have, the header taking
    // the height that follows.
    const int w = width();
    m_photoImageView->resize(w, m_photoImageView->height());
    m_labelDuration->move(w - 52, m_labelDuration->y());

    const int titleWidth = qMax(0, w - 64);
    m_labelTitle->setGeometry(58, TitleTop, titleWidth, qMax(TitleHeight, m_labelTitle->heightForWidth(titleWidth)));
    m_labelPhrase->setGeometry(58, m_labelTitle->geometry().bottom() + 1, titleWidth, m_labelPhrase->height());
    // The by-line takes the whole width it has here, not the list row's narrower cut.
    if (m_video)
        m_labelPhrase->setText(VideoRow::phraseLine(*m_video, m_labelPhrase->font(), titleWidth));
    const int textTop = qMax<int>(TextTop, m_labelPhrase->geometry().bottom() + 1 + 7);
    const int textWidth = qMax(0, w - 20);
    m_labelText->setGeometry(10, textTop, textWidth, m_labelText->heightForWidth(textWidth));

    m_viewCommentLike->setGeometry(0, m_labelText->geometry().bottom() + 1 + TextBottomSpace, w, StripHeight);
    m_buttonComment->move(w - 5 - m_buttonComment->width(), m_buttonComment->y());
    m_buttonLike->move(m_buttonComment->x() - 5 - m_buttonLike->width(), m_buttonLike->y());
    const int h = m_viewCommentLike->geometry().bottom() + 1;
    if (height() != h)
        resize(w, h);
}

void VideoHeaderView::showVideo(const VideoObject &video)
{
    // The list's row cuts a long title to two lines; here it shows whole.
    m_video = video;
    m_labelTitle->setText(Html::plainText(video.vTitle));
    showLikes(video.isLikedByMe, video.vTotalLike);
    showComments(video.vTotalComment);
    FeedImages::load(m_photoImageView, video.vPhoto, QStringLiteral("photo-placeholder.png"),
                     FeedImages::Appearance::Plain);
    FeedImages::load(m_userImageView, video.vUserImagePath, QStringLiteral("no-image.png"),
                     FeedImages::Appearance::Plain);
    m_labelDuration->setText(video.vDuration);
    m_labelDuration->setVisible(!video.vDuration.isEmpty());

    m_labelText->setText(Html::plainText(video.vText));
    placeByWidth();

    m_photoImageView->setTapEnabled(true);
    m_photoImageView->setCursor(Qt::PointingHandCursor);
}

void VideoHeaderView::showLikes(bool liked, qint32 totalLike)
{
    m_labelTotalLike->setText(QString::number(totalLike));
    m_buttonLike->setTitle(Phrases::decodedPhrase(liked ? QStringLiteral("feed.unlike") : QStringLiteral("feed.like")));
}

void VideoHeaderView::showComments(qint32 totalComment)
{
    m_labelTotalComment->setText(QString::number(totalComment));
}
