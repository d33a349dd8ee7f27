#pragma once

#include "core/entities.h"
#include "core/pager.h"
#include "core/routes.h"
#include "core/rowcache.h"
#include "platform/ui/tableview.h"
#include "platform/ui/viewcontroller.h"

class ActivityIndicator;
class Button;
class PagedList;
class QLabel;

// A paged list of members with a bar of its own: a page's members ("PageView") or a member's
// friends ("FriendProfileView"). A tapped member opens their profile, or the own profile when it
// is the signed-in member. Any other mode asks for nothing.
class MemberViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static inline const QString NoFriendsText = QStringLiteral("  No Feeds Found");
    static constexpr int RowHeight = 44;
    static constexpr int SectionGap = 10;

    explicit MemberViewController(QWidget *parent = nullptr);
    ~MemberViewController() override;

    // Set before the screen loads.
    void setSuperView(const QString &mode) { m_superView = mode; }
    void setCurrentPageId(qint32 pageId) { m_currentPageId = pageId; }
    void setCurrentFriendId(qint32 friendId) { m_currentFriendId = friendId; }
    QString superView() const { return m_superView; }

    using MemberPager = Pager<User>;
    const MemberPager::Items &currentUsers() const { return m_pager.items(); }
    int page() const { return m_pager.currentPage(); }
    TableView *memberTableView() const { return m_table; }
    QLabel *noFriendLabel() const;
    ActivityIndicator *activityIndicator() const;
    Button *backButton() const { return m_backButton; }

    void backButtonPressed();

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
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContent();
    // The back button names the list: the page's members or the member's friends.
    QString listName() const;
    QString shownName(const std::shared_ptr<User> &member);
    void fetch(const MemberPager::Ticket &ticket, const MemberPager::Reply &reply);

    QString m_superView;
    qint32 m_currentPageId = 0;
    qint32 m_currentFriendId = 0;
    int m_top = 0;
    MemberPager m_pager;
    // Each member's name as shown, made once per member rather than on every scroll, and let go
    // of with the rows a pull replaces.
    RowCache<User, QString> m_shownNames;
    PagedList *m_list = nullptr;
    TableView *m_table = nullptr;
    QWidget *m_tableHeader = nullptr;
    Button *m_backButton = nullptr;
};
