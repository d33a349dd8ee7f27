#include "platform/ui/tableview.h"

#include "platform/slicedadoption.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/animations.h"
#include "platform/ui/clickguard.h"
#include "platform/ui/imageview.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/plainlabel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <limits>
#include <utility>

size_t qHash(const IndexPath &path, size_t seed)
{
    return ::qHash((quint64(quint32(path.section)) << 32) | quint32(path.row), seed);
}

namespace {

// The ring around the row the keyboard is on, laid over its cell; clicks go through it.
class RowRing : public QWidget
{
public:
    explicit RowRing(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        FocusRing::paint(painter, QRectF(rect()));
    }
};

// The action among `actions` that holds `focus` (itself or one of its children), or -1.
qsizetype actionHolding(const QList<QWidget *> &actions, const QWidget *focus)
{
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (actions[i] == focus || actions[i]->isAncestorOf(focus))
            return i;
    }
    return -1;
}

// Where `widget` lies in `root` for reading order: what a scroll area holds is placed as if the
// area were scrolled to its top, so a form scrolled down keeps its fields after what lies above the
// area.
QPoint readingPlace(const QWidget *widget, const QWidget *root)
{
    QPoint place;
    for (const QWidget *w = widget; w && w != root; w = w->parentWidget()) {
        const QWidget *holder = w->parentWidget();
        const auto *area = qobject_cast<const QScrollArea *>(holder ? holder->parentWidget() : nullptr);
        if (!(area && area->viewport() == holder && area->widget() == w))
            place += w->pos();
    }
    return place;
}

}

QList<QWidget *> tabStopsIn(const QWidget *root)
{
    struct Stop
    {
        QWidget *widget;
        QRect box;
    };
    std::vector<Stop> stops;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisible() || !widget->isEnabled() ||
            widget->focusProxy() || widget->size().isEmpty())
            continue;
        bool takesInput = true;
        for (const QWidget *w = widget; w && w != root; w = w->parentWidget())
            takesInput = takesInput && !w->testAttribute(Qt::WA_TransparentForMouseEvents);
        if (takesInput && FocusRing::showsWhenFocused(widget, root))
            stops.push_back({widget, QRect(readingPlace(widget, root), widget->size())});
    }
    std::sort(stops.begin(), stops.end(), [](const Stop &a, const Stop &b) {
        return a.box.top() != b.box.top() ? a.box.top() < b.box.top() : a.box.left() < b.box.left();
    });
    QList<QWidget *> ordered;
    for (size_t first = 0; first < stops.size();) {
        // A line: the widgets whose tops lie above the bottom of the line so far.
        size_t end = first + 1;
        int bottom = stops[first].box.bottom();
        while (end < stops.size() && stops[end].box.top() <= bottom) {
            bottom = qMax(bottom, stops[end].box.bottom());
            ++end;
        }
        std::stable_sort(stops.begin() + qsizetype(first), stops.begin() + qsizetype(end),
                         [](const Stop &a, const Stop &b) { return a.box.left() < b.box.left(); });
        for (size_t i = first; i < end; ++i)
            ordered.append(stops[i].widget);
        first = end;
    }
    return ordered;
}

// ---- TableViewCell ----

TableViewCell::TableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : QWidget(parent)
    , m_reuseIdentifier(reuseIdentifier)
{
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));
    m_contentView = new QWidget(this);
    m_contentView->setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

QLabel *TableViewCell::textLabel()
{
    if (!m_textLabel) {
        m_textLabel = new PlainLabel(m_contentView);
        m_textLabel->setTextFormat(Qt::PlainText);
        m_textLabel->show();
        layoutSubviews();
    }
    return m_textLabel;
}

ImageView *TableViewCell::imageView()
{
    if (!m_imageView) {
        m_imageView = new ImageView(m_contentView);
        m_imageView->setContentMode(ImageView::ContentMode::AspectFit);
        m_imageView->show();
        layoutSubviews();
    }
    return m_imageView;
}

void TableViewCell::setSelectedBackgroundView(QWidget *view)
{
    delete m_selectedBackground;
    m_selectedBackground = view;
    if (view) {
        view->setParent(this);
        view->setGeometry(rect());
        view->setVisible(m_selected && m_selectionStyle != SelectionStyle::None);
        view->lower();
    }
}

void TableViewCell::setBackgroundColor(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    // Without a role of its own a cell takes the viewport's (Base), and the colour would not show.
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(color.alpha() > 0);
}

void TableViewCell::setSelected(bool selected)
{
    m_selected = selected;
    const bool show = selected && m_selectionStyle != SelectionStyle::None;
    if (m_selectedBackground)
        m_selectedBackground->setVisible(show);
}

void TableViewCell::setAccessory(Accessory accessory)
{
    m_accessory = accessory;
    layoutSubviews();
    update();
}

void TableViewCell::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_accessory == Accessory::None)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal cy = height() / 2.0;
    const qreal right = width() - 15;
    if (m_accessory == Accessory::Checkmark) {
        p.setPen(QPen(QColor(0x41, 0xa3, 0xd7), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(right - 13, cy), QPointF(right - 8, cy + 5), QPointF(right, cy - 6)}));
    } else {
        p.setPen(QPen(QColor(0xc7, 0xc7, 0xcc), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(right - 5, cy - 6), QPointF(right, cy), QPointF(right - 5, cy + 6)}));
    }
}

void TableViewCell::layoutSubviews()
{
    m_contentView->setGeometry(rect());
    if (m_selectedBackground)
        m_selectedBackground->setGeometry(rect());
    int x = 15;
    if (m_imageView) {
        const QSizeF natural =
            m_imageView->image().isNull() ? QSizeF(0, 0) : m_imageView->image().deviceIndependentSize();
        if (natural.width() > 0) {
            m_imageView->setGeometry(x, int((height() - natural.height()) / 2), int(natural.width()),
                                     int(natural.height()));
            x += int(natural.width()) + 15;
        }
    }
    const int accessoryRoom = m_accessory == Accessory::None ? 0 : 25;
    if (m_textLabel)
        m_textLabel->setGeometry(x, 0, qMax(0, width() - x - 15 - accessoryRoom), height());
}

void TableViewCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void TableViewCell::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
    // A click puts the keyboard's ring away.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *table = qobject_cast<TableView *>(w)) {
            table->m_showsRowRing = false;
            table->placeRowRing();
            return;
        }
    }
}

void TableViewCell::mouseReleaseEvent(QMouseEvent *event)
{
    const bool tap = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (!tap)
        return;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *table = qobject_cast<TableView *>(w)) {
            table->cellTapped(this);
            return;
        }
    }
}

// ---- defaults of the protocols ----

int TableViewDataSource::numberOfSections(TableView *)
{
    return 1;
}

QVariant TableViewDataSource::identityOfRow(TableView *, const IndexPath &)
{
    return {};
}

QVariant TableViewDataSource::objectIdentity(const std::shared_ptr<const void> &item)
{
    return item ? QVariant::fromValue(item) : QVariant();
}

QVariant TableViewDataSource::idIdentity(char kind, qint64 id, const std::shared_ptr<const void> &item)
{
    if (id == 0)
        return objectIdentity(item);
    return QVariant::fromValue((quint64(quint8(kind)) << 56) ^ quint64(id));
}

qreal TableViewDelegate::heightForRow(TableView *table, const IndexPath &)
{
    return table->rowHeight();
}

qreal TableViewDelegate::heightForHeader(TableView *table, int)
{
    return table->sectionHeaderHeight();
}

qreal TableViewDelegate::heightForFooter(TableView *table, int)
{
    return table->sectionFooterHeight();
}

QWidget *TableViewDelegate::viewForHeader(TableView *, int)
{
    return nullptr;
}

QWidget *TableViewDelegate::viewForFooter(TableView *, int)
{
    return nullptr;
}

