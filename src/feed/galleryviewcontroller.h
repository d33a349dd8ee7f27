#pragma once

#include "core/entities.h"
#include "core/weakdelegate.h"
#include "platform/ui/viewcontroller.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>

class ImageView;
class PagingScrollView;
class PictureSlots;

// Receiver of taps on a picture strip; hosts open the photo viewer with it.
class GalleryActionDelegate
{
public:
    virtual ~GalleryActionDelegate() = default;
    virtual void galleryTappedWithImages(const QStringList &images, int currentImageIndex,
                                         const std::shared_ptr<Feed> &currentFeed)
    {
        Q_UNUSED(images)
        Q_UNUSED(currentImageIndex)
        Q_UNUSED(currentFeed)
    }
};

// The horizontal strip of an item's pictures: one page per picture link, each page inset 10 from
// both of its sides. Drag or scroll sideways to page; a tap reports every link, the tapped page's
// index and the item.
class GalleryViewController : public ViewController
{
    Q_OBJECT
public:
    explicit GalleryViewController(QWidget *parent = nullptr);
    ~GalleryViewController() override;

    void setImageLinks(const QStringList &links) { m_imageLinks = links; }
    const QStringList &imageLinks() const { return m_imageLinks; }
    void setCurrentFeed(const std::shared_ptr<Feed> &feed) { m_currentFeed = feed; }
    const std::shared_ptr<Feed> &currentFeed() const { return m_currentFeed; }
    void setGalleryActionDelegate(GalleryActionDelegate *delegate) { m_delegate = delegate; }
    GalleryActionDelegate *galleryActionDelegate() const { return m_delegate.get(); }

    // Drops the pages of the previous item and shows the links' pages: those in view and next to it
    // are made and load their pictures, the others as the member pages to them.
    void loadData();

    QWidget *scrollViewContainer() const;
    PagingScrollView *scrollView() const { return m_scrollView; }
    // The pages made, in order: those in view and next to it.
    QList<ImageView *> pageViews() const;
    // The page of picture `index`, or null while it is not near the view.
    ImageView *pageView(int index) const;
    // The frame of page `index` inside the scrolling content.
    QRect pageFrame(int index) const;
    int currentPage() const;

    // What a tap on page `index` does (the view tagged `index`).
    void pageTapped(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutPages();
    void showPagesInView();

    QStringList m_imageLinks;
    std::shared_ptr<Feed> m_currentFeed;
    WeakDelegate<GalleryActionDelegate> m_delegate;
    PagingScrollView *m_scrollView = nullptr;
    // Its views outlive an item: a reused row builds no widgets for the next.
    std::unique_ptr<PictureSlots> m_pages;
};

// The strip's scrolling view: content `pageCount` pages wide, moved sideways by drags, horizontal
// wheel turns or the arrow keys, settling on a whole page. A click that did not drag is a tap on
// the page under it. Vertical wheel turns pass on to the list around it.
class PagingScrollView : public QWidget
{
    Q_OBJECT
public:
    explicit PagingScrollView(QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    void setPageCount(int count);
    int pageCount() const { return m_pageCount; }
    int currentPage() const { return m_page; }
    void setCurrentPage(int page);
    qreal contentOffset() const { return m_offset; }
    QSize contentSize() const;

signals:
    void tappedAt(const QPoint &contentPosition);
    void pageChanged(int page);
    // The content moved sideways (a drag, a wheel turn, a page set).
    void moved();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setOffset(qreal offset);
    void settle();

    QWidget *m_content;
    int m_pageCount = 0;
    int m_page = 0;
    qreal m_offset = 0;
    QPoint m_pressAt;
    qreal m_offsetAtPress = 0;
    bool m_pressed = false;
    bool m_dragging = false;
    int m_wheelAccumulated = 0;
};
