/*
 * Builds the song screen's fixed header from child widgets placed at set coordinates, using
 * file-local helpers for the labels, the round player buttons and the footer buttons. The
 * constructor lays everything out for the 320 by 191 design size and then calls placeByWidth.
 * resizeEvent calls it again on every resize, so right-hand edges follow the real width while left
 * edges and heights stay put. The play, pause and resume buttons share one frame and are all
 * created visible; nothing in this view hides any of them. The status label starts hidden.
 */
#include "music/songinforview.h"

#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "platform/ui/pictures.h"
#include "shell/shellstyle.h"
#include "shell/textlabel.h"

#include <QApplication>
#include <QSlider>
#include <QStyle>

namespace {

// The label is owned by parent through Qt parenting and gets its frame, font and text color;
// alignment is left to the caller.
TextLabel *label(QWidget *parent, const QRect &frame, const QFont &font, const QColor &color)
{
    auto *label = new TextLabel(parent);
    label->setGeometry(frame);
    label->setFont(font);
    label->setTextColor(color);
    return label;
}

// A round player button with the desktop's own media symbol.
Button *playerButton(QWidget *parent, QStyle::StandardPixmap symbol, const QString &name)
{
    auto *button = new Button(parent);
    button->setObjectName(name);
    // Every player button takes this same 40 by 40 frame at (12, 84), so play, pause and resume
    // sit on top of one another.
    button->setGeometry(12, 84, 40, 40);
    button->setBackgroundColor(ShellStyle::color(QStringLiteral("2980B9")));
    // A radius of half the 40-point side turns the square into a circle.
    button->setCornerRadius(20);
    // The icon comes from the running application's style and is rendered at 20 by 20 before being
    // handed over as an image.
    button->setImage(QApplication::style()->standardIcon(symbol).pixmap(20, 20).toImage());
    // The same string is both the object name and the accessible name, so the button can be found
    // as "play", "pause" or "resume".
    button->setAccessibleName(name);
    return button;
}

// Footer buttons share y 8 and height 26 inside the footer strip; only x and width differ per
// button.
Button *footerButton(QWidget *parent, int x, int width, const QString &title)
{
    auto *button = new Button(parent);
    button->setGeometry(x, 8, width, 26);
    button->setTitle(title);
    button->setTitleColor(ShellStyle::color(QStringLiteral("2980B9")));
    button->setFont(ShellStyle::boldSystemFont(12));
    return button;
}

} // namespace

// Returns an unparented view, so the caller owns it.
SongInforView *SongInforView::customView()
{
    return new SongInforView;
}

SongInforView::SongInforView(QWidget *parent)
    : QWidget(parent)
{
    // Starts at the design size; placeByWidth later fits the right edges to any other width.
    resize(Width, Height);
    ShellStyle::setBackgroundColor(this, Qt::white);
    const QColor dark = ShellStyle::color(QStringLiteral("232323"));
    const QColor grey = ShellStyle::color(QStringLiteral("828282"));

    // The left column holds a 60 by 60 picture, and the three text lines stack from x 82 at y 10,
    // 32 and 52.
    m_userImageView = new ImageView(this);
    m_userImageView->setGeometry(12, 10, 60, 60);
    m_labelTitle = label(this, {82, 10, 226, 20}, ShellStyle::boldSystemFont(15), dark);
    m_labelPostedBy = label(this, {82, 32, 226, 18}, ShellStyle::systemFont(13), dark);
    m_labelTimeStamp = label(this, {82, 52, 226, 16}, ShellStyle::systemFont(11), grey);

    m_playButton = playerButton(this, QStyle::SP_MediaPlay, QStringLiteral("play"));
    m_pauseButton = playerButton(this, QStyle::SP_MediaPause, QStringLiteral("pause"));
    m_resumeButton = playerButton(this, QStyle::SP_MediaPlay, QStringLiteral("resume"));
    m_timerSlider = new QSlider(Qt::Horizontal, this);
    // The slider starts 10 points right of the player button, which ends at x 52; its width is
    // recomputed in placeByWidth.
    m_timerSlider->setGeometry(62, 94, 156, 20);
    // The slider shows progress only: it does not seek.
    m_timerSlider->setAttribute(Qt::WA_TransparentForMouseEvents);
    // With no focus, the keyboard cannot move the slider either.
    m_timerSlider->setFocusPolicy(Qt::NoFocus);
    m_labelDuration = label(this, {222, 94, 88, 20}, ShellStyle::systemFont(12), dark);
    m_labelDuration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The status line runs under the player button, across the header, so the longest of its
    // messages reads whole.
    m_labelStatus =
        label(this, {12, 126, 296, 18}, ShellStyle::systemFont(11), ShellStyle::color(QStringLiteral("c0392b")));
    m_labelStatus->hide();

    m_viewFooter = new QWidget(this);
    // The strip starts at y 145, just below the status line that ends at 126 + 18 = 144, and its
    // 46-point height reaches the view's 191.
    m_viewFooter->setGeometry(0, 145, Width, 46);
    // Each 26-wide count sits two points left of its button: like at 4 and 32, comment at 102 and
    // 130, share at 212 and 240.
    m_labelTotalLike = label(m_viewFooter, {4, 8, 26, 26}, ShellStyle::boldSystemFont(12), dark);
    m_likeButton = footerButton(m_viewFooter, 32, 66, QString());
    m_labelTotalComment = label(m_viewFooter, {102, 8, 26, 26}, ShellStyle::boldSystemFont(12), dark);
    m_commentButton = footerButton(m_viewFooter, 130, 80, QString());
    m_labelTotalShare = label(m_viewFooter, {212, 8, 26, 26}, ShellStyle::boldSystemFont(12), dark);
    m_shareButton = footerButton(m_viewFooter, 240, 64, QString());
    for (TextLabel *count : {m_labelTotalLike, m_labelTotalComment, m_labelTotalShare})
        count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Applies the width rules once here, so the children fit from the start without waiting for a
    // resize event.
    placeByWidth();
}

void SongInforView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeByWidth();
}

void SongInforView::placeByWidth()
{
    // The list the header sits in may be narrower than the phone: the texts and the time keep one
    // right inset at any width, and the slider takes the room left of the time.
    const int right = width() - TextRightInset;
    // At width 320, right is 308, so labels starting at x 82 get width 226, as in the constructor;
    // at width 280 they get 186. qMax keeps widths from going negative on very narrow views.
    for (TextLabel *text : {m_labelTitle, m_labelPostedBy, m_labelTimeStamp})
        text->resize(qMax(0, right - text->x()), text->height());
    // The time label keeps its 88-point width and moves so its right edge sits at right; at width
    // 320 it starts at x 220.
    m_labelDuration->move(right - m_labelDuration->width(), m_labelDuration->y());
    // The slider ends 4 points before the time label: at width 320 its width is 220 - 4 - 62 =
    // 154.
    m_timerSlider->resize(qMax(0, m_labelDuration->x() - 4 - m_timerSlider->x()), m_timerSlider->height());
    m_labelStatus->resize(qMax(0, right - m_labelStatus->x()), m_labelStatus->height());
    // The footer spans the full width with no inset; its children keep their fixed positions.
    m_viewFooter->resize(width(), m_viewFooter->height());
}