void TableViewDelegate::willDisplayCell(TableView *, TableViewCell *, const IndexPath &) { }
void TableViewDelegate::didSelectRow(TableView *, const IndexPath &) { }
void TableViewDelegate::didScroll(TableView *) { }
QString TableViewDelegate::textForRow(TableView *, const IndexPath &)
{
    return {};
}

// ---- TableView ----

TableView::TableView(QWidget *parent, Style style)
    : QAbstractScrollArea(parent)
    , m_style(style)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(20);
    useThinScrollBar(this);
    setBackgroundColor(Qt::white);
    m_refreshSpinner = new ActivityIndicator(ActivityIndicator::Style::Gray, viewport());
    m_moreSpinner = new ActivityIndicator(ActivityIndicator::Style::Gray, viewport());
    m_rowRing = new RowRing(viewport());
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusChanged(now); });
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderNoAction)
            return;
        // The member moved the list: a move still waiting for its row is not made over theirs.
        m_pendingScroll.reset();
        QScrollBar *bar = verticalScrollBar();
        // Once the move has landed: the loading strip changes the range, and a range changed
        // during the action would throw the move away, leaving the end of the list out of reach.
        if (bar->maximum() > 0 && bar->sliderPosition() >= bar->maximum())
            QMetaObject::invokeMethod(this, &TableView::checkInfiniteScrolling, Qt::QueuedConnection);
    });
}

TableView::~TableView()
{
    // The focus leaves this list's widgets as they are destroyed, after this list's own part is gone.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void TableView::useThinScrollBar(QAbstractScrollArea *area)
{
    // A thin scroll indicator, as on the phone, instead of a desktop scroll bar.
    area->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: transparent; width: 6px; margin: 2px 1px 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(0, 0, 0, 90); border-radius: 2px; min-height: 24px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
    area->horizontalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:horizontal { background: transparent; height: 6px; margin: 1px 2px 1px 2px; }"
        "QScrollBar::handle:horizontal { background: rgba(0, 0, 0, 90); border-radius: 2px; min-width: 24px; }"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
        "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }"));
}

void TableView::setBackgroundColor(const QColor &color)
{
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, color);
    pal.setColor(QPalette::Base, color);
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(color.alpha() > 0);
    setPalette(pal);
}

void TableView::setTableHeaderView(QWidget *view)
{
    if (m_tableHeader == view)
        return;
    if (m_tableHeader) {
        m_tableHeader->removeEventFilter(this);
        m_tableHeader->hide();
        m_tableHeader->setParent(this);
    }
    m_tableHeader = view;
    if (view) {
        view->setParent(viewport());
        view->show();
        // A header whose height follows its width (wrapped text) grows or shrinks when the scroll
        // bar comes or goes: the rows below move with it.
        view->installEventFilter(this);
    }
    rebuildLayout();
}

void TableView::setSearchField(QWidget *field)
{
    if (m_searchField)
        m_searchField->removeEventFilter(this);
    m_searchField = field;
    if (field)
        field->installEventFilter(this);
}

