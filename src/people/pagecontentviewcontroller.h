#pragma once

#include "core/entities.h"
#include "people/pagemanager.h"
#include "people/profileheadercell.h"
#include "people/profilewall.h"
#include "platform/ui/viewcontroller.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>

#include <memory>

class Button;
class InfoViewController;
class ProfileTabs;

// One page of the site shown as a profile is: a header row with the page's picture, title, like
// and members buttons and the two buttons that post on the page's wall, the wall below it in feed
// cells, and the tabs that switch to the info panel and the page's albums. The page is read
// first, then its wall with the page's feed callback; a pull, or a new post anywhere
// ("StatusUploaded"), reads both again. Items of the wall may be deleted only by the page's owner.
class PageContentViewController : public ViewController, public ProfileWallHeader
{
    Q_OBJECT
public:
    static constexpr int HeaderHeight = 160;

    explicit PageContentViewController(QWidget *parent = nullptr);
    ~PageContentViewController() override;

    // Set before the screen loads.
    void setCurrentPageID(qint32 pageId) { m_currentPageID = pageId; }
    qint32 currentPageID() const { return m_currentPageID; }
    // Pushed: the back button pops the screen; else (the centre panel) it opens the left panel.
    void setIsNeededToPushBack(bool pushBack) { m_isNeededToPushBack = pushBack; }
    bool isNeededToPushBack() const { return m_isNeededToPushBack; }

    std::shared_ptr<Page> currentPage() const { return m_currentPage; }
    qint32 pageLikeID() const { return m_pageLikeID; }
    // The page's feed callback as sent with every wall request (empty while the page has none).
    QByteArray callBackData() const { return m_callBackData; }
    // Whether the signed-in member owns the page shown.
    bool isOwnedByMember() const;

    ProfileWall *wall() const { return m_wall; }
    TableView *pageFeedTableView() const;
    ProfileTabs *tabs() const { return m_tabs; }
    InfoViewController *infoViewController() const;
    ViewController *listAlbumViewController() const;
    ProfileHeaderCell *headerCell() const { return m_headerCell; }
    Button *backButton() const { return m_backButton; }
    bool isShouldReloadProfile() const { return m_isShouldReloadProfile; }

    void backButtonPressed();
    void pageLikeButtonPressed();
    void memberButtonPressed();
    void profileButtonPressed();
    void statusButtonPressed();
    void uploadpPhotoButtonPressed();
    void insertRowAtTop();
    void insertRowAtBottom();
    void statusUploaded();

    // ProfileWallHeader: no header row until the page is known (a failed read shows no blank
    // page).
    bool hasWallHeader() const override { return m_currentPage != nullptr; }
    qreal wallHeaderHeight() const override { return HeaderHeight; }
    TableViewCell *wallHeaderCell(TableView *table) override;

signals:
    // A like or unlike ended: `accepted` false when it failed and the button came back.
    void likeFinished(bool accepted);

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContent();
    void fetchWall(const ProfileWall::WallPager::Ticket &ticket, QObject *context,
                   const std::function<void(const FeedList &)> &done,
                   const std::function<void(const QString &)> &failed);
    void askWall(int page, QObject *context, const std::function<void(const FeedList &)> &done,
                 const std::function<void(const QString &)> &failed);
    void pageArrived(const PageContent &content);
    void showHeader();
    void likeRefused(const std::shared_ptr<Page> &page, qint32 sent, qint32 before, int membersBefore);

    qint32 m_currentPageID = 0;
    bool m_isNeededToPushBack = false;
    std::shared_ptr<Page> m_currentPage;
    qint32 m_pageLikeID = 0;
    QByteArray m_callBackData;
    ProfileWall *m_wall = nullptr;
    ProfileTabs *m_tabs = nullptr;
    QPointer<ProfileHeaderCell> m_headerCell;
    Button *m_backButton = nullptr;
    QImage m_profileImage;
    bool m_isShouldReloadProfile = false;
};
