/*
 * Builds the marketplace list's rows from three parts: text helpers shared with the listing
 * header, ListingRow, which decodes a listing's texts and measures its height before display, and
 * MarketPlaceCell, which shows one prepared row. A row's height is its measured description plus
 * the fixed header, the fixed footer and one spare line of the text font. The cell lays its
 * description out at the same width and with the stored height, so the measurement and the layout
 * must stay in step. The cell keeps a pointer to the row it shows, reads its text height on every
 * layout, and reloads the poster's picture only when the address changes.
 */
#include "marketplace/marketplacecell.h"

#include "feed/feedimages.h"
#include "marketplace/marketparser.h"
#include "platform/html.h"
#include "platform/ui/imageview.h"
#include "platform/ui/textmeasure.h"
#include "shell/shellstyle.h"
#include "shell/textlabel.h"

#include <QFontMetricsF>
#include <QtMath>

namespace {

const QColor TitleColor(0x27, 0x27, 0x27);
const QColor PriceColor(0x29, 0x80, 0xb9);
const QColor FooterColor(0xf0, 0xf0, 0xf0);
// Side of the poster's picture in the cell header; the title and the other texts start to the
// right of it.
constexpr int PictureSize = 50;

using MarketText::textFont;

}

QFont MarketText::textFont()
{
    // Font of every listing description, both in the header and in the cells, and the font their
    // heights are measured with.
    return TextMeasure::systemFont(13);
}

TextLabel *MarketText::label(QWidget *parent, const QFont &font, const QColor &color)
{
    auto *label = new TextLabel(parent);
    label->setFont(font);
    label->setTextColor(color);
    return label;
}

std::pair<TextLabel *, TextLabel *> MarketText::counts(QWidget *bar)
{
    // Each pair is an icon and a label placed 18 points to its right; like sits at x 10 and
    // comment at x 70, and the two labels are returned with like first.
    const auto count = [bar](const QString &picture, int x) {
        auto *icon = new ImageView(bar);
        icon->setImage(FeedImages::tinted(picture, QSize(14, 13), MarketText::GreyText));
        icon->setGeometry(x, 12, 14, 13);
        TextLabel *label = MarketText::label(bar, ShellStyle::systemFont(12), MarketText::GreyText);
        label->setGeometry(x + 18, 8, 40, 20);
        return label;
    };
    return {count(QStringLiteral("photo_like"), 10), count(QStringLiteral("photo_comment"), 70)};
}

qreal MarketText::height(const QString &decodedText, int width)
{
    // An empty description measures 0 without asking TextMeasure, so a listing without text adds
    // no text height.
    return decodedText.isEmpty() ? 0 : TextMeasure::height(decodedText, textFont(), width);
}

std::shared_ptr<ListingRow> ListingRow::prepare(const ListingMarket &listing)
{
    // A single listing is handed to measuredNow, unlike the list overload below, which builds rows
    // without measuring them.
    auto row = std::make_shared<ListingRow>();
    row->listing = listing;
    return measuredNow(std::move(row));
}

// Decodes every shown text once and stores the text height and the row height derived from it, so
// the cell never measures while laying out.
void ListingRow::measure()
{
    title = Html::typedText(listing.lTitle);
    price = ListingPrice::shownText(listing.lPrice, listing.lCurrency);
    postedBy = QStringLiteral("by ") + Html::plainText(listing.lFullname);
    timeStamp = Html::plainText(listing.lTimeStamp);
    text = Html::typedText(listing.lText);
    textHeight = MarketPlaceCell::textHeight(text);
    height = MarketPlaceCell::rowHeight(textHeight);
}

QList<std::shared_ptr<ListingRow>> ListingRow::prepare(const ListingList &listings)
{
    // Each listing gets a row holding only the listing; the rows go to unmeasured without
    // measure() being run here.
    return unmeasured(listings, [](const ListingMarket &listing) {
        auto row = std::make_shared<ListingRow>();
        row->listing = listing;
        return row;
    });
}

