#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

// Pages side by side, one box wide each, moved horizontally by the member's drag, the wheel or
// the arrow keys; after a drag it settles on the nearest page. Every move reports scrolled().
class PhotoPager : public QWidget
{
    Q_OBJECT
public:
    static constexpr int SettleDuration = 250; // ms

    explicit PhotoPager(QWidget *parent = nullptr);

    // The widget pages go into, at (i * width(), 0).
    QWidget *contentView() const { return m_content; }
    void setPageCount(int count);
    int pageCount() const { return m_pageCount; }

    qreal contentOffset() const { return m_offset; }
    void setContentOffset(qreal x, bool animated);
    void scrollToPage(int page, bool animated);
    // The page whose box holds the larger part of the view.
    int nearestPage() const;

    // A drag in progress moves the pages with the pointer; its end settles on a page, going one
    // page on when the drag went a fifth of a page that way.
    void dragBy(qreal dx);
    void endDrag(qreal totalDx);

signals:
    void scrolled();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void place();
    qreal maxOffset() const;

    QWidget *m_content;
    int m_pageCount = 0;
    qreal m_offset = 0;
    int m_wheelAccumulated = 0;
    QPointer<QVariantAnimation> m_animation;
};
