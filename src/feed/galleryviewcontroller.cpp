/*
 * Shows an item's pictures as a horizontal strip of pages. PagingScrollView slides a content
 * widget by a clamped offset, in response to drags and horizontal wheel turns, and settles on
 * whole pages; it emits `moved`, `pageChanged` and taps in content coordinates.
 * GalleryViewController keeps the links and lets PictureSlots make page views only around the
 * visible range, refreshing that range on each `moved`. A tap is mapped to the page view under it,
 * whose tag is its index, and passed to the weak delegate. `setImageLinks` must come before
 * `loadData`, because page views read the links by index.
 */
#include "feed/galleryviewcontroller.h"

#include "feed/feedimages.h"
#include "platform/ui/imageview.h"
#include "platform/ui/pictureslots.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace {

constexpr int PageInset = 10;
// The pointer must move more than this many pixels sideways before a press counts as a drag, so
// small jitter still counts as a tap.
constexpr int DragThreshold = 6;
// In Qt's angle delta, 120 is one standard wheel notch.
constexpr int WheelStep = 120;

// The small dots under the pictures: where the strip is among its pages.
class PageDots : public QWidget
{
public:
    explicit PageDots(PagingScrollView *view)
        : QWidget(view)
        , m_view(view)
    {
        // Letting mouse events pass through keeps presses and drags reaching the scroll view under
        // the dots.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const int count = m_view->pageCount();
        if (count < 2)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal step = 10;
        // The dots are centred 10 apart: with 3 dots on a 100-wide strip they sit at 40, 50 and
        // 60.
        qreal x = (width() - step * (count - 1)) / 2;
        for (int i = 0; i < count; ++i, x += step) {
            p.setPen(Qt::NoPen);
            p.setBrush(i == m_view->currentPage() ? QColor(255, 255, 255, 235) : QColor(255, 255, 255, 120));
            p.drawEllipse(QPointF(x, height() / 2.0), 3, 3);
        }
    }

private:
    PagingScrollView *m_view;
};

}

PagingScrollView::PagingScrollView(QWidget *parent)
    : QWidget(parent)
    , m_content(new QWidget(this))
{
    setFocusPolicy(Qt::NoFocus);
    auto *dots = new PageDots(this);
    dots->setObjectName(QStringLiteral("pageDots"));
    connect(this, &PagingScrollView::pageChanged, dots, qOverload<>(&QWidget::update));
}

QSize PagingScrollView::contentSize() const
{
    return {width() * m_pageCount, height()};
}

void PagingScrollView::setPageCount(int count)
{
    m_pageCount = qMax(0, count);
    // The content is resized while keeping its current offset, and the current page is pulled back
    // when it now lies past the last page.
    m_content->setGeometry(QRect(QPoint(-qRound(m_offset), 0), contentSize()));
    if (m_page >= m_pageCount)
        setCurrentPage(qMax(0, m_pageCount - 1));
}

void PagingScrollView::setCurrentPage(int page)
{
    // The page is clamped to the valid pages; with no pages it becomes 0.
    page = qBound(0, page, qMax(0, m_pageCount - 1));
    setOffset(qreal(page) * width());
    // `pageChanged` fires only on a real change, while `setOffset` emits `moved` every time.
    if (page != m_page) {
        m_page = page;
        emit pageChanged(page);
    }
}

void PagingScrollView::setOffset(qreal offset)
{
    // The largest offset is width times (pages − 1): 3 pages 300 wide allow 0 to 600.
    const qreal maximum = qMax<qreal>(0, qreal(width()) * (m_pageCount - 1));
    m_offset = qBound<qreal>(0, offset, maximum);
    m_content->move(-qRound(m_offset), 0);
    emit moved();
}

void PagingScrollView::settle()
{
    if (width() <= 0)
        return;
    // The strip settles on the nearest page: an offset of 420 on a 300-wide view rounds 1.4 to
    // page 1.
    setCurrentPage(qRound(m_offset / width()));
}

void PagingScrollView::mousePressEvent(QMouseEvent *event)
{
    // Other buttons are ignored so they reach the parent.
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_dragging = false;
    m_pressAt = event->position().toPoint();
    m_offsetAtPress = m_offset;
    event->accept();
}

void PagingScrollView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const int dx = event->position().toPoint().x() - m_pressAt.x();
    if (!m_dragging && qAbs(dx) > DragThreshold)
        m_dragging = true;
    if (m_dragging)
        setOffset(m_offsetAtPress - dx);
}

void PagingScrollView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    if (m_dragging) {
        // A short flick is enough to turn the page.
        const qreal moved = m_offset - m_offsetAtPress;
        // A drag of more than a fifth of the width turns one page from the page at press. On a
        // 300-wide view starting at offset 300, moving +80 goes to page 2, while moving +40
        // settles back on page 1.
        if (qAbs(moved) > width() / 5.0)
            setCurrentPage(int(m_offsetAtPress / qMax(1, width())) + (moved > 0 ? 1 : -1));
        else
            settle();
        m_dragging = false;
        return;
    }
    // A click that did not drag becomes a tap, shifted by the offset into content coordinates.
    if (rect().contains(event->position().toPoint()))
        emit tappedAt(event->position().toPoint() + QPoint(qRound(m_offset), 0));
}