bool TableView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched == m_searchField.data() && isVisible() && isEnabled()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Down && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (const std::optional<IndexPath> first = rowNextTo(IndexPath{0, -1}, 1)) {
                setFocus(Qt::TabFocusReason);
                makeCurrent(*first);
                return true;
            }
        }
    }
    if (event->type() == QEvent::Resize && watched == m_tableHeader.data()) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        if (resize->size().height() != resize->oldSize().height()) {
            if (m_inLayout) {
                m_headerResized = true;
            } else {
                updateScrollRange();
                layoutVisible();
            }
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

bool TableView::viewportEvent(QEvent *event)
{
    // Qt lays a hidden window out with each widget's updates off while its own resize event runs
    // (a grab, or a half transparent button rendering itself, does that), and a child made then
    // takes that state for good: its rows would never paint. Once the event is over they take
    // the viewport's state, as a child added at any other time does.
    if (event->type() == QEvent::ChildAdded && !viewport()->updatesEnabled() && !m_restoringChildUpdates) {
        m_restoringChildUpdates = true;
        QMetaObject::invokeMethod(this, &TableView::restoreChildUpdates, Qt::QueuedConnection);
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TableView::restoreChildUpdates()
{
    m_restoringChildUpdates = false;
    // Still off: whoever turned them off turns them on, for the children too.
    if (!viewport()->updatesEnabled())
        return;
    for (QWidget *child : viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!child->updatesEnabled() && !child->testAttribute(Qt::WA_ForceUpdatesDisabled))
            child->setUpdatesEnabled(true);
    }
}

void TableView::setContentInsetTop(qreal inset)
{
    // A list at its end (a conversation's newest rows) stays at its end.
    const QScrollBar *bar = verticalScrollBar();
    const bool atEnd = bar->maximum() > 0 && bar->value() >= bar->maximum();
    m_contentInsetTop = qMax<qreal>(0, inset);
    updateScrollRange();
    if (atEnd)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    layoutVisible();
}

void TableView::setTableFooterView(QWidget *view)
{
    if (m_tableFooter == view)
        return;
    if (m_tableFooter) {
        m_tableFooter->hide();
        m_tableFooter->setParent(this);
    }
    m_tableFooter = view;
    if (view) {
        view->setParent(viewport());
        view->show();
    }
    rebuildLayout();
}

TableViewCell *TableView::dequeueReusableCell(const QString &identifier)
{
    auto it = m_pool.find(identifier);
    if (it == m_pool.end() || it->isEmpty())
        return nullptr;
    TableViewCell *cell = it->takeLast();
    cell->prepareForReuse();
    return cell;
}

void TableView::prepareReusableCells(const QString &identifier, int count, const std::function<TableViewCell *()> &make)
{
    while (m_pool.value(identifier).size() < count) {
        TableViewCell *cell = make();
        if (!cell || cell->reuseIdentifier() != identifier) {
            delete cell;
            return;
        }
        cell->setParent(viewport());
        ++m_createdCells;
        cell->ensurePolished();
        enqueue(cell);
    }
}

int TableView::numberOfRows(int section) const
{
    if (section < 0 || section >= int(m_sections.size()))
        return 0;
    return int(m_sections[size_t(section)].rowHeights.size());
}

qreal TableView::topInset() const
{
    return m_contentInsetTop + (m_refreshing ? LoadingStripHeight : 0);
}

qreal TableView::bottomInset() const
{
    return m_loadingMore && m_showsInfiniteScrolling ? LoadingStripHeight : 0;
}

qreal TableView::sectionsTop() const
{
    return topInset() + (m_tableHeader ? m_tableHeader->height() : 0);
}

qreal TableView::contentHeight() const
{
    return sectionsTop() + m_sectionsHeight + (m_tableFooter ? m_tableFooter->height() : 0) + bottomInset();
}

void TableView::rebuildLayout(const std::function<int(int)> &oldSectionOf)
{
    if (!m_measuring)
        m_measuring = new SlicedAdoption(this);
    m_measuring->stop();
    // The member's place: the row in view shows where it did, if the list still has it. A list at
    // its top stays at its top (a table header set later shows), and a deletion keeps the offset,
    // the rows below the deleted ones sliding up.
    const std::optional<Anchor> anchor =
        !oldSectionOf && contentOffset() > 0 ? anchorInView(false) : std::optional<Anchor>();
    const int sectionCount = m_dataSource ? qMax(0, m_dataSource->numberOfSections(this)) : 0;
    std::vector<int> counts(size_t(sectionCount), 0);
    qsizetype units = 0;
    for (int s = 0; s < sectionCount; ++s) {
        counts[size_t(s)] = qMax(0, m_dataSource->numberOfRows(this, s));
        units += 1 + counts[size_t(s)];
    }
    const auto exists = [&counts, sectionCount](const IndexPath &path) {
        return path.section >= 0 && path.section < sectionCount && path.row >= 0 &&
            path.row < counts[size_t(path.section)];
    };
    // The current row stays while the list still has it (its item, where rows tell theirs).
    followRows(sectionCount, [&counts](int s) { return counts[size_t(s)]; });
    // An animated move under way lands on its row at once when the reload keeps the row.
    std::optional<PendingScroll> landing;
    if (m_pendingScroll && exists(m_pendingScroll->path))
        landing = m_pendingScroll;
    m_pendingScroll.reset();
    if (landing && m_scrollAnimation)
        m_scrollAnimation->stop();

    // Every row has its place from now on: the height it had before the reload as its estimate,
    // or the mean of the rows measured at once (below) for a row that is new.
    // Each pass over the sections of a long list costs the turn time: they are kept where they are
    // (a reload of as many takes no memory anew), made again in one pass, and their estimates and
    // places worked out in another.
    const std::vector<Section> before = oldSectionOf ? std::exchange(m_sections, {}) : std::vector<Section>();
    const int keptInPlace = oldSectionOf ? 0 : qMin(int(m_sections.size()), sectionCount);
    if (int(m_sections.size()) > sectionCount)
        m_sections.resize(size_t(sectionCount));
    m_sections.reserve(size_t(sectionCount));
    for (int s = 0; s < sectionCount; ++s) {
        if (s >= int(m_sections.size()))
            m_sections.emplace_back();
        Section &section = m_sections[size_t(s)];
        const int rows = counts[size_t(s)];
        const int o = oldSectionOf ? oldSectionOf(s) : -1;
        const Section *old = s < keptInPlace   ? &section
            : o >= 0 && o < int(before.size()) ? &before[size_t(o)]
                                               : nullptr;
        const int kept = old ? qMin(rows, int(old->rowHeights.size())) : 0;
        if (old && old != &section) {
            section.rowHeights.resize(kept);
            std::copy_n(old->rowHeights.cbegin(), kept, section.rowHeights.begin());
            section.header = old->header;
            section.footer = old->footer;
        } else if (!old) {
            section.header = -1;
            section.footer = -1;
        }
        section.rowTops.resize(rows);
        section.rowHeights.resize(rows);
        section.rowMeasured.resize(rows);
        for (int r = 0; r < rows; ++r) {
            if (r >= kept)
                section.rowHeights[r] = -1;
            section.rowMeasured[r] = false;
        }
        section.opened = false;
    }
    m_walkSection = 0;
    m_walkRow = -1;
    m_firstStale = 0;
    // The first screenful is measured at once, and so is the rest of a list of up to
    // MeasureAtOnceRows more; the rest of a longer one joins a slice per turn.
    qsizetype walked = 0;
    qreal walkedHeight = 0;
    while (walked < units && walkedHeight < viewport()->height()) {
        const int s = m_walkSection;
        const int r = m_walkRow;
        walked += measureRows(1);
        const Section &section = m_sections[size_t(s)];
        walkedHeight += r < 0 ? section.header + section.footer : section.rowHeights[r];
    }
    if (units - walked <= MeasureAtOnceRows)
        walked += measureRows(units - walked);
    qreal rowSum = 0;
    qreal headerSum = 0;
    qreal footerSum = 0;
    qsizetype rowCount = 0;
    qsizetype opened = 0;
    for (const Section &section : m_sections) {
        if (!section.opened)
            break;
        ++opened;
        headerSum += section.header;
        footerSum += section.footer;
        qsizetype r = 0;
        for (; r < section.rowHeights.size() && section.rowMeasured[r]; ++r)
            rowSum += section.rowHeights[r];
        rowCount += r;
        if (r < section.rowHeights.size())
            break;
    }
    // Whole points, so rows stay on whole pixels; never below one, as rows of no height would put
    // every row not measured in view at once.
    m_estimatedRow = qMax<qreal>(1, qRound(rowCount > 0 ? rowSum / qreal(rowCount) : m_rowHeight));
    m_estimatedHeader = qRound(opened > 0 ? headerSum / qreal(opened) : m_sectionHeaderHeight);
    m_estimatedFooter = qRound(opened > 0 ? footerSum / qreal(opened) : m_sectionFooterHeight);
    qreal y = 0;
    for (Section &section : m_sections) {
        if (section.header < 0)
            section.header = m_estimatedHeader;
        if (section.footer < 0)
            section.footer = m_estimatedFooter;
        section.top = y;
        y += section.header;
        for (qsizetype r = 0; r < section.rowHeights.size(); ++r) {
            if (section.rowHeights[r] < 0)
                section.rowHeights[r] = m_estimatedRow;
            section.rowTops[r] = y;
            y += section.rowHeights[r];
        }
        y += section.footer;
        section.bottom = y;
    }
    m_sectionsHeight = y;
    m_firstStale = std::numeric_limits<int>::max();
    restoreAnchor(anchor && exists(anchor->path) ? anchor : std::nullopt);
    m_measuring->start(
        units - walked, [this](qsizetype from, qsizetype to) { measureRows(to - from); },
        [this](qsizetype) {
            // The places are still those on the screen: the anchor is read before they change.
            const std::optional<Anchor> anchor = anchorInView(false);
            relayout();
            restoreAnchor(anchor);
            layoutVisible();
        });
    if (landing)
        scrollToRow(landing->path, landing->position, false);
}

bool TableView::measureUnit(int section, int row)
{
    Section &s = m_sections[size_t(section)];
    bool measured = false;
    // Only a height that differs from its estimate moves what lies below: a list of rows alike
    // is placed once.
    bool moved = false;
    if (!s.opened) {
        s.opened = true;
        const qreal header =
            m_delegate ? qMax<qreal>(0, m_delegate->heightForHeader(this, section)) : m_sectionHeaderHeight;
        const qreal footer =
            m_delegate ? qMax<qreal>(0, m_delegate->heightForFooter(this, section)) : m_sectionFooterHeight;
        moved = header != s.header || footer != s.footer;
        s.header = header;
        s.footer = footer;
        measured = true;
    }
    if (row >= 0 && !s.rowMeasured[row]) {
        s.rowMeasured[row] = true;
        const qreal height = m_delegate ? qMax<qreal>(0, m_delegate->heightForRow(this, {section, row})) : m_rowHeight;
        moved = moved || height != s.rowHeights[row];
        s.rowHeights[row] = height;
        ++m_measuredRows;
        measured = true;
    }
    if (moved)
        m_firstStale = qMin(m_firstStale, section);
    return measured;
}

qsizetype TableView::measureRows(qsizetype count)
{
    qsizetype done = 0;
    while (done < count && m_walkSection < int(m_sections.size())) {
        measureUnit(m_walkSection, m_walkRow);
        ++done;
        if (++m_walkRow >= int(m_sections[size_t(m_walkSection)].rowHeights.size())) {
            ++m_walkSection;
            m_walkRow = -1;
        }
    }
    return done;
}

void TableView::relayout()
{
    const int count = int(m_sections.size());
    if (m_firstStale < count) {
        qreal y = m_firstStale > 0 ? m_sections[size_t(m_firstStale - 1)].bottom : 0;
        for (int s = m_firstStale; s < count; ++s) {
            Section &section = m_sections[size_t(s)];
            section.top = y;
            y += section.header;
            for (qsizetype r = 0; r < section.rowHeights.size(); ++r) {
                section.rowTops[r] = y;
                y += section.rowHeights[r];
            }
            y += section.footer;
            section.bottom = y;
        }
        m_sectionsHeight = y;
    } else if (count == 0) {
        m_sectionsHeight = 0;
    }
    m_firstStale = std::numeric_limits<int>::max();
}

std::optional<TableView::Anchor> TableView::anchorInView(bool atEndCounts) const
{
    const QScrollBar *bar = verticalScrollBar();
    if (atEndCounts && bar->maximum() > 0 && bar->value() >= bar->maximum())
        return Anchor{{}, 0, true};
    const qreal offset = contentOffset();
    const qreal viewTop = offset - sectionsTop();
    const qreal viewBottom = viewTop + viewport()->height();
    std::optional<Anchor> first;
    for (int s = firstSectionAt(viewTop); s < int(m_sections.size()); ++s) {
        const Section &section = m_sections[size_t(s)];
        if (section.top >= viewBottom)
            break;
        auto at = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), viewTop);
        for (int r = at == section.rowTops.begin() ? 0 : int(at - section.rowTops.begin()) - 1;
             r < int(section.rowTops.size()) && section.rowTops[r] < viewBottom; ++r) {
            if (section.rowHeights[r] <= 0 || section.rowTops[r] + section.rowHeights[r] <= viewTop)
                continue;
            const Anchor anchor{{s, r}, sectionsTop() + section.rowTops[r] - offset, false};
            if (section.rowMeasured[r])
                return anchor;
            if (!first)
                first = anchor;
        }
    }
    return first;
}

