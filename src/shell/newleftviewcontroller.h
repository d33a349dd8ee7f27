#pragma once

#include "core/auth.h"
#include "core/usermanager.h"
#include "platform/ui/measuredrow.h"
#include "platform/ui/tableview.h"
#include "platform/ui/viewcontroller.h"
#include "shell/menurouting.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class ActivityIndicator;
#include "shell/qvactivityindicatorviewcontroller.h"
class ImageView;
class QLabel;

// A row of the menu's PAGES section: its page as the member's answer gave it, and the title its
// cell shows, worked out as the table measures the row (a member may name thousands of pages).
struct MenuPageRow : MeasuredRow<MenuPageRow>
{
    std::shared_ptr<Page> page;
    QString title; // plain text
    void measure();
};

// The shell's left panel: the member, the two favourites (news feed, mail), the member's
// modules sorted by name, the member's pages and the account rows. Choosing a row replaces the
// shell's centre (and right) panel; the last row signs out.
class NewLeftViewController : public ViewController,
                              public TableViewDataSource,
                              public TableViewDelegate,
                              public UserDelegate,
                              public AuthDelegate
{
    Q_OBJECT
public:
    explicit NewLeftViewController(QWidget *parent = nullptr);
    ~NewLeftViewController() override;

    // Table data source and delegate.
    int numberOfSections(TableView *table) override;
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    qreal heightForHeader(TableView *table, int section) override;
    QWidget *viewForHeader(TableView *table, int section) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;
    QString textForRow(TableView *table, const IndexPath &path) override;

    // Member data.
    void getUserInfoFromWebserviceSuccessfullyWith(const std::shared_ptr<User> &user) override;
    void getUserInfoFromWebserviceError(const QString &error) override;
    // Sign-out: both outcomes sign the member out here.
    void logoutSuccessfully() override;
    void logoutError(const QString &error) override;

    void searchImageTapped();

    // For tests and shots.
    TableView *sideBarTableView() const { return m_table; }
    IndexPath indexViewSelected() const { return m_indexViewSelected; }
    const std::vector<std::shared_ptr<Module>> &currentModules() const { return m_currentModules; }
    const std::vector<MenuPageRow> &pageRows() const { return m_pageRows; }
    bool isLoaded() const { return m_isLoaded; }
    bool isUserInfoUpdated() const { return m_isUserInfoUpdated; }
    ActivityIndicator *activityIndicator() const { return m_activityIndicator; }
    // Under the fixed rows while the member's data failed to load; a click asks again.
    QLabel *failureLabel() const { return m_failureLabel; }
    QVActivityIndicatorViewController *signoutActivityIndicator() const { return m_signoutActivityIndicator; }
    // Section header texts.
    static QString sectionTitle(int section);

signals:
    // A row's route was carried out (tests follow the menu through it).
    void routed(const MenuRouting::MenuChoice &choice);

protected:
    // The list's current row on the entry of the screen shown (the keyboard's place as the menu opens).
    void keysOnShownEntry();
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    MenuRouting::Row rowFor(const IndexPath &path) const;
    void carryOut(const MenuRouting::MenuChoice &choice);
    void startSignOut();
    void placeList();
    void finishSignOut();
    ViewController *makeRightPanel(const Route &route) const;

    TableView *m_table = nullptr;
    ActivityIndicator *m_activityIndicator = nullptr;
    ImageView *m_searchImageView = nullptr;
    QLabel *m_searchLabel = nullptr;
    QLabel *m_failureLabel = nullptr;
    QPointer<QVActivityIndicatorViewController> m_signoutActivityIndicator;

    QStringList m_favouriteNameArray;
    QStringList m_favouriteImageArray;
    std::vector<std::shared_ptr<Module>> m_currentModules;
    std::vector<MenuPageRow> m_pageRows;
    std::shared_ptr<User> m_currentUser;
    bool m_isLoaded = false;
    bool m_isUserInfoUpdated = false;
    bool m_signingOut = false;
    IndexPath m_indexViewSelected{MenuRouting::Favorite, 0};
};