void PagingScrollView::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // Mostly vertical turns are left to the list around the strip.
    if (qAbs(delta.x()) <= qAbs(delta.y())) {
        event->ignore(); // the list scrolls
        return;
    }
    m_wheelAccumulated += delta.x();
    if (qAbs(m_wheelAccumulated) >= WheelStep) {
        // A negative horizontal delta pages forward, and the sum restarts after each page turn.
        setCurrentPage(m_page + (m_wheelAccumulated < 0 ? 1 : -1));
        m_wheelAccumulated = 0;
    }
    event->accept();
}

void PagingScrollView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The content is reset to the origin, and `setOffset` then returns it to the current page at
    // the new width.
    m_content->setGeometry(QRect(QPoint(0, 0), contentSize()));
    setOffset(qreal(m_page) * width());
    // The dots are found by object name, then placed near the bottom and raised above the content.
    if (auto *dots = findChild<QWidget *>(QStringLiteral("pageDots"))) {
        dots->setGeometry(0, height() - 16, width(), 12);
        dots->raise();
    }
}

GalleryViewController::GalleryViewController(QWidget *parent)
    : ViewController(parent)
{
    m_scrollView = new PagingScrollView(this);
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    // The first callback styles each new page view. The second places a view for picture `index`,
    // tags it with that index and loads its picture; taps and relayouts read the index back from
    // the tag.
    m_pages = std::make_unique<PictureSlots>(
        m_scrollView->content(), [](ImageView *page) { page->setBackgroundColor(QColor(0xee, 0xee, 0xee)); },
        [this](ImageView *page, int index) {
            page->setGeometry(pageFrame(index));
            page->setTag(index);
            FeedImages::load(page, m_imageLinks.at(index), QStringLiteral("photo-placeholder.png"));
        });
    connect(m_scrollView, &PagingScrollView::moved, this, &GalleryViewController::showPagesInView);
    // Taps in the inset gaps between pages match no page and do nothing.
    connect(m_scrollView, &PagingScrollView::tappedAt, this, [this](const QPoint &at) {
        for (ImageView *page : m_pages->shown()) {
            if (page->geometry().contains(at)) {
                pageTapped(page->tag());
                return;
            }
        }
    });
}

GalleryViewController::~GalleryViewController() = default;

QWidget *GalleryViewController::scrollViewContainer() const
{
    return const_cast<GalleryViewController *>(this);
}

QRect GalleryViewController::pageFrame(int index) const
{
    const QRect bounds = m_scrollView->rect();
    // With a 320-wide view, page 1 spans x 330 to 630, which is 300 wide after the 10-point inset
    // on each side.
    return QRect(bounds.width() * index + PageInset, 0, bounds.width() - 2 * PageInset, bounds.height());
}

int GalleryViewController::currentPage() const
{
    return m_scrollView->currentPage();
}

void GalleryViewController::loadData()
{
    const int count = int(m_imageLinks.size());
    // The old pages are dropped before the new count is set, and the strip returns to the first
    // page.
    m_pages->reset(count);
    m_scrollView->setPageCount(count);
    m_scrollView->setCurrentPage(0);
    showPagesInView();
}

QList<ImageView *> GalleryViewController::pageViews() const
{
    return m_pages->shown();
}

ImageView *GalleryViewController::pageView(int index) const
{
    return m_pages->viewAt(index);
}

void GalleryViewController::showPagesInView()
{
    // The pages the view shows (two while it moves between them), and one at either side.
    const int w = m_scrollView->width();
    if (w <= 0)
        return;
    const qreal offset = m_scrollView->contentOffset();
    // At rest on page 1 with a 300-wide view, the offset is 300 and the range given is 0 to 2.
    // Midway at offset 450, it is 0 to 3.
    m_pages->showRange(int(offset / w) - 1, int((offset + w - 1) / w) + 1);
}

void GalleryViewController::layoutPages()
{
    for (ImageView *page : m_pages->shown()) {
        const int index = page->tag();
        // Unchanged frames are skipped so their pictures are not loaded again.
        if (page->geometry() == pageFrame(index))
            continue;
        page->setGeometry(pageFrame(index));
        // The picture was cropped for the old size.
        FeedImages::load(page, m_imageLinks.at(index), QStringLiteral("photo-placeholder.png"),
                         FeedImages::Appearance::Plain);
    }
    showPagesInView();
}

void GalleryViewController::pageTapped(int index)
{
    // Nothing happens once the delegate is gone.
    if (auto *delegate = m_delegate.get())
        delegate->galleryTappedWithImages(m_imageLinks, index, m_currentFeed);
}

void GalleryViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    // The scroll view fills the controller before the pages are fitted to its new size.
    m_scrollView->setGeometry(rect());
    layoutPages();
}
