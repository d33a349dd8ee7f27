#pragma once

#include "core/pager.h"
#include "core/rowcache.h"
#include "photos/albumcell.h"
#include "platform/ui/tableview.h"
#include "shell/nagationbaseviewcontroller.h"

#include <QHash>

class ActivityIndicator;
class Button;
class ImageView;
class PagedList;
class QLabel;
class TextLabel;

// Photo albums as cards under a row that leads to the recent photos. `superViewName` picks what is
// listed: "ProfileView" a member's albums, "PageView" a page's (both paged, inside their host
// without the top bar), anything else the site's (sent whole). The list is loaded from its first
// page each time the screen appears; a card opens the album's photos.
class ListAlbumViewController : public NagationBaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int HeaderHeight = 60;
    static constexpr int SectionGap = 15;

    explicit ListAlbumViewController(QWidget *parent = nullptr);
    ~ListAlbumViewController() override;

    // Set before the screen loads.
    void setSuperViewName(const QString &name) { m_superViewName = name; }
    void setCurrentUserID(qint32 userId) { m_currentUserID = userId; }
    void setCurrentPageID(qint32 pageId) { m_currentPageID = pageId; }
    QString superViewName() const { return m_superViewName; }
    qint32 currentUserID() const { return m_currentUserID; }
    qint32 currentPageID() const { return m_currentPageID; }

    using AlbumPager = Pager<Album>;
    const AlbumPager::Items &currentAlbums() const { return m_pager.items(); }
    int page() const { return m_pager.currentPage(); }

    TableView *albumTableView() const { return m_albumTableView; }
    Button *recentPhotoView() const { return m_recentPhotoView; }
    TextLabel *recentPhotoLabel() const { return m_recentPhotoLabel; }
    TextLabel *touchHereLabel() const { return m_touchHereLabel; }
    QLabel *noPhotoLabel() const;
    ActivityIndicator *activityIndicator() const;

    void recentPhotoViewTapped();

    // TableViewDataSource, TableViewDelegate
    int numberOfSections(TableView *table) override;
    int numberOfRows(TableView *table, int section) override;
    QVariant identityOfRow(TableView *table, const IndexPath &path) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    qreal heightForHeader(TableView *table, int section) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;

signals:
    // Every route the screen opens (tests and diagnostics).
    void routeOpened(const Route &route);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Mode { Member, Page, Site };
    Mode mode() const;
    void buildHeader();
    void layoutContent();
    void fetch(const AlbumPager::Ticket &ticket, const AlbumPager::Reply &reply);
    const PhotoAlbumRow &rowFor(const std::shared_ptr<Album> &album);
    void open(const Route &route);

    QString m_superViewName;
    qint32 m_currentUserID = 0;
    qint32 m_currentPageID = 0;
    AlbumPager m_pager;
    PagedList *m_list = nullptr;
    RowCache<Album, PhotoAlbumRow> m_rows;
    TableView *m_albumTableView = nullptr;
    Button *m_recentPhotoView = nullptr;
    TextLabel *m_recentPhotoLabel = nullptr;
    ImageView *m_recentPhotoImageView = nullptr;
    TextLabel *m_touchHereLabel = nullptr;
};
