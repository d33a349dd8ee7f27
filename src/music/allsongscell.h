#pragma once

#include "music/musicmodels.h"
#include "platform/ui/measuredrow.h"
#include "platform/ui/tableview.h"

#include <QList>
#include <QPoint>
#include <QString>

#include <memory>

class ImageView;
class QLabel;
class QWidget;

// A song of a list. The song object is the list's own, shared with the song screen opened from
// the row, so counts changed there show here; its texts arrive decoded, so a row needs no work.
struct SongRow : MeasuredRow<SongRow>
{
    std::shared_ptr<SongObject> song;

    static QList<std::shared_ptr<SongRow>> prepare(const SongList &songs);
    void measure() { }
};

// The row of the song lists: the poster's picture, the title, the short text, the time and the
// like and comment counts, on a white card.
class AllSongsCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("AllSongsCell");
    static constexpr int RowHeight = 93;

    explicit AllSongsCell(QWidget *parent = nullptr);

    void showRow(const SongRow &row);

    QLabel *labelTitle() const { return m_labelTitle; }
    QLabel *labelShortText() const { return m_labelShortText; }
    QLabel *labelTimeStamp() const { return m_labelTimeStamp; }
    QLabel *labelTotalLike() const { return m_labelTotalLike; }
    QLabel *labelTotalComment() const { return m_labelTotalComment; }
    ImageView *userImageView() const { return m_userImageView; }

private:
    QLabel *m_labelTitle;
    QLabel *m_labelShortText;
    QLabel *m_labelTimeStamp;
    QLabel *m_labelTotalLike;
    QLabel *m_labelTotalComment;
    ImageView *m_userImageView;
};
