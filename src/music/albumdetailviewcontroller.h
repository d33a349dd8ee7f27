#pragma once

#include "music/albuminforview.h"
#include "music/musicmanager.h"
#include "music/musicmodels.h"
#include "platform/ui/tableview.h"
#include "shell/forumbaseviewcontroller.h"

#include <QPointer>

#include <memory>

class Button;
class CommentPanel;
class CommentThread;
class LikeToggle;

// One music album: its header with the counts and the like button, the album's comments with
// the comment bar, and a music button on the bar that opens the album's songs. Every request
// names the album by the id the screen was opened with; the comment bar, the like and the music
// button wait until the album is known.
class AlbumDetailViewController : public ForumBaseViewController,
                                  public TableViewDataSource,
                                  public TableViewDelegate,
                                  public MusicManagerDelegate
{
    Q_OBJECT
public:
    static inline const QString ItemType = QStringLiteral("music_album");
    static inline const QString LoadMoreText = QStringLiteral("Load more comments >");

    explicit AlbumDetailViewController(QWidget *parent = nullptr);
    ~AlbumDetailViewController() override;

    void setAlbumID(qint32 albumId) { m_albumID = albumId; }
    qint32 albumID() const { return m_albumID; }
    // The row's album when the album list opens the screen; the loaded album replaces it.
    void setCurrentObj(const std::shared_ptr<AlbumObject> &album) { m_currentObj = album; }
    std::shared_ptr<AlbumObject> currentObj() const { return m_currentObj; }

    AlbumInforView *viewHeader() const { return m_viewHeader; }
    TableView *albumTableView() const { return m_albumTableView; }
    Button *musicButton() const { return m_musicButton; }
    CommentPanel *commentPanel() const { return m_commentPanel; }
    CommentThread *commentThread() const { return m_commentThread; }
    LikeToggle *likeToggle() const { return m_like; }

    // Actions.
    void viewListTrackOfAlbum();
    void likeButtonPressed();
    void commentButtonPressed();
    void sendButtonPressed();
    void loadMoreComments();

    // MusicManagerDelegate
    void getAlbumDetailResult(const std::shared_ptr<AlbumObject> &album) override;
    void getAlbumDetailError(const QString &error) override;

    // TableViewDataSource / TableViewDelegate
    int numberOfSections(TableView *table) override;
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    qreal heightForHeader(TableView *table, int section) override;
    QWidget *viewForHeader(TableView *table, int section) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showAlbum();
    void showLike(bool liked, int count);
    void layoutContent();
    void updateMusicButton();

    qint32 m_albumID = 0;
    std::shared_ptr<AlbumObject> m_currentObj;

    Button *m_musicButton = nullptr;
    TableView *m_albumTableView = nullptr;
    QPointer<AlbumInforView> m_viewHeader;
    CommentThread *m_commentThread = nullptr;
    CommentPanel *m_commentPanel = nullptr;
    LikeToggle *m_like = nullptr;
};
