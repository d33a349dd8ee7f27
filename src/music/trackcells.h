#pragma once

#include "platform/ui/tableview.h"

#include <QFont>
#include <QString>
#include <QWidget>

class ImageView;
class TrackNumberBadge;
class TextLabel;

// The track list's first row: the album's cover, its name and its plays and tracks.
class AlbumTrackCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("AlbumTrackCell");

    AlbumTrackCell();

    // "Play: %d     Track: %d", as the row shows it.
    static QString countsText(int plays, int tracks);
    void setAlbum(const QString &name, const QString &coverUrl, int plays, int tracks);

    ImageView *coverView() const { return m_cover; }
    TextLabel *nameLabel() const { return m_name; }
    TextLabel *countsLabel() const { return m_counts; }

private:
    ImageView *m_cover;
    TextLabel *m_name;
    TextLabel *m_counts;
};

// A song's number in a blue 40-point circle, white, its font shrunk to fit the circle's width.
class TrackNumberBadge : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Size = 40;
    static constexpr int FontSize = 16;

    explicit TrackNumberBadge(QWidget *parent = nullptr);
    void setNumber(int number);
    QString text() const { return m_text; }
    // The font the number is drawn with.
    QFont shownFont() const { return m_font; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QFont m_font;
};

// One song of the track list: its number in a blue circle, its title on one line and its length.
class TrackCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("TrackCell");

    TrackCell();

    void setTrack(int number, const QString &title, const QString &duration);

    TrackNumberBadge *badge() const { return m_badge; }
    TextLabel *titleLabel() const { return m_title; }
    TextLabel *durationLabel() const { return m_duration; }

protected:
    void layoutSubviews() override;

private:
    TrackNumberBadge *m_badge;
    TextLabel *m_title;
    TextLabel *m_duration;
    QWidget *m_line;
};
