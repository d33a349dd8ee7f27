#pragma once

#include <QColor>
#include <QWidget>

// The thin upload progress bar: a track and a fill from the left, 0 to 1.
class ProgressView : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressView(QWidget *parent = nullptr);
    void setProgress(qreal progress);
    qreal progress() const { return m_progress; }
    void setTrackColor(const QColor &color);
    void setProgressColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_progress = 0;
    QColor m_track{0xd6, 0xd6, 0xd6};
    QColor m_fill{0x41, 0xa3, 0xd7};
};