qreal MarketPlaceCell::textHeight(const QString &decodedText)
{
    return MarketText::height(decodedText, TextWidth);
}

qreal MarketPlaceCell::rowHeight(qreal textHeight)
{
    // The line spacing is read on the first call and reused; for example a text height of 37.2
    // rounds up to 38 before the header, the footer and that spare line are added.
    static const qreal lineHeight = QFontMetricsF(textFont()).lineSpacing();
    return qCeil(textHeight) + HeaderHeight + FooterHeight + lineHeight;
}

MarketPlaceCell::MarketPlaceCell(QWidget *parent)
    : TableViewCell(ReuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::white);

    m_viewHeader = new QWidget(contentView());
    m_userImageView = new ImageView(m_viewHeader);
    m_userImageView->setGeometry(9, 9, PictureSize, PictureSize);
    m_labelTitle = MarketText::label(m_viewHeader, ShellStyle::boldSystemFont(14), TitleColor);
    m_labelPrice = MarketText::label(m_viewHeader, ShellStyle::boldSystemFont(13), PriceColor);
    m_labelPostedBy = MarketText::label(m_viewHeader, ShellStyle::systemFont(11), MarketText::GreyText);
    m_labelTimeStamp = MarketText::label(m_viewHeader, ShellStyle::systemFont(11), MarketText::GreyText);
    m_labelTimeStamp->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_labelText = MarketText::label(contentView(), textFont(), Qt::black);
    m_labelText->setWrap(TextLabel::Wrap::Anywhere);
    m_labelText->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_viewFooter = new QWidget(contentView());
    ShellStyle::setBackgroundColor(m_viewFooter, FooterColor);
    std::tie(m_labelTotalLike, m_labelTotalComment) = MarketText::counts(m_viewFooter);
}

void MarketPlaceCell::setListing(const ListingRow &row)
{
    // The cell keeps the row's address, not a copy, and layoutSubviews reads the text height
    // through it.
    m_row = &row;
    m_labelTitle->setText(row.title);
    m_labelPrice->setText(row.price);
    m_labelPostedBy->setText(row.postedBy);
    m_labelTimeStamp->setText(row.timeStamp);
    m_labelText->setText(row.text);
    m_labelTotalLike->setText(QString::number(row.listing.totalLike));
    m_labelTotalComment->setText(QString::number(row.listing.totalComment));
    // The picture is asked for again only when the row shows another one.
    if (m_picture != row.listing.lUserImageURL || m_picture.isNull()) {
        m_picture = row.listing.lUserImageURL;
        FeedImages::load(m_userImageView, m_picture, QStringLiteral("no-image.png"), FeedImages::Appearance::Plain);
    }
    // Laid out again at once because the description's height comes from the new row.
    layoutSubviews();
}

void MarketPlaceCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const int w = width();
    m_viewHeader->setGeometry(0, 0, w, HeaderHeight);
    // Texts start at x 68: the picture's 9-point margin, its 50 points and another 9.
    const int textX = 9 + PictureSize + 9;
    m_labelTitle->setGeometry(textX, 8, w - textX - 8, 18);
    m_labelPrice->setGeometry(textX, 27, w - textX - 8, 16);
    // Posted-by and the time share the remaining width in halves, with the time right-aligned and
    // inset 8 points from the right edge.
    m_labelPostedBy->setGeometry(textX, 45, (w - textX) / 2, 16);
    m_labelTimeStamp->setGeometry(textX + (w - textX) / 2, 45, (w - textX) / 2 - 8, 16);
    // Before any row is set, the description takes no height.
    const int th = m_row ? qCeil(m_row->textHeight) : 0;
    // The description uses the fixed TextWidth it was measured at, not the cell's width, so its
    // wrapping matches the stored height.
    m_labelText->setGeometry(5, HeaderHeight + 5, TextWidth, th);
    // The footer starts one point lower and is one point shorter than FooterHeight, so it still
    // ends at the cell's bottom edge while its top line stays uncovered.
    m_viewFooter->setGeometry(0, height() - FooterHeight + 1, w, FooterHeight - 1);
}
