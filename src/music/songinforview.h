#pragma once

#include <QWidget>

class Button;
class ImageView;
class QSlider;
class TextLabel;

// The song screen's header: the poster's picture, the title, short text and time, the player's
// buttons with the progress slider and the time label, and the strip with the counts and the
// like, comment and share buttons.
class SongInforView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Width = 320;
    static constexpr int Height = 191;
    // The room right of the texts and the time, at any width.
    static constexpr int TextRightInset = 12;

    static SongInforView *customView();
    explicit SongInforView(QWidget *parent = nullptr);

    ImageView *userImageView() const { return m_userImageView; }
    TextLabel *labelTitle() const { return m_labelTitle; }
    TextLabel *labelPostedBy() const { return m_labelPostedBy; }
    TextLabel *labelTimeStamp() const { return m_labelTimeStamp; }
    Button *playButton() const { return m_playButton; }
    QSlider *timerSlider() const { return m_timerSlider; }
    TextLabel *labelDuration() const { return m_labelDuration; }
    // Why the song cannot play, when it cannot; hidden otherwise.
    TextLabel *labelStatus() const { return m_labelStatus; }
    TextLabel *labelTotalLike() const { return m_labelTotalLike; }
    TextLabel *labelTotalComment() const { return m_labelTotalComment; }
    TextLabel *labelTotalShare() const { return m_labelTotalShare; }
    Button *likeButton() const { return m_likeButton; }
    Button *commentButton() const { return m_commentButton; }
    Button *shareButton() const { return m_shareButton; }
    QWidget *viewFooter() const { return m_viewFooter; }
    Button *pauseButton() const { return m_pauseButton; }
    Button *resumeButton() const { return m_resumeButton; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeByWidth();

    ImageView *m_userImageView;
    TextLabel *m_labelTitle;
    TextLabel *m_labelPostedBy;
    TextLabel *m_labelTimeStamp;
    Button *m_playButton;
    QSlider *m_timerSlider;
    TextLabel *m_labelDuration;
    TextLabel *m_labelStatus;
    QWidget *m_viewFooter;
    TextLabel *m_labelTotalLike;
    TextLabel *m_labelTotalComment;
    TextLabel *m_labelTotalShare;
    Button *m_likeButton;
    Button *m_commentButton;
    Button *m_shareButton;
    Button *m_pauseButton;
    Button *m_resumeButton;
};
