#pragma once

#include "marketplace/marketmodels.h"
#include "platform/ui/measuredrow.h"
#include "platform/ui/tableview.h"

#include <QColor>
#include <QList>
#include <QString>

#include <memory>
#include <utility>

class ImageView;
class TextLabel;
class QFont;

// The marketplace's text look: descriptions in the 13-point system font, measured at one width.
namespace MarketText {
// The grey of secondary texts: dates, places, counts.
inline const QColor GreyText(0x82, 0x82, 0x82);
QFont textFont();
// A plain-text label in `font` and `color`.
TextLabel *label(QWidget *parent, const QFont &font, const QColor &color);
// The height a decoded description takes at `width` (0 for none).
qreal height(const QString &decodedText, int width);
// The grey like and comment counts of a footer bar, each after its small picture; returns the
// like count's label and the comment count's.
std::pair<TextLabel *, TextLabel *> counts(QWidget *bar);
}

// One listing as the list shows it, prepared once per row: the texts decoded and the
// description measured, so a row is filled and sized without any work while scrolling.
struct ListingRow : MeasuredRow<ListingRow>
{
    ListingMarket listing;
    QString title; // decoded
    QString price; // "<price> <currency>"
    QString postedBy; // "by <name>", decoded
    QString timeStamp; // decoded
    QString text; // decoded description
    qreal textHeight = 0;
    qreal height = 0;

    static std::shared_ptr<ListingRow> prepare(const ListingMarket &listing);
    // List rows, worked out as the table measures them.
    static QList<std::shared_ptr<ListingRow>> prepare(const ListingList &listings);
    void measure();
};

// A listing row: the header with the poster's picture, title, price, poster and time, the
// description, and the footer with the like and comment counts.
class MarketPlaceCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("MarketCellID");
    static constexpr int HeaderHeight = 68;
    static constexpr int FooterHeight = 37;
    static constexpr int TextWidth = 300;

    explicit MarketPlaceCell(QWidget *parent = nullptr);

    // The description's height as the row shows it, and the row's.
    static qreal textHeight(const QString &decodedText);
    static qreal rowHeight(qreal textHeight);

    void setListing(const ListingRow &row);
    const ListingRow *currentListting() const { return m_row; }

    ImageView *userImageView() const { return m_userImageView; }
    TextLabel *labelTitle() const { return m_labelTitle; }
    TextLabel *labelPrice() const { return m_labelPrice; }
    TextLabel *labelPostedBy() const { return m_labelPostedBy; }
    TextLabel *labelTimeStamp() const { return m_labelTimeStamp; }
    TextLabel *labelText() const { return m_labelText; }
    TextLabel *labelTotalLike() const { return m_labelTotalLike; }
    TextLabel *labelTotalComment() const { return m_labelTotalComment; }

protected:
    void layoutSubviews() override;

private:
    const ListingRow *m_row = nullptr;
    QWidget *m_viewHeader;
    QWidget *m_viewFooter;
    ImageView *m_userImageView;
    TextLabel *m_labelTitle;
    TextLabel *m_labelPrice;
    TextLabel *m_labelPostedBy;
    TextLabel *m_labelTimeStamp;
    TextLabel *m_labelText;
    TextLabel *m_labelTotalLike;
    TextLabel *m_labelTotalComment;
    QString m_picture;
};
