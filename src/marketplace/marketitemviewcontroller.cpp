#include "marketplace/marketitemviewcontroller.h"

#include "core/phrases.h"
#include "feed/feedimages.h"
#include "marketplace/logging.h"
#include "marketplace/marketparser.h"
#include "marketplace/marketplacecell.h"
#include "marketplace/marketplacemanager.h"
#include "platform/html.h"
#include "platform/ui/button.h"
#include "platform/ui/imageloader.h"
#include "platform/ui/imageview.h"
#include "platform/ui/imagezoomviewer.h"
#include "platform/ui/pictureslots.h"
#include "platform/ui/tableview.h"
#include "platform/ui/textmeasure.h"
#include "shell/shellstyle.h"
#include "shell/textlabel.h"

#include <QFontMetricsF>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <QtMath>

namespace {

const QColor FactBackground(0xf0, 0xf0, 0xf0);
constexpr int TitleHeight = 60;
// The title's first line; a longer title takes the lines it needs.
constexpr int TitleLineHeight = 20;
// The title's width in the narrowest header, the phone's list less its margins and the title's:
// measured there, it has room for its lines in any header.
constexpr int TitleWidth = 320 - 2 * 5 - 20;
constexpr int FactHeight = 40;
constexpr int BarHeight = 37;

using MarketText::textFont;

QFont titleFont()
{
    return ShellStyle::boldSystemFont(15);
}

QString likeTitle(bool liked)
{
    return Phrases::decodedPhrase(liked ? QStringLiteral("feed.unlike") : QStringLiteral("feed.like"));
}

}

// Header

ListtingViewInformationVC::ListtingViewInformationVC(QWidget *parent)
    : QWidget(parent)
{
    m_viewTitle = new QWidget(this);
    ShellStyle::setBackgroundColor(m_viewTitle, ShellStyle::color(QStringLiteral("272727")));
    // The title wraps: the listing screen is where it shows whole.
    m_labelTitle = MarketText::label(m_viewTitle, titleFont(), Qt::white);
    m_labelTitle->setWrap(TextLabel::Wrap::Anywhere);
    m_labelTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_labelPrice =
        MarketText::label(m_viewTitle, ShellStyle::boldSystemFont(14), ShellStyle::color(QStringLiteral("2980B9")));

    const auto fact = [this](const QString &caption) {
        auto *row = new QWidget(this);
        ShellStyle::setBackgroundColor(row, Qt::white);
        TextLabel *name = MarketText::label(row, ShellStyle::systemFont(12), MarketText::GreyText);
        name->setText(caption);
        name->setGeometry(10, 10, 80, 20);
        TextLabel *value = MarketText::label(row, ShellStyle::systemFont(13), Qt::black);
        value->setObjectName(QStringLiteral("value"));
        m_factRows.append(row);
        return value;
    };
    m_labelPostedOn = fact(QStringLiteral("Posted on"));
    m_labelCategory = fact(QStringLiteral("Category"));
    m_labelLocation = fact(QStringLiteral("Location"));
    m_labelPostedBy = fact(QStringLiteral("Posted by"));

    m_labelText = MarketText::label(this, textFont(), Qt::black);
    m_labelText->setWrap(TextLabel::Wrap::Anywhere);
    m_labelText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_labelText->setBackgroundColor(Qt::white);

    m_collectionImage = new QScrollArea(this);
    m_collectionImage->setFrameShape(QFrame::NoFrame);
    m_collectionImage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // More pictures than the width holds scroll sideways, by the thin bar under them or a
    // sideways wheel; the bar has room of its own, so it never covers a picture.
    m_collectionImage->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    TableView::useThinScrollBar(m_collectionImage);
    m_collectionImage->setWidgetResizable(false);
    m_strip = new QWidget;
    ShellStyle::setBackgroundColor(m_strip, Qt::white);
    m_collectionImage->setWidget(m_strip);
    ShellStyle::setBackgroundColor(m_collectionImage->viewport(), Qt::white);
    m_pictures = std::make_unique<PictureSlots>(
        m_strip,
        [this](ImageView *cell) {
            cell->setContentMode(ImageView::ContentMode::AspectFill);
            cell->setTapEnabled(true);
            connect(cell, &ImageView::tapped, this, [this, cell] { zoomPicture(cell->tag()); });
        },
        [this](ImageView *cell, int index) {
            cell->setTag(index);
            cell->setGeometry(index * PictureSize, 0, PictureSize, PictureSize);
            FeedImages::load(cell, m_imageLinks.at(index), QStringLiteral("photo-placeholder"),
                             FeedImages::Appearance::Plain);
        });
    connect(m_collectionImage->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &ListtingViewInformationVC::showPicturesInView);
    m_collectionImage->viewport()->installEventFilter(this);

    m_viewCommentLike = new QWidget(this);
    ShellStyle::setBackgroundColor(m_viewCommentLike, FactBackground);
    std::tie(m_labelTotalLike, m_labelTotalComment) = MarketText::counts(m_viewCommentLike);
    const auto barButton = [this](const QString &title) {
        auto *button = new Button(m_viewCommentLike);
        button->setTitle(title);
        button->setFont(ShellStyle::boldSystemFont(12));
        button->setTitleColor(ShellStyle::color(QStringLiteral("2980B9")));
        button->setTitleColor(MarketText::GreyText, Button::Disabled);
        return button;
    };
    m_buttonLike = barButton(likeTitle(false));
    m_buttonComment = barButton(Phrases::decodedPhrase(QStringLiteral("feed.comment")));
    m_btOption = barButton(QString());
    // Reporting a listing is not offered.
    m_btOption->hide();
}

