#pragma once

#include "core/entities.h"
#include "core/pager.h"
#include "platform/ui/tableview.h"
#include "platform/ui/viewcontroller.h"

#include <QPointer>
#include <QRect>

class Button;
class PagedList;
class QLabel;
class ActivityIndicator;

// Photos as a grid of square thumbnails, four to a row, under a bar with a back button; a tap lays
// the photo viewer over the grid at that photo. `parentView` picks what is shown: "ProfileView" a
// member's recent photos, "PageView" a page's, "SidebarView" the site's (all paged); anything else
// the photos of album `currentAlbumID`, sent whole. The first page is asked for once, when the
// screen loads, so coming back from the viewer keeps the grid as it was.
class ListPhotoViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int TableInset = 7;
    static constexpr int HeaderHeight = 10;

    explicit ListPhotoViewController(QWidget *parent = nullptr);
    ~ListPhotoViewController() override;

    // Set before the screen loads.
    void setParentView(const QString &view) { m_parentView = view; }
    void setCurrentAlbumID(qint32 albumId) { m_currentAlbumID = albumId; }
    void setCurrentAlbumName(const QString &name) { m_currentAlbumName = name; }
    void setCurrentUserId(qint32 userId) { m_currentUserId = userId; }
    void setCurrentPageId(qint32 pageId) { m_currentPageId = pageId; }
    QString parentView() const { return m_parentView; }
    qint32 currentAlbumID() const { return m_currentAlbumID; }
    qint32 currentUserId() const { return m_currentUserId; }
    qint32 currentPageId() const { return m_currentPageId; }
    // Whether the grid shows recent photos (paged) rather than one album (whole).
    bool showsRecentPhotos() const;

    using PhotoPager = Pager<Photo>;
    const PhotoPager::Items &currentPhotos() const { return m_pager.items(); }
    int page() const { return m_pager.currentPage(); }
    int widthForPhoto() const { return m_widthForPhoto; }
    int heightForPhoto() const { return m_widthForPhoto; }
    QRect standartImageFrame() const { return QRect(0, 0, m_widthForPhoto, m_widthForPhoto); }

    TableView *photoTableView() const { return m_photoTableView; }
    Button *backButton() const { return m_backButton; }
    QLabel *noPhotoLabel() const;
    ActivityIndicator *activityIndicator() const;
    ViewController *photoViewerController() const { return m_photoViewerController; }

    // Lays the viewer over the grid at photo `index`, with every photo of the grid.
    void photoTapped(int index);
    void backButtonPressed();

    // TableViewDataSource, TableViewDelegate
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContent();
    void fetch(const PhotoPager::Ticket &ticket, const PhotoPager::Reply &reply);

    QString m_parentView;
    qint32 m_currentAlbumID = 0;
    QString m_currentAlbumName;
    qint32 m_currentUserId = 0;
    qint32 m_currentPageId = 0;
    int m_widthForPhoto = 0;
    QRect m_frameForIOS7;
    PhotoPager m_pager;
    PagedList *m_list = nullptr;
    QWidget *m_bar = nullptr;
    Button *m_backButton = nullptr;
    TableView *m_photoTableView = nullptr;
    QWidget *m_tableHeader = nullptr;
    QPointer<ViewController> m_photoViewerController;
};
