#pragma once

#include "platform/ui/tableview.h"
#include "videos/videomodels.h"

#include <QString>

class ImageView;
class QLabel;

// What a video row shows, worked out once per video so scrolling only hands texts over.
struct VideoRow
{
    QString title; // entity-decoded
    QString phrase; // "by <name>   <time>", decoded
    QString totalLike;
    QString totalComment;
    QString photo;

    static VideoRow of(const VideoObject &video);
};

// The row of both video lists: thumbnail, title, by-line and the like and comment counts.
class VideoListCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("VideoListCell");
    static constexpr int RowHeight = 105;

    explicit VideoListCell(QWidget *parent = nullptr);

    ImageView *photoImageView() const { return m_photoImageView; }
    QLabel *labelTitle() const { return m_labelTitle; }
    QLabel *labelPhrase() const { return m_labelPhrase; }
    QLabel *labelTotalLike() const { return m_labelTotalLike; }
    QLabel *labelTotalComment() const { return m_labelTotalComment; }

    void showRow(const VideoRow &row);

private:
    ImageView *m_photoImageView;
    QLabel *m_labelTitle;
    QLabel *m_labelPhrase;
    QLabel *m_labelTotalLike;
    QLabel *m_labelTotalComment;
};