void TableView::restoreAnchor(const std::optional<Anchor> &anchor)
{
    const bool keeping = std::exchange(m_keepingView, true);
    updateScrollRange();
    if (anchor) {
        QScrollBar *bar = verticalScrollBar();
        const QRectF r = anchor->atEnd ? QRectF() : rectForRow(anchor->path);
        if (anchor->atEnd)
            bar->setValue(bar->maximum());
        else if (!r.isNull())
            bar->setValue(qRound(r.top() - anchor->screenY));
    }
    m_keepingView = keeping;
}

void TableView::measureInView()
{
    for (;;) {
        const qreal viewTop = contentOffset() - sectionsTop();
        const qreal viewBottom = viewTop + viewport()->height();
        const std::optional<Anchor> anchor = anchorInView(true);
        bool measured = false;
        for (int s = firstSectionAt(viewTop); s < int(m_sections.size()); ++s) {
            const Section &section = m_sections[size_t(s)];
            if (section.top >= viewBottom)
                break;
            measured = measureUnit(s, -1) || measured;
            auto at = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), viewTop);
            for (int r = at == section.rowTops.begin() ? 0 : int(at - section.rowTops.begin()) - 1;
                 r < int(section.rowTops.size()) && section.rowTops[r] < viewBottom; ++r) {
                if (section.rowTops[r] + section.rowHeights[r] > viewTop)
                    measured = measureUnit(s, r) || measured;
            }
        }
        if (!measured)
            return;
        relayout();
        restoreAnchor(anchor);
    }
}

void TableView::measureAround(const IndexPath &path, ScrollPosition position)
{
    const qreal h = viewport()->height();
    const qreal above = position == ScrollPosition::Top ? 0 : position == ScrollPosition::Middle ? h / 2 : h;
    const qreal below = position == ScrollPosition::Bottom ? 0 : position == ScrollPosition::Middle ? h / 2 : h;
    measureKeepingView([&] {
        bool measured = measureUnit(path.section, path.row);
        for (const auto &[step, room] : {std::pair{-1, above}, std::pair{1, below}}) {
            qreal left = room;
            IndexPath at = path;
            while (left > 0) {
                at.row += step;
                while (at.row < 0 || at.row >= numberOfRows(at.section)) {
                    at.section += step;
                    if (at.section < 0 || at.section >= int(m_sections.size()))
                        break;
                    measured = measureUnit(at.section, -1) || measured;
                    const Section &crossed = m_sections[size_t(at.section)];
                    left -= crossed.header + crossed.footer;
                    at.row = step > 0 ? 0 : numberOfRows(at.section) - 1;
                }
                if (at.section < 0 || at.section >= int(m_sections.size()))
                    break;
                measured = measureUnit(at.section, at.row) || measured;
                left -= m_sections[size_t(at.section)].rowHeights[at.row];
            }
        }
        return measured;
    });
}

void TableView::measureKeepingView(const std::function<bool()> &measure)
{
    const std::optional<Anchor> anchor = anchorInView(false);
    if (!measure())
        return;
    relayout();
    restoreAnchor(anchor);
    layoutVisible();
}

bool TableView::isMeasuringRows() const
{
    return m_measuring && m_measuring->isRunning();
}

void TableView::updateScrollRange()
{
    QScrollBar *bar = verticalScrollBar();
    const int maximum = qMax(0, qCeil(contentHeight()) - viewport()->height());
    bar->setPageStep(viewport()->height());
    bar->setRange(0, maximum);
}

int TableView::firstSectionAt(qreal y) const
{
    // The first section whose bottom lies below y.
    auto it = std::upper_bound(m_sections.begin(), m_sections.end(), y,
                               [](qreal value, const Section &s) { return value < s.bottom; });
    return int(it - m_sections.begin());
}

void TableView::placeCell(TableViewCell *cell, const IndexPath &path)
{
    const QRectF r = rectForRow(path);
    const qreal offset = contentOffset();
    cell->setGeometry(0, qRound(r.top() - offset), viewport()->width(), qRound(r.height()));
}

QRectF TableView::rectForRow(const IndexPath &path) const
{
    if (path.section < 0 || path.section >= int(m_sections.size()))
        return {};
    const Section &s = m_sections[size_t(path.section)];
    if (path.row < 0 || path.row >= int(s.rowTops.size()))
        return {};
    return QRectF(0, sectionsTop() + s.rowTops[size_t(path.row)], viewport()->width(), s.rowHeights[size_t(path.row)]);
}

void TableView::enqueue(TableViewCell *cell)
{
    const QWidget *focus = QApplication::focusWidget();
    if (focus && cell->isAncestorOf(focus)) {
        // The row keeps the focus, not the cell: the table holds it until the row's next cell shows
        // (before the cell hides, which would pass it on to whatever comes next).
        m_restoreAction = int(actionHolding(tabStopsIn(cell), focus));
        if (isVisible())
            setFocus(Qt::OtherFocusReason);
    }
    cell->hide();
    cell->m_indexPath = {-1, -1};
    if (cell->reuseIdentifier().isEmpty())
        cell->deleteLater();
    else
        m_pool[cell->reuseIdentifier()].append(cell);
}

void TableView::dropSupplementaryViews()
{
    for (QWidget *w : std::as_const(m_headers))
        delete w;
    for (QWidget *w : std::as_const(m_footers))
        delete w;
    m_headers.clear();
    m_footers.clear();
}

