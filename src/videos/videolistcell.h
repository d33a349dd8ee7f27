#pragma once

#include "platform/ui/measuredrow.h"
#include "platform/ui/tableview.h"
#include "videos/videomodels.h"

#include <QFont>
#include <QList>
#include <QString>

#include <memory>

class ImageView;
class QLabel;

// A video of a list with what its row shows, worked out once per row so scrolling only hands
// texts over.
struct VideoRow : MeasuredRow<VideoRow>
{
    VideoObject video;
    QString title; // entity-decoded
    QString phrase; // "by <name>   <time>", decoded
    QString totalLike;
    QString totalComment;

    static VideoRow of(const VideoObject &video);
    // "by <poster>   <time>" on one line of the given width.
    static QString phraseLine(const VideoObject &video, const QFont &font, int width);
    // List rows, worked out as the table measures them.
    static QList<std::shared_ptr<VideoRow>> prepare(const VideoList &videos);
    void measure();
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
