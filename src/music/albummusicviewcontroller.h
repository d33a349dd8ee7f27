#pragma once

#include "core/pager.h"
#include "music/albummusiccell.h"
#include "platform/ui/tableview.h"
#include "shell/nagationbaseviewcontroller.h"

#include <memory>

class PagedList;
class QLabel;

// The music albums of the site or of the signed-in member, as the one page the site sends, with
// pull-to-refresh asking for it again. A row opens the album screen. The kind is said outright
// ("all" or "my"), never read back from the title.
class AlbumMusicViewController : public NagationBaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int TitleLineHeight = 30;
    static constexpr int SectionGap = 10;

    explicit AlbumMusicViewController(QWidget *parent = nullptr);
    ~AlbumMusicViewController() override;

    // The title line's text: the name of the panel row that opened the list.
    void setName(const QString &name) { m_name = name; }
    QString name() const { return m_name; }
    // "my" lists the member's own albums; anything else every album.
    void setAlbumType(const QString &type) { m_albumType = type; }
    QString albumType() const { return m_albumType; }

    QLabel *albumLabel() const { return m_albumLabel; }
    TableView *albumTableView() const { return m_albumTableView; }
    PagedList *pagedList() const { return m_list; }
    QLabel *noAlbumLabel() const;
    const QList<std::shared_ptr<MusicAlbumRow>> &rows() const { return m_pager->items(); }

    // Pull-to-refresh.
    void insertRowAtTop();
    void backButtonPressed();

    // TableViewDataSource / TableViewDelegate: one section per album.
    int numberOfSections(TableView *table) override;
    int numberOfRows(TableView *table, int section) override;
    QVariant identityOfRow(TableView *table, const IndexPath &path) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    qreal heightForHeader(TableView *table, int section) override;
    QWidget *viewForHeader(TableView *table, int section) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fetch(const PagerBase::Ticket &ticket, const Pager<MusicAlbumRow>::Reply &reply);
    void layoutContent();

    QString m_name;
    QString m_albumType = QStringLiteral("all");
    std::unique_ptr<Pager<MusicAlbumRow>> m_pager;
    QLabel *m_albumLabel = nullptr;
    TableView *m_albumTableView = nullptr;
    PagedList *m_list = nullptr;
};