void TableView::layoutVisible()
{
    if (m_inLayout)
        return;
    m_inLayout = true;
    // Rows are measured before they show, wherever the view is.
    measureInView();
    const qreal offset = contentOffset();
    const qreal viewTop = offset - sectionsTop();
    const qreal viewBottom = viewTop + viewport()->height();
    const int width = viewport()->width();

    // Which rows and sections are in view.
    QList<IndexPath> needed;
    QList<int> sectionsInView;
    if (m_dataSource) {
        for (int s = firstSectionAt(viewTop); s < int(m_sections.size()); ++s) {
            const Section &section = m_sections[size_t(s)];
            if (section.top >= viewBottom)
                break;
            sectionsInView.append(s);
            auto first = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), viewTop);
            int r = first == section.rowTops.begin() ? 0 : int(first - section.rowTops.begin()) - 1;
            for (; r < int(section.rowTops.size()); ++r) {
                const qreal top = section.rowTops[size_t(r)];
                if (top >= viewBottom)
                    break;
                if (top + section.rowHeights[size_t(r)] > viewTop && section.rowHeights[size_t(r)] > 0)
                    needed.append({s, r});
            }
        }
    }

    // Rows that left the view go to the pool first, so the data source can reuse them at once.
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (!needed.contains(it.key())) {
            enqueue(it.value());
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    for (const IndexPath &path : std::as_const(needed)) {
        TableViewCell *cell = m_visible.value(path);
        if (!cell) {
            cell = m_dataSource->cellForRow(this, path);
            if (!cell)
                continue;
            bool duplicate = false;
            for (TableViewCell *other : std::as_const(m_visible))
                duplicate = duplicate || other == cell;
            if (duplicate)
                continue;
            if (cell->parentWidget() != viewport()) {
                cell->setParent(viewport());
                ++m_createdCells;
            }
            // A cell taken from the pool is no longer pooled, whoever dequeued it.
            for (auto &list : m_pool)
                list.removeAll(cell);
            cell->m_indexPath = path;
            placeCell(cell, path);
            cell->setSelected(m_selected && *m_selected == path);
            m_visible.insert(path, cell);
            if (m_delegate)
                m_delegate->willDisplayCell(this, cell, path);
            cell->show();
        } else {
            cell->m_indexPath = path;
            placeCell(cell, path);
        }
    }

    // Section headers and footers; plain tables keep the header of the top section pinned.
    for (auto it = m_headers.begin(); it != m_headers.end();) {
        if (!sectionsInView.contains(it.key())) {
            delete it.value();
            it = m_headers.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_footers.begin(); it != m_footers.end();) {
        if (!sectionsInView.contains(it.key())) {
            delete it.value();
            it = m_footers.erase(it);
        } else {
            ++it;
        }
    }
    const qreal base = sectionsTop();
    for (int s : std::as_const(sectionsInView)) {
        const Section &section = m_sections[size_t(s)];
        if (section.header > 0 && m_delegate) {
            QWidget *header = m_headers.value(s);
            if (!header && !m_headers.contains(s)) {
                header = m_delegate->viewForHeader(this, s);
                if (header) {
                    header->setParent(viewport());
                    header->show();
                }
                m_headers.insert(s, header);
            }
            if (header) {
                qreal y = base + section.top - offset;
                if (m_style == Style::Plain)
                    y = qMin(qMax<qreal>(y, 0), base + section.bottom - section.footer - section.header - offset);
                header->setGeometry(0, qRound(y), width, qRound(section.header));
                header->raise();
            }
        }
        if (section.footer > 0 && m_delegate) {
            QWidget *footer = m_footers.value(s);
            if (!footer && !m_footers.contains(s)) {
                footer = m_delegate->viewForFooter(this, s);
                if (footer) {
                    footer->setParent(viewport());
                    footer->show();
                }
                m_footers.insert(s, footer);
            }
            if (footer)
                footer->setGeometry(0, qRound(base + section.bottom - section.footer - offset), width,
                                    qRound(section.footer));
        }
    }

    if (m_tableHeader)
        m_tableHeader->setGeometry(0, qRound(topInset() - offset), width, m_tableHeader->height());
    if (m_tableFooter)
        m_tableFooter->setGeometry(0, qRound(base + m_sectionsHeight - offset), width, m_tableFooter->height());
    m_refreshSpinner->centerAt(QPoint(width / 2, qRound(m_contentInsetTop + LoadingStripHeight / 2.0 - offset)));
    m_moreSpinner->centerAt(QPoint(width / 2, qRound(contentHeight() - LoadingStripHeight / 2.0 - offset)));
    m_refreshSpinner->raise();
    m_moreSpinner->raise();
    m_inLayout = false;
    if (m_headerResized) {
        // The header took a new height from the width it was just given.
        m_headerResized = false;
        updateScrollRange();
        layoutVisible();
        return;
    }
    if (m_restoreAction >= 0 && m_current && hasFocus()) {
        if (TableViewCell *cell = m_visible.value(*m_current)) {
            // The row's cell is back: the action that had the focus in its last cell takes it.
            const QList<QWidget *> actions = tabStopsIn(cell);
            const int at = std::exchange(m_restoreAction, -1);
            if (!actions.isEmpty())
                actions[qMin<qsizetype>(at, actions.size() - 1)]->setFocus(Qt::OtherFocusReason);
        }
    }
    if (m_showsRowRing || m_rowRing->isVisible())
        placeRowRing();
}

void TableView::reloadData()
{
    for (TableViewCell *cell : std::as_const(m_visible))
        enqueue(cell);
    m_visible.clear();
    dropSupplementaryViews();
    rebuildLayout();
}

void TableView::reloadRowsFrom(int section, int row)
{
    const int sectionCount = m_dataSource ? qMax(0, m_dataSource->numberOfSections(this)) : 0;
    if (isMeasuringRows() || sectionCount == 0 || sectionCount != int(m_sections.size()) ||
        section != sectionCount - 1 || row < 0) {
        reloadData();
        return;
    }
    Section &changed = m_sections.back();
    row = qMin(row, int(changed.rowHeights.size()));
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (it.key().section == section && it.key().row >= row) {
            enqueue(it.value());
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    const int count = qMax(0, m_dataSource->numberOfRows(this, section));
    // Rows dropped at the start of the section move every row up: the keyboard's row goes with its
    // item.
    followRows(sectionCount, [this, section, count](int s) {
        return s == section ? count : int(m_sections[size_t(s)].rowHeights.size());
    });
    if (m_selected && m_selected->section == section && m_selected->row >= count)
        m_selected.reset();
    // The rows from `row` on are measured again; every row above was measured already.
    changed.rowTops.resize(count);
    changed.rowHeights.resize(count);
    changed.rowMeasured.resize(count);
    for (int r = row; r < count; ++r) {
        changed.rowMeasured[r] = false;
        measureUnit(section, r);
    }
    m_firstStale = qMin(m_firstStale, section);
    relayout();
    updateScrollRange();
    layoutVisible();
}

void TableView::reloadSections(const QList<int> &sections, RowAnimation animation)
{
    Q_UNUSED(animation);
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        if (sections.contains(it.key().section)) {
            enqueue(it.value());
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    for (int s : sections) {
        delete m_headers.take(s);
        delete m_footers.take(s);
    }
    rebuildLayout();
}

void TableView::deleteSections(const QList<int> &sections, RowAnimation animation)
{
    QList<int> removed = sections;
    std::sort(removed.begin(), removed.end());
    // Each section left takes the heights of the section it was as its estimates.
    std::vector<int> survivors;
    for (int s = 0; s < int(m_sections.size()); ++s) {
        if (!removed.contains(s))
            survivors.push_back(s);
    }
    const auto shiftOf = [&removed](int s) {
        return int(std::count_if(removed.begin(), removed.end(), [s](int d) { return d < s; }));
    };
    // Cells of the removed sections fade away; the others keep their widgets under new positions.
    QHash<IndexPath, TableViewCell *> kept;
    QHash<TableViewCell *, QRect> before;
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it) {
        TableViewCell *cell = it.value();
        if (removed.contains(it.key().section)) {
            cell->m_indexPath = {-1, -1};
            if (animation == RowAnimation::None) {
                enqueue(cell);
            } else {
                cell->raise();
                Animations::animate(QStringLiteral("delete section"), cell, Animations::ViewState::opacity(1.0),
                                    Animations::ViewState::opacity(0.0), DeleteDuration,
                                    [this, cell = QPointer<TableViewCell>(cell)] {
                                        if (!cell)
                                            return;
                                        Animations::setAlpha(cell, 1.0);
                                        enqueue(cell);
                                    });
            }
            continue;
        }
        const IndexPath moved{it.key().section - shiftOf(it.key().section), it.key().row};
        kept.insert(moved, cell);
        before.insert(cell, cell->geometry());
    }
    m_visible = kept;
    for (std::optional<IndexPath> *row : {&m_selected, &m_current}) {
        if (!*row)
            continue;
        if (removed.contains((*row)->section))
            row->reset();
        else
            (*row)->section -= shiftOf((*row)->section);
    }
    if (!m_current)
        m_currentIdentity.clear();
    dropSupplementaryViews();
    rebuildLayout([&survivors](int s) { return s < int(survivors.size()) ? survivors[size_t(s)] : -1; });
    if (animation == RowAnimation::None)
        return;
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it) {
        TableViewCell *cell = it.value();
        const QRect target = cell->geometry();
        const QRect from = before.value(cell, target);
        if (from != target)
            Animations::animate(QStringLiteral("move row"), cell, Animations::ViewState::frame(from),
                                Animations::ViewState::frame(target), DeleteDuration);
    }
}

TableViewCell *TableView::cellForRow(const IndexPath &path) const
{
    return m_visible.value(path);
}

QList<TableViewCell *> TableView::visibleCells() const
{
    QList<IndexPath> paths = indexPathsForVisibleRows();
    QList<TableViewCell *> cells;
    for (const IndexPath &p : paths)
        cells.append(m_visible.value(p));
    return cells;
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const
{
    QList<IndexPath> paths = m_visible.keys();
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell *cell) const
{
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it) {
        if (it.value() == cell)
            return it.key();
    }
    return std::nullopt;
}

void TableView::selectRow(const IndexPath &path, bool animated, ScrollPosition position)
{
    if (m_selected)
        if (TableViewCell *old = m_visible.value(*m_selected))
            old->setSelected(false);
    m_selected = path;
    m_selectedIdentity = identityAt(path);
    if (TableViewCell *cell = m_visible.value(path))
        cell->setSelected(true);
    if (position != ScrollPosition::None)
        scrollToRow(path, position, animated);
}

void TableView::deselectRow(const IndexPath &path, bool)
{
    if (m_selected && *m_selected == path) {
        m_selected.reset();
        m_selectedIdentity.clear();
        if (TableViewCell *cell = m_visible.value(path))
            cell->setSelected(false);
    }
}

void TableView::cellTapped(TableViewCell *cell)
{
    const auto path = indexPathForCell(cell);
    if (!path)
        return;
    // The keyboard goes on from the row tapped.
    setCurrentPath(*path);
    if (!m_allowsSelection)
        return;
    selectRow(*path);
    if (m_delegate)
        m_delegate->didSelectRow(this, *path);
}

qreal TableView::contentOffset() const
{
    return verticalScrollBar()->value();
}

void TableView::setContentOffset(qreal offset, bool animated)
{
    // Any other move drops an animated move to a row under way.
    m_pendingScroll.reset();
    if (m_scrollAnimation)
        m_scrollAnimation->stop();
    QScrollBar *bar = verticalScrollBar();
    const int target = qBound(bar->minimum(), qRound(offset), bar->maximum());
    const int duration = Animations::scaled(300);
    if (!animated || duration <= 0) {
        bar->setValue(target);
        return;
    }
    auto *animation = new QVariantAnimation(this);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    animation->setDuration(duration);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, bar, [bar](const QVariant &v) { bar->setValue(v.toInt()); });
    m_scrollAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void TableView::scrollToRow(const IndexPath &path, ScrollPosition position, bool animated)
{
    if (rectForRow(path).isNull()) {
        m_pendingScroll.reset();
        return;
    }
    // The row and what the view shows around it are measured now, whatever lies above them.
    measureAround(path, position);
    const QRectF r = rectForRow(path);
    const qreal h = viewport()->height();
    qreal offset = contentOffset();
    switch (position) {
    case ScrollPosition::Top:
        offset = r.top();
        break;
    case ScrollPosition::Middle:
        offset = r.center().y() - h / 2;
        break;
    case ScrollPosition::Bottom:
        offset = r.bottom() - h;
        break;
    case ScrollPosition::None:
        if (r.top() < offset)
            offset = r.top();
        else if (r.bottom() > offset + h)
            offset = r.bottom() - h;
        break;
    }
    // A far move jumps: an animation would run through rows that have only estimates.
    if (qAbs(offset - contentOffset()) > 2 * h)
        animated = false;
    setContentOffset(offset, animated);
    layoutVisible();
    if (animated && m_scrollAnimation && m_scrollAnimation->state() == QAbstractAnimation::Running) {
        // The rows it passed were measured on the way: it lands on the row as they are at its end.
        const quint64 serial = ++m_scrollSerial;
        m_pendingScroll = PendingScroll{path, position, animated, identityAt(path), serial};
        connect(m_scrollAnimation, &QAbstractAnimation::finished, this, [this, serial] {
            if (!m_pendingScroll || m_pendingScroll->serial != serial)
                return;
            const PendingScroll pending = *std::exchange(m_pendingScroll, std::nullopt);
            scrollToRow(pending.path, pending.position, false);
        });
    }
}

std::optional<IndexPath> TableView::pendingScrollRow() const
{
    return m_pendingScroll ? std::optional<IndexPath>(m_pendingScroll->path) : std::nullopt;
}

void TableView::addPullToRefresh(std::function<void()> handler)
{
    m_refreshHandler = std::move(handler);
    KeyActions::reloadKeysPull(this);
}

void TableView::triggerPullToRefresh()
{
    if (!m_refreshHandler || m_refreshing)
        return;
    m_refreshing = true;
    m_refreshSpinner->startAnimating();
    updateScrollRange();
    verticalScrollBar()->setValue(0);
    layoutVisible();
    m_refreshHandler();
}

void TableView::stopRefreshAnimation()
{
    if (!m_refreshing)
        return;
    m_refreshing = false;
    m_refreshSpinner->stopAnimating();
    updateScrollRange();
    layoutVisible();
}

void TableView::addInfiniteScrolling(std::function<void()> handler)
{
    m_moreHandler = std::move(handler);
}

void TableView::setShowsInfiniteScrolling(bool shows)
{
    m_showsInfiniteScrolling = shows;
    if (!shows)
        stopInfiniteScrollingAnimation();
}

void TableView::checkInfiniteScrolling()
{
    // The end of rows still being measured is not the end of the list.
    if (m_refreshing || isMeasuringRows())
        return;
    triggerInfiniteScrolling();
}

void TableView::triggerInfiniteScrolling()
{
    if (!m_moreHandler || m_loadingMore || !m_showsInfiniteScrolling)
        return;
    m_loadingMore = true;
    m_moreSpinner->startAnimating();
    updateScrollRange();
    layoutVisible();
    m_moreHandler();
}

void TableView::stopInfiniteScrollingAnimation()
{
    if (!m_loadingMore)
        return;
    m_loadingMore = false;
    m_moreSpinner->stopAnimating();
    updateScrollRange();
    layoutVisible();
}

void TableView::scrollContentsBy(int, int)
{
    // The view moved back to its anchor: what the member sees stays where it was, and whoever
    // moved it lays it out.
    if (m_keepingView) {
        viewport()->update();
        return;
    }
    layoutVisible();
    // Every row moved, so the whole view is drawn again anyway. Asking for it as one rectangle
    // keeps each picture's clip a rectangle, which Qt copies; the patchwork of the rows' old and
    // new places would make it blend every picture on worker threads instead.
    viewport()->update();
    if (m_delegate)
        m_delegate->didScroll(this);
    emit scrolled();
}

void TableView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    layoutVisible();
}

