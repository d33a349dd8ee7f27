#pragma once

#include "core/pager.h"
#include "music/musicmodels.h"
#include "platform/ui/tableview.h"
#include "shell/forumbaseviewcontroller.h"

#include <memory>

class PagedList;

// The songs of one music album: a row with the album's cover, name and counts, then its songs as
// numbered rows, page by page until the site's total, with pull-to-refresh. A song row opens the
// song screen; the album row opens nothing.
class ListTrackAlbumVC : public ForumBaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int AlbumRowHeight = 80;
    static constexpr int TrackRowHeight = 50;
    static constexpr int SectionHeaderHeight = 10;

    explicit ListTrackAlbumVC(QWidget *parent = nullptr);
    ~ListTrackAlbumVC() override;

    void setAlbumObj(const std::shared_ptr<AlbumObject> &album);
    std::shared_ptr<AlbumObject> albumObj() const { return m_albumObj; }

    TableView *albumTableView() const { return m_albumTableView; }
    const Pager<SongObject> &pager() const { return *m_pager; }
    PagedList *list() const { return m_list; }

    // TableViewDataSource / TableViewDelegate
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    qreal heightForHeader(TableView *table, int section) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fetch(const PagerBase::Ticket &ticket, const Pager<SongObject>::Reply &reply);

    std::shared_ptr<AlbumObject> m_albumObj;
    QString m_albumName; // as shown, made once
    std::unique_ptr<Pager<SongObject>> m_pager;
    TableView *m_albumTableView = nullptr;
    PagedList *m_list = nullptr;
};
