#pragma once

#include <QString>
#include <QWidget>

class Button;
class WrappingLabel;
class ImageView;
class QLabel;

// The music album screen's header: the cover, name, owner and time with the plays and tracks
// above y 80, then the description, the strip of the counts and the strip of the like, comment
// and share buttons. The description's height decides where the strips go: h + 160 in all, h
// being the height the description's label wraps it to (system font of 13) at the width it is
// drawn at (the header's, less 5-point insets on either side: 300 points in a 310-point table). The header is
// as wide as the table draws it and keeps its height to that width, so when a scroll bar narrows
// the table the description's last line is never cut.
class AlbumInforView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Width = 320;
    static constexpr int TextTop = 80;
    static constexpr int TotalHeight = 29;
    static constexpr int ActionHeight = 37;
    // The header's height beyond the description's.
    static constexpr int FixedHeight = 160;

    static AlbumInforView *customView();
    explicit AlbumInforView(QWidget *parent = nullptr);

    // The description as shown (plain text): shown in the label and measured at its width.
    void setText(const QString &text);
    QString text() const { return m_text; }
    // The width the description is measured and drawn at.
    int textWidth() const;
    // h: the description's height, 0 without one.
    qreal textHeight() const { return m_textHeight; }
    // h + 160.
    int headerHeight() const;

    ImageView *albumImageView() const { return m_albumImageView; }
    QLabel *labelNameAlbum() const { return m_labelNameAlbum; }
    QLabel *labelPostedBy() const { return m_labelPostedBy; }
    QLabel *labelTimeStamp() const { return m_labelTimeStamp; }
    WrappingLabel *labelText() const { return m_labelText; }
    QWidget *viewTotal() const { return m_viewTotal; }
    QWidget *viewAction() const { return m_viewAction; }
    QLabel *labelTotalLike() const { return m_labelTotalLike; }
    QLabel *labelTotalComment() const { return m_labelTotalComment; }
    QLabel *labelTotalShare() const { return m_labelTotalShare; }
    Button *likeButton() const { return m_likeButton; }
    Button *commentButton() const { return m_commentButton; }
    Button *shareButton() const { return m_shareButton; }
    QLabel *labelPlay() const { return m_labelPlay; }
    QLabel *labelTrack() const { return m_labelTrack; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutSubviews();

    QString m_text;
    qreal m_textHeight = 0;
    int m_measuredWidth = -1;
    ImageView *m_albumImageView;
    QLabel *m_labelNameAlbum;
    QLabel *m_labelPostedBy;
    QLabel *m_labelTimeStamp;
    WrappingLabel *m_labelText;
    QWidget *m_viewTotal;
    QWidget *m_viewAction;
    QLabel *m_labelTotalLike;
    QLabel *m_labelTotalComment;
    QLabel *m_labelTotalShare;
    Button *m_likeButton;
    Button *m_commentButton;
    Button *m_shareButton;
    QLabel *m_labelPlay;
    QLabel *m_labelTrack;
};