void TableView::wheelEvent(QWheelEvent *event)
{
    QScrollBar *bar = verticalScrollBar();
    const int before = bar->value();
    const int delta = event->angleDelta().y();
    // Wheel events closer together than this belong to one turn of the wheel.
    if (!m_wheelClock.isValid() || m_wheelClock.elapsed() > WheelRestMs) {
        m_pullAccumulated = 0;
        m_pullSpent = false;
        m_turnStartedAtTop = before == bar->minimum();
    }
    m_wheelClock.start();
    QAbstractScrollArea::wheelEvent(event);
    if (bar->value() != before || delta == 0) {
        m_pullAccumulated = 0;
        m_turnStartedAtTop = false;
        return;
    }
    if (delta > 0 && bar->value() == bar->minimum()) {
        // A deliberate pull: a turn of the wheel that began with the list at the top and travels
        // past the threshold; one refresh per turn, none while one runs.
        if (!m_turnStartedAtTop || m_pullSpent || m_refreshing)
            return;
        m_pullAccumulated += delta;
        if (m_pullAccumulated >= PullThreshold) {
            m_pullAccumulated = 0;
            m_pullSpent = true;
            triggerPullToRefresh();
        }
    } else if (delta < 0 && bar->value() == bar->maximum()) {
        m_pullAccumulated = 0;
        checkInfiniteScrolling();
    }
}

