/*
 * Turns a search hit into its table row and shows it. SearchRow::measure works out the plain
 * texts, the title cut to TextWidth and one of two fixed heights, once per hit. SearchCell lays
 * its views out at fixed places, showRow copies a measured row's texts and loads its pictures, and
 * layoutSubviews moves the date line up under the type line when the hit has no picture.
 * prepareFirstUse loads fonts and placeholders ahead of the first answer.
 */
#include "people/searchcell.h"

#include "core/phrases.h"
#include "feed/feedimages.h"
#include "platform/html.h"
#include "platform/ui/imageloader.h"
#include "platform/ui/imageview.h"
#include "shell/shellstyle.h"

#include <QFontMetricsF>
#include <QLabel>

namespace {

// Shown in both picture views until, or instead of, the real image.
const QString Placeholder = QStringLiteral("no-image.png");

constexpr QRect UserPicture(10, 10, 60, 60);
constexpr QRect HitPicture(80, 52, 160, 90);
// Where the date line stands under a picture; without one it moves up under the type line.
constexpr QRect DateUnderPicture(80, 147, 230, 15);
// Space between the type line and the date line when there is no picture.
constexpr int DateGap = 5;

QFont typeFont()
{
    return ShellStyle::systemFont(12);
}

QFont dateFont()
{
    return ShellStyle::systemFont(11);
}

}

void SearchRow::measure()
{
    // A missing title becomes empty text.
    title = Html::plainText(result.sTitle.value_or(QString()));
    // Measured with the title label's own font, so the cut text fits the 230-wide label.
    shownTitle = QFontMetricsF(SearchCell::titleFont()).elidedText(title, Qt::ElideRight, SearchCell::TextWidth);
    type = Phrases::itemTypeName(Html::plainText(result.sType.value_or(QString())));
    date = Html::plainText(result.sDate.value_or(QString()));
    hasPicture = result.hasPicture();
    // 169 with a picture, 89 without.
    height = hasPicture ? SearchCell::RowHeightWithPicture : SearchCell::RowHeightWithoutPicture;
}

QList<std::shared_ptr<SearchRow>> SearchRow::prepare(const SearchResults &results)
{
    // Wraps each hit without measuring it; measure runs later.
    return unmeasured(results, [](const SearchResult &result) {
        auto row = std::make_shared<SearchRow>();
        row->result = result;
        return row;
    });
}

QFont SearchCell::titleFont()
{
    return ShellStyle::boldSystemFont(13);
}

SearchCell::SearchCell(QWidget *parent)
    : TableViewCell(ReuseIdentifier, parent)
{
    setBackgroundColor(ShellStyle::color(QStringLiteral("f4f4f4")));
    QWidget *content = contentView();
    m_userImageView = new ImageView(content);
    m_userImageView->setGeometry(UserPicture);
    // Taps pass through the picture to the cell.
    m_userImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_titleLabel = ShellStyle::plainLabel(content, titleFont(), Qt::black, QRect(80, 10, TextWidth, 18));
    const QColor grey = ShellStyle::color(QStringLiteral("828282"));
    m_typeLabel = ShellStyle::plainLabel(content, typeFont(), ShellStyle::color(QStringLiteral("0084c9")),
                                         QRect(80, 30, 230, 16));
    m_subImageView = new ImageView(content);
    m_subImageView->setGeometry(HitPicture);
    m_subImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Starts under the picture; layoutSubviews moves it when there is none.
    m_dateLabel = ShellStyle::plainLabel(content, dateFont(), grey, DateUnderPicture);
    m_separator = new QWidget(content);
    ShellStyle::setBackgroundColor(m_separator, ShellStyle::color(QStringLiteral("dcdcdc")));
}

void SearchCell::prepareFirstUse(qreal pixelRatio)
{
    // Shaping a line loads a font's glyph tables; eliding one also readies the title's measuring.
    const QString sample = QStringLiteral("Harbour club & friends, 5 minutes ago");
    // Results are thrown away; only the work of loading the fonts matters.
    QFontMetricsF(titleFont()).elidedText(sample, Qt::ElideRight, TextWidth);
    for (const QFont &font : {typeFont(), dateFont()})
        QFontMetricsF(font).horizontalAdvance(sample);
    // Placeholders at 60x60 and 160x90, at the screen's pixel ratio.
    for (const QRect &picture : {UserPicture, HitPicture})
        FeedImages::placeholder(Placeholder, picture.size(), pixelRatio);
    // The loader the rows fetch their pictures with, made on first use.
    ImageLoader::shared();
}

void SearchCell::showRow(const SearchRow &row)
{
    m_titleLabel->setText(row.shownTitle);
    m_typeLabel->setText(row.type);
    m_dateLabel->setText(row.date);
    // The member's picture always loads; the hit's only when it has one. Otherwise the view is
    // hidden.
    FeedImages::load(m_userImageView, row.result.sUserImageUrl.value_or(QString()), Placeholder,
                     FeedImages::Appearance::Plain);
    m_isSubImageExisted = row.hasPicture;
    if (m_isSubImageExisted)
        FeedImages::load(m_subImageView, row.result.sImageUrl.value_or(QString()), Placeholder,
                         FeedImages::Appearance::Plain);
    // The date line's place depends on hasPicture, so layout runs now.
    layoutSubviews();
}

void SearchCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    // m_separator is made last in the constructor; until it exists, the views below may not exist
    // either.
    if (!m_separator)
        return;
    m_subImageView->setVisible(m_isSubImageExisted);
    const QRect type = m_typeLabel->geometry();
    // Example without a picture: type line at y 30, height 16, so the date goes to y 30 + 16 + 5 =
    // 51.
    if (m_isSubImageExisted)
        m_dateLabel->setGeometry(DateUnderPicture);
    else
        m_dateLabel->setGeometry(type.x(), type.y() + type.height() + DateGap, DateUnderPicture.width(),
                                 DateUnderPicture.height());
    // A one-pixel line along the cell's bottom edge.
    m_separator->setGeometry(0, height() - 1, width(), 1);
}
