#pragma once

#include "shell/popupcell.h"
#include "videos/videomodels.h"

#include <QWidget>

#include <optional>

class Button;
class ImageView;
class QLabel;

// The header of the video screen: the video's picture (a tap plays it), the poster's picture,
// title, by-line, duration, description, and the strip with the counts and the like and comment
// buttons. Until a video is shown it keeps its empty look and the picture takes no taps.
class VideoHeaderView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Width = 300;
    static constexpr int TitleTop = 176;
    // The title's height when it takes one line; a longer one takes the lines it needs.
    static constexpr int TitleHeight = 22;
    // Where the description starts under a one-line title; a longer title moves it down.
    static constexpr int TextTop = 225;
    // Room between the description and the strip.
    static constexpr int TextBottomSpace = 15;
    static constexpr int StripHeight = 54;

    explicit VideoHeaderView(QWidget *parent = nullptr);

    // Fills the header and sizes it to the title and the description.
    void showVideo(const VideoObject &video);
    // The like button's title and the count shown.
    void showLikes(bool liked, qint32 totalLike);
    void showComments(qint32 totalComment);

    ImageView *photoImageView() const { return m_photoImageView; }
    ImageView *userImageView() const { return m_userImageView; }
    WrappingLabel *labelTitle() const { return m_labelTitle; }
    QLabel *labelPhrase() const { return m_labelPhrase; }
    QLabel *labelDuration() const { return m_labelDuration; }
    WrappingLabel *labelText() const { return m_labelText; }
    QWidget *viewCommentLike() const { return m_viewCommentLike; }
    QLabel *labelTotalLike() const { return m_labelTotalLike; }
    QLabel *labelTotalComment() const { return m_labelTotalComment; }
    Button *buttonLike() const { return m_buttonLike; }
    Button *buttonComment() const { return m_buttonComment; }

signals:
    void photoTapped();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeByWidth();

    ImageView *m_photoImageView;
    ImageView *m_userImageView;
    WrappingLabel *m_labelTitle;
    QLabel *m_labelPhrase;
    QLabel *m_labelDuration;
    WrappingLabel *m_labelText;
    QWidget *m_viewCommentLike;
    QLabel *m_labelTotalLike;
    QLabel *m_labelTotalComment;
    Button *m_buttonLike;
    Button *m_buttonComment;
    std::optional<VideoObject> m_video;
};