int ListtingViewInformationVC::heightFor(const QString &decodedText)
{
    const qreal th = MarketText::height(decodedText, TextWidth);
    return qCeil(th + QFontMetricsF(textFont()).lineSpacing() + 341 + (StripHeight - PictureSize));
}

void ListtingViewInformationVC::setListing(const ListingMarket &listing)
{
    m_text = Html::typedText(listing.lText);
    m_textHeight = MarketText::height(m_text, TextWidth);
    const QString title = Html::typedText(listing.lTitle);
    m_labelTitle->setText(title);
    // The lines past the first push the price and everything under the title bar down.
    const int titleHeight = qCeil(TextMeasure::height(title, titleFont(), TitleWidth));
    m_titleExtra = qMax(0, titleHeight - TitleLineHeight);
    m_labelPrice->setText(ListingPrice::shownText(listing.lPrice, listing.lCurrency));
    m_labelPostedOn->setText(Html::plainText(listing.lTimeStamp));
    const QString category = Html::plainText(listing.category.value_or(QString())).trimmed();
    m_labelCategory->setText(category);
    // A listing filed under no category shows no empty "Category" row: the rows under it move up.
    m_labelCategory->parentWidget()->setHidden(category.isEmpty());
    m_labelPostedBy->setText(Html::plainText(listing.lFullname));
    // A part the listing leaves out leaves no blank; without either there is no "Location" row.
    QStringList location{Html::typedText(listing.lCity).trimmed(), Html::plainText(listing.lCountryName).trimmed()};
    location.removeAll(QString());
    m_labelLocation->setText(location.join(QStringLiteral(", ")));
    m_labelLocation->parentWidget()->setHidden(location.isEmpty());
    m_labelText->setText(m_text);
    m_labelTotalLike->setText(QString::number(listing.totalLike));
    m_labelTotalComment->setText(QString::number(listing.totalComment));

    m_imageLinks = listing.lArrayImage.value_or(QStringList());
    // A listing without pictures shows no strip: the bar under it moves up.
    m_collectionImage->setHidden(m_imageLinks.isEmpty());
    const int cells = int(m_imageLinks.size());
    m_pictures->reset(cells);
    m_strip->resize(cells * PictureSize, PictureSize);
    showPicturesInView();
    resize(320, heightFor(m_text) + m_titleExtra - hiddenFactsHeight() - hiddenStripHeight());
    layoutHeader();
}

ListtingViewInformationVC::~ListtingViewInformationVC() = default;

QList<ImageView *> ListtingViewInformationVC::imageCells() const
{
    return m_pictures->shown();
}

ImageView *ListtingViewInformationVC::imageCell(int index) const
{
    return m_pictures->viewAt(index);
}

void ListtingViewInformationVC::showPicturesInView()
{
    // The pictures the strip's view shows, and one at either side of it.
    const int left = m_collectionImage->horizontalScrollBar()->value();
    const int right = left + m_collectionImage->viewport()->width();
    m_pictures->showRange(left / PictureSize - 1, right / PictureSize + 1);
}

bool ListtingViewInformationVC::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_collectionImage->viewport() && event->type() == QEvent::Resize)
        showPicturesInView();
    return QWidget::eventFilter(watched, event);
}

void ListtingViewInformationVC::zoomPicture(int index)
{
    const QUrl url(m_imageLinks.value(index));
    if (!ImageLoader::isLoadable(url))
        return;
    QPointer<ListtingViewInformationVC> self(this);
    ImageLoader::shared().load(url, this, [self](const QImage &image) {
        if (self && !image.isNull())
            ImageZoomViewer::open(image, self->window());
    });
}

