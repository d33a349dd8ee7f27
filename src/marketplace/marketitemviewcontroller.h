#pragma once

#include "feed/itemviewcontroller.h"
#include "marketplace/marketmodels.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class Button;
class ImageView;
class PictureSlots;
class QScrollArea;
class TextLabel;

// The header of the listing screen: the title bar with the price, the facts (posted on, category,
// location, posted by), the description, the strip of pictures and the bar with the counts and the
// like and comment buttons. Site texts are decoded once, when the listing is set.
class ListtingViewInformationVC : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PictureSize = 80;
    // The picture strip: a row of pictures and the room of its sideways scroll bar under them.
    static constexpr int StripHeight = PictureSize + TableView::ThinScrollBarExtent;
    static constexpr int TextTop = 228;
    static constexpr int TextWidth = 300;

    explicit ListtingViewInformationVC(QWidget *parent = nullptr);
    ~ListtingViewInformationVC() override;
    static ListtingViewInformationVC *customView() { return new ListtingViewInformationVC; }

    // Fills the header from `listing` and sizes it to the width of 320.
    void setListing(const ListingMarket &listing);
    // The header's height for a decoded description.
    static int heightFor(const QString &decodedText);
    // The rows of facts the listing leaves empty take no room.
    int hiddenFactsHeight() const;
    // What a listing without pictures saves: the strip is hidden.
    int hiddenStripHeight() const;

    QString text() const { return m_text; }
    TextLabel *labelTitle() const { return m_labelTitle; }
    TextLabel *labelPrice() const { return m_labelPrice; }
    TextLabel *labelPostedOn() const { return m_labelPostedOn; }
    TextLabel *labelCategory() const { return m_labelCategory; }
    TextLabel *labelPostedBy() const { return m_labelPostedBy; }
    TextLabel *labelLocation() const { return m_labelLocation; }
    TextLabel *labelText() const { return m_labelText; }
    TextLabel *labelTotalLike() const { return m_labelTotalLike; }
    TextLabel *labelTotalComment() const { return m_labelTotalComment; }
    Button *buttonLike() const { return m_buttonLike; }
    Button *buttonComment() const { return m_buttonComment; }
    Button *btOption() const { return m_btOption; }
    QScrollArea *collectionImage() const { return m_collectionImage; }
    // The picture cells made, in order: those in the strip's view and next to it, a listing with
    // thousands of pictures makes the others as the strip scrolls to them.
    QList<ImageView *> imageCells() const;
    // The cell of picture `index`, or null while it is out of the strip's view.
    ImageView *imageCell(int index) const;
    // The picture addresses the cells show (empty for the placeholder).
    const QStringList &imageLinks() const { return m_imageLinks; }

    // A tap on picture `index`: its full picture opens over the window.
    void zoomPicture(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutHeader();
    void showPicturesInView();

    QString m_text;
    qreal m_textHeight = 0;
    // How much taller than one line the title is.
    int m_titleExtra = 0;
    QWidget *m_viewTitle;
    TextLabel *m_labelTitle;
    TextLabel *m_labelPrice;
    TextLabel *m_labelPostedOn;
    TextLabel *m_labelCategory;
    TextLabel *m_labelLocation;
    TextLabel *m_labelPostedBy;
    QList<QWidget *> m_factRows;
    TextLabel *m_labelText;
    QScrollArea *m_collectionImage;
    QWidget *m_strip;
    std::unique_ptr<PictureSlots> m_pictures;
    QStringList m_imageLinks;
    QWidget *m_viewCommentLike;
    TextLabel *m_labelTotalLike;
    TextLabel *m_labelTotalComment;
    Button *m_buttonLike;
    Button *m_buttonComment;
    Button *m_btOption;
};

// One listing with its comments: the header, the "Load more comments" row and the comments, the
// comment bar at the bottom. Opened by id (lists, feed rows, notification rows, pushes); the
// listing is loaded first, then its first page of comments. Pull-to-refresh loads both again,
// with a new header in place of the old one.
class MarketItemViewController : public ItemViewController
{
    Q_OBJECT
public:
    explicit MarketItemViewController(QWidget *parent = nullptr);

    void setListtingID(qint32 listingId) { m_listtingID = listingId; }
    qint32 listtingID() const { return m_listtingID; }
    // The listing as the list knew it; the screen shows what the site answers.
    void setItemObject(const ListingMarket &listing) { m_itemObject = listing; }
    const std::optional<ListingMarket> &itemObject() const { return m_itemObject; }
    int numberComments() const { return m_numberComments; }

    TableView *marketTableView() const { return itemTable(); }
    ListtingViewInformationVC *headerView() const { return qobject_cast<ListtingViewInformationVC *>(header()); }

    void reloadListingView() { reloadItem(); }

protected:
    void requestItem() override;
    void showLike(bool liked, int count) override;
    void commentAdded() override;

private:
    void listingArrived(const ListingMarket &listing);

    qint32 m_listtingID = 0;
    std::optional<ListingMarket> m_itemObject;
    int m_numberComments = 0;
    quint64 m_listingRequests = 0;
};