void TableView::keyPressEvent(QKeyEvent *event)
{
    if (m_refreshHandler && KeyActions::isReloadKey(event)) {
        if (!event->isAutoRepeat())
            triggerPullToRefresh();
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    QWidget *focus = QApplication::focusWidget();
    // Keys the focus left unused: from the list itself or one of its rows' actions, never from a
    // field being typed in (its own header's search field among them).
    const bool fromRows = focus == this || (cellHoldingFocus() && !Keyboard::isTextInput(focus));
    if (fromRows && modifiers == Qt::NoModifier && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        if (ClickGuard::isHeld(this))
            return;
        const int step = event->key() == Qt::Key_Down ? 1 : -1;
        const std::optional<IndexPath> next = m_current ? rowNextTo(*m_current, step) : firstRowInView();
        // Up from the first hit goes back to the search typed.
        if (!next && step < 0 && m_searchField && m_searchField->isVisible() && m_searchField->isEnabled()) {
            m_searchField->setFocus(Qt::BacktabFocusReason);
            return;
        }
        if (next) {
            if (focus != this)
                setFocus(Qt::OtherFocusReason);
            makeCurrent(*next);
            return;
        }
        if (m_current) {
            // Past the last row: the end of the list, which asks for more; past the first, its top.
            verticalScrollBar()->triggerAction(step > 0 ? QAbstractSlider::SliderToMaximum
                                                        : QAbstractSlider::SliderToMinimum);
            return;
        }
    }
    const bool menuKey = (event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
        (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
    if (fromRows && menuKey) {
        if (!event->isAutoRepeat() && !ClickGuard::isHeld(this))
            openContextMenu();
        return;
    }
    if (fromRows && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier && !FocusRing::isActivationKey(event) &&
        !event->text().isEmpty() && event->text().at(0).isPrint() && findByTyping(event->text()))
        return;
    if (focus == this && m_current && FocusRing::isActivationKey(event)) {
        // The row acts as a tap on it would, once for a key held or pressed twice.
        if (m_keyActivation.accept(event) && !ClickGuard::isHeld(this) && m_allowsSelection) {
            const IndexPath path = *m_current;
            selectRow(path);
            if (m_delegate)
                m_delegate->didSelectRow(this, path);
        }
        return;
    }
    // Home and End go to the list's two ends, as the scroll bar's own actions do.
    if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)) {
        verticalScrollBar()->triggerAction(event->key() == Qt::Key_Home ? QAbstractSlider::SliderToMinimum
                                                                        : QAbstractSlider::SliderToMaximum);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// ---- the keyboard's current row ----

void TableView::openContextMenu()
{
    // Where a right click would be: on the row's action that has the focus, else on the row.
    QPoint at;
    QWidget *focus = QApplication::focusWidget();
    if (TableViewCell *cell = cellHoldingFocus(); cell && focus != cell) {
        at = focus->mapTo(viewport(), focus->rect().center());
    } else if (m_current) {
        revealRow(*m_current);
        const QRectF row = rectForRow(*m_current).translated(0, -contentOffset());
        if (row.isNull())
            return;
        at = QPoint(viewport()->width() / 2, int(row.center().y()));
    } else {
        return;
    }
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at), Qt::NoModifier);
    QCoreApplication::sendEvent(viewport(), &menu);
}

bool TableView::findByTyping(const QString &typed)
{
    if (!m_delegate || m_sections.empty())
        return false;
    const bool goesOn = m_typedClock.isValid() && m_typedClock.elapsed() < QApplication::keyboardInputInterval();
    m_typedClock.start();
    m_typed = goesOn ? m_typed + typed : typed;
    // One letter again and again steps through the rows starting with it.
    const bool oneLetter =
        std::all_of(m_typed.cbegin(), m_typed.cend(),
                    [first = m_typed.at(0).toCaseFolded()](QChar c) { return c.toCaseFolded() == first; });
    const QString word = oneLetter ? m_typed.left(1) : m_typed;
    QList<IndexPath> rows;
    for (int section = 0; section < int(m_sections.size()); ++section) {
        for (int row = 0; row < numberOfRows(section); ++row)
            rows.append({section, row});
    }
    if (rows.isEmpty())
        return false;
    // From the current row itself while a word grows; from the one after it for a new letter.
    qsizetype start = m_current ? rows.indexOf(*m_current) : -1;
    if (start < 0 || !(goesOn && !oneLetter))
        start += 1;
    bool anyText = false;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const IndexPath path = rows.at((start + i) % rows.size());
        const QString text = m_delegate->textForRow(this, path);
        anyText = anyText || !text.isNull();
        if (!text.startsWith(word, Qt::CaseInsensitive))
            continue;
        if (QApplication::focusWidget() != this)
            setFocus(Qt::OtherFocusReason);
        makeCurrent(path);
        return true;
    }
    // A list with text for its rows takes the key, found or not.
    return anyText;
}

bool TableView::showsCurrentRow() const
{
    if (!m_current || !m_showsRowRing)
        return false;
    return QApplication::focusWidget() == this || cellHoldingFocus() != nullptr;
}

TableViewCell *TableView::cellHoldingFocus() const
{
    for (QWidget *w = QApplication::focusWidget(); w && w != viewport(); w = w->parentWidget()) {
        if (w->parentWidget() == viewport()) {
            auto *cell = qobject_cast<TableViewCell *>(w);
            return cell && cell->m_indexPath.isValid() && m_visible.value(cell->m_indexPath) == cell ? cell : nullptr;
        }
    }
    return nullptr;
}

std::optional<IndexPath> TableView::rowNextTo(const IndexPath &path, int step)
{
    const int sections = int(m_sections.size());
    int section = path.section;
    int row = path.row;
    for (;;) {
        row += step;
        while (row < 0 || row >= numberOfRows(section)) {
            section += step;
            if (section < 0 || section >= sections)
                return std::nullopt;
            row = step > 0 ? 0 : numberOfRows(section) - 1;
        }
        // A row of no height is skipped, so its height is known first.
        measureKeepingView([&] { return measureUnit(section, row); });
        if (m_sections[size_t(section)].rowHeights[size_t(row)] > 0)
            return IndexPath{section, row};
    }
}

std::optional<IndexPath> TableView::firstRowInView()
{
    const QList<IndexPath> shown = indexPathsForVisibleRows();
    const qreal top = contentOffset();
    for (const IndexPath &path : shown) {
        if (rectForRow(path).top() >= top - 1)
            return path;
    }
    if (!shown.isEmpty())
        return shown.first();
    return rowNextTo(IndexPath{0, -1}, 1);
}

void TableView::revealRow(const IndexPath &path)
{
    if (rectForRow(path).isNull())
        return;
    measureAround(path, ScrollPosition::None);
    const QRectF r = rectForRow(path);
    const qreal h = viewport()->height();
    const qreal offset = contentOffset();
    // A row taller than the list shows from its top.
    if (r.top() < offset || r.height() > h)
        setContentOffset(r.top());
    else if (r.bottom() > offset + h)
        setContentOffset(r.bottom() - h);
}

QVariant TableView::identityAt(const IndexPath &path)
{
    if (!m_dataSource || path.section < 0 || path.section >= int(m_sections.size()) || path.row < 0 ||
        path.row >= numberOfRows(path.section))
        return {};
    return m_dataSource->identityOfRow(this, path);
}

void TableView::setCurrentPath(const std::optional<IndexPath> &path)
{
    if (path == m_current && !m_currentIdentity.isNull())
        return;
    m_current = path;
    m_currentIdentity = path ? identityAt(*path) : QVariant();
}