void ListtingViewInformationVC::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutHeader();
}

int ListtingViewInformationVC::hiddenStripHeight() const
{
    // The strip and the point of space under it.
    return m_collectionImage->isHidden() ? StripHeight + 1 : 0;
}

int ListtingViewInformationVC::hiddenFactsHeight() const
{
    int hidden = 0;
    for (const QWidget *row : m_factRows)
        hidden += row->isHidden() ? FactHeight : 0;
    return hidden;
}

void ListtingViewInformationVC::layoutHeader()
{
    const int w = width();
    const int th = qCeil(m_textHeight);
    // Rows hidden move what follows up; the title's extra lines move it down.
    const int up = hiddenFactsHeight() - m_titleExtra;
    m_viewTitle->setGeometry(0, 0, w, TitleHeight + m_titleExtra);
    m_labelTitle->setGeometry(10, 8, w - 20, TitleLineHeight + m_titleExtra);
    m_labelPrice->setGeometry(10, 32 + m_titleExtra, w - 20, 20);
    int top = TitleHeight + m_titleExtra;
    for (QWidget *row : std::as_const(m_factRows)) {
        if (row->isHidden())
            continue;
        row->setGeometry(0, top, w, FactHeight - 1);
        if (auto *value = row->findChild<TextLabel *>(QStringLiteral("value")))
            value->setGeometry(95, 10, w - 105, 20);
        top += FactHeight;
    }
    m_labelText->setGeometry(0, TextTop - up, w, th + 15);
    m_collectionImage->setGeometry(0, TextTop - up + th + 15, w, StripHeight);
    m_viewCommentLike->setGeometry(0, th + 324 - up - hiddenStripHeight() + (StripHeight - PictureSize), w, BarHeight);
    m_buttonLike->setGeometry(w - 150, 3, 70, 30);
    m_buttonComment->setGeometry(w - 75, 3, 70, 30);
}

// Screen

namespace {

ItemViewController::Shape listingShape()
{
    ItemViewController::Shape shape;
    shape.itemType = QStringLiteral("marketplace");
    shape.tableMargins = QMargins(5, 5, 5, 5);
    shape.pullToRefresh = true;
    shape.comments = CommentThread::OlderPages::OnTopReversed;
    shape.like = LikeToggle::Mode::Confirmed;
    return shape;
}

}

MarketItemViewController::MarketItemViewController(QWidget *parent)
    : ItemViewController(listingShape(), parent)
{
}

void MarketItemViewController::requestItem()
{
    const quint64 request = ++m_listingRequests;
    Api::call<ListingMarket>(
        MarketPlaceManager::listingOperation(m_listtingID), this,
        [this, request](const ListingMarket &listing) {
            // Only the latest request speaks for the screen.
            if (request != m_listingRequests)
                return;
            listingArrived(listing);
        },
        [this, request](const Api::Error &error) {
            if (request != m_listingRequests)
                return;
            qCInfo(lcMarketplace).noquote() << "Listing" << m_listtingID << "failed:" << error.description;
            // A listing shown stays; the indicator stops, and the member can pull again.
            itemFailed();
        });
}

void MarketItemViewController::listingArrived(const ListingMarket &listing)
{
    m_itemObject = listing;
    m_numberComments = listing.totalComment;

    auto *header = ListtingViewInformationVC::customView();
    header->setListing(listing);
    setHeaderButtons(header->buttonLike(), header->buttonComment());
    setHeader(header);
    // An answer without an id names no listing the member could like or comment on; one with an id
    // is acted on as the listing the screen asked for, whatever id it carries.
    const qint32 acted = listing.lListtingID != 0 ? m_listtingID : 0;
    header->buttonComment()->setVisible(acted != 0);

    // The comments start over from page 1 whenever the listing arrives (a refresh included).
    itemArrived(
        {acted, listing.isLike, listing.totalLike, true, listing.totalComment, Html::typedText(listing.lTitle)});
}

void MarketItemViewController::commentAdded()
{
    ++m_numberComments;
    if (m_itemObject)
        m_itemObject->totalComment = m_numberComments;
    if (ListtingViewInformationVC *header = headerView())
        header->labelTotalComment()->setText(QString::number(m_numberComments));
}

void MarketItemViewController::showLike(bool liked, int count)
{
    if (m_itemObject) {
        m_itemObject->isLike = liked;
        m_itemObject->totalLike = count;
    }
    ListtingViewInformationVC *header = headerView();
    if (!header)
        return;
    header->buttonLike()->setTitle(likeTitle(liked));
    header->labelTotalLike()->setText(QString::number(count));
}