std::optional<IndexPath> TableView::followRow(const IndexPath &path, const QVariant &identity, int sections,
                                              const std::function<int(int)> &rowsIn)
{
    const auto has = [&](int section, int row) {
        return section >= 0 && section < sections && row >= 0 && row < rowsIn(section);
    };
    if (identity.isNull())
        return has(path.section, path.row) ? std::optional<IndexPath>(path) : std::nullopt;
    const auto is = [&](int section, int row) { return m_dataSource->identityOfRow(this, {section, row}) == identity; };
    // Rows come or go a few at a time above it: its section first, outwards from its old number.
    if (path.section >= 0 && path.section < sections) {
        const int rows = rowsIn(path.section);
        const int from = qBound(0, path.row, qMax(0, rows - 1));
        for (int distance = 0; from - distance >= 0 || from + distance < rows; ++distance) {
            if (from + distance < rows && is(path.section, from + distance))
                return IndexPath{path.section, from + distance};
            if (distance > 0 && from - distance >= 0 && is(path.section, from - distance))
                return IndexPath{path.section, from - distance};
        }
    }
    // Then the sections around it (an item moved to another, sections added or dropped above).
    for (int distance = 1; path.section - distance >= 0 || path.section + distance < sections; ++distance) {
        for (const int section : {path.section + distance, path.section - distance}) {
            if (section < 0 || section >= sections)
                continue;
            for (int row = 0, rows = rowsIn(section); row < rows; ++row) {
                if (is(section, row))
                    return IndexPath{section, row};
            }
        }
    }
    return std::nullopt;
}

void TableView::followRows(int sections, const std::function<int(int)> &rowsIn)
{
    if (m_selected) {
        m_selected = followRow(*m_selected, m_selectedIdentity, sections, rowsIn);
        if (!m_selected)
            m_selectedIdentity.clear();
    }
    if (m_current) {
        m_current = followRow(*m_current, m_currentIdentity, sections, rowsIn);
        if (!m_current) {
            m_currentIdentity.clear();
            m_restoreAction = -1;
        }
    }
    if (m_pendingScroll) {
        if (const std::optional<IndexPath> place =
                followRow(m_pendingScroll->path, m_pendingScroll->identity, sections, rowsIn))
            m_pendingScroll->path = *place;
        else
            m_pendingScroll.reset();
    }
}

void TableView::setCurrentRow(const IndexPath &path)
{
    makeCurrent(path);
}

void TableView::makeCurrent(const IndexPath &path)
{
    setCurrentPath(path);
    m_showsRowRing = true;
    m_restoreAction = -1;
    revealRow(path);
    placeRowRing();
}

void TableView::placeRowRing()
{
    TableViewCell *cell = showsCurrentRow() ? m_visible.value(*m_current) : nullptr;
    if (!cell) {
        if (m_rowRing->isVisible())
            m_rowRing->hide();
        return;
    }
    if (m_rowRing->geometry() != cell->geometry())
        m_rowRing->setGeometry(cell->geometry());
    m_rowRing->raise();
    m_rowRing->show();
}

void TableView::focusChanged(QWidget *now)
{
    if (!now || !isAncestorOf(now)) {
        if (m_rowRing->isVisible())
            placeRowRing();
        return;
    }
    if (TableViewCell *cell = cellHoldingFocus()) {
        // An action of a row took the focus (Tab, or back from its reused cell): its row is the
        // current one.
        setCurrentPath(cell->m_indexPath);
        m_showsRowRing = true;
    }
    if (viewport()->isAncestorOf(now)) {
        // What took the focus in the list (a row's action, a field of its header or footer) shows
        // whole.
        const QRect box(now->mapTo(viewport(), QPoint(0, 0)), now->size());
        if (box.top() < 0)
            setContentOffset(contentOffset() + box.top());
        else if (box.bottom() >= viewport()->height())
            setContentOffset(contentOffset() + box.bottom() + 1 - viewport()->height());
    }
    placeRowRing();
}

void TableView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        if (!m_current)
            setCurrentPath(firstRowInView());
        m_showsRowRing = m_current.has_value();
    } else if (event->reason() == Qt::MouseFocusReason) {
        m_showsRowRing = false;
    }
    placeRowRing();
}

void TableView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    placeRowRing();
}

bool TableView::focusNextPrevChild(bool next)
{
    if (isVisible() && tabWithinList(next))
        return true;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

bool TableView::tabWithinList(bool next)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    // The list's own header and footer: their widgets in reading order, then the rows (after the
    // header) or out of the list (after the footer).
    for (QWidget *band : {m_tableHeader.data(), m_tableFooter.data()}) {
        if (!band || !band->isAncestorOf(focus))
            continue;
        const QList<QWidget *> widgets = tabStopsIn(band);
        const qsizetype at = actionHolding(widgets, focus) + (next ? 1 : -1);
        if (at >= 0 && at < widgets.size()) {
            widgets[at]->setFocus(reason);
            return true;
        }
        const bool towardsRows = (band == m_tableHeader) == next;
        if (!towardsRows)
            return leaveList(next);
        setFocus(reason);
        if (!next) {
            if (const auto last = rowNextTo(IndexPath{int(m_sections.size()), 0}, -1))
                makeCurrent(*last);
        }
        return true;
    }
    if (TableViewCell *cell = cellHoldingFocus()) {
        const IndexPath path = cell->m_indexPath;
        const QList<QWidget *> actions = tabStopsIn(cell);
        qsizetype at = actionHolding(actions, focus);
        if (at < 0) {
            // The action was hidden while it had the focus: the row takes it.
            setFocus(Qt::OtherFocusReason);
            return true;
        }
        setCurrentPath(path);
        m_showsRowRing = true;
        at += next ? 1 : -1;
        if (at >= 0 && at < actions.size()) {
            actions[at]->setFocus(reason);
            return true;
        }
        // Before the row's first action, the row itself; after its last, the next row.
        setFocus(reason);
        if (next) {
            if (const auto after = rowNextTo(path, 1))
                makeCurrent(*after);
            else if (!moveToBand(m_tableFooter, true))
                leaveList(true);
        }
        placeRowRing();
        return true;
    }
    if (focus != this)
        return false;
    if (!m_current) {
        setCurrentPath(firstRowInView());
        if (!m_current)
            return leaveList(next);
    }
    if (next) {
        revealRow(*m_current);
        if (TableViewCell *cell = m_visible.value(*m_current)) {
            const QList<QWidget *> actions = tabStopsIn(cell);
            if (!actions.isEmpty()) {
                actions.first()->setFocus(reason);
                return true;
            }
        }
        if (const auto after = rowNextTo(*m_current, 1)) {
            makeCurrent(*after);
            return true;
        }
        return moveToBand(m_tableFooter, true) || leaveList(true);
    }
    const auto before = rowNextTo(*m_current, -1);
    if (!before)
        return moveToBand(m_tableHeader, false) || leaveList(false);
    makeCurrent(*before);
    if (TableViewCell *cell = m_visible.value(*before)) {
        const QList<QWidget *> actions = tabStopsIn(cell);
        if (!actions.isEmpty())
            actions.last()->setFocus(reason);
    }
    return true;
}

bool TableView::moveToBand(QWidget *band, bool next)
{
    const QList<QWidget *> widgets = band && band->isVisible() ? tabStopsIn(band) : QList<QWidget *>();
    if (widgets.isEmpty())
        return false;
    (next ? widgets.first() : widgets.last())->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool TableView::leaveList(bool next)
{
    // The next widget of the window's chain outside the list (the list's own widgets follow it
    // in the chain in the order they were made, which is no order of the rows). Inside a pop-up
    // or sheet that keeps Tab, the scope itself takes the key round.
    const QWidget *scope = FocusRing::tabScopeOf(this);
    for (QWidget *w = next ? nextInFocusChain() : previousInFocusChain(); w && w != this;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (isAncestorOf(w) || w->window() != window() || !(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() ||
            !w->isEnabled())
            continue;
        if (scope && !scope->isAncestorOf(w))
            return false;
        w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}
