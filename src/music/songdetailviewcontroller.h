#pragma once

#include "music/musicmanager.h"
#include "music/musicmodels.h"
#include "music/songinforview.h"
#include "music/songplayer.h"
#include "platform/ui/tableview.h"
#include "shell/forumbaseviewcontroller.h"

#include <QPointer>

#include <memory>

class CommentPanel;
class CommentThread;
class LikeToggle;
class SongDownload;

// One song: its header with the audio player, the like button and the song's comments with the
// comment bar. The song's file is fetched when the song arrives and plays by itself once it is
// in; the play button works before that and the sound joins when the file does. Nothing plays,
// ticks or downloads once the screen has gone, whichever way it went.
class SongDetailViewController : public ForumBaseViewController,
                                 public TableViewDataSource,
                                 public TableViewDelegate,
                                 public MusicManagerDelegate
{
    Q_OBJECT
public:
    static inline const QString ItemType = QStringLiteral("music_song");
    static inline const QString LoadMoreText = QStringLiteral("Load more comments >");

    explicit SongDetailViewController(QWidget *parent = nullptr);
    ~SongDetailViewController() override;

    void setSongID(qint32 songId) { m_songID = songId; }
    qint32 songID() const { return m_songID; }
    // The row's song when a list opens the screen: the loaded song's counts go into it.
    void setCurrentObj(const std::shared_ptr<SongObject> &song) { m_currentObj = song; }
    std::shared_ptr<SongObject> currentObj() const { return m_currentObj; }

    SongInforView *viewHeader() const { return m_viewHeader; }
    TableView *songTableView() const { return m_songTableView; }
    SongPlayer *player() const { return m_player; }
    SongDownload *download() const { return m_download; }
    CommentPanel *commentPanel() const { return m_commentPanel; }
    CommentThread *commentThread() const { return m_commentThread; }
    LikeToggle *likeToggle() const { return m_like; }

    // Actions.
    void playButtonPressed();
    void pauseButtonPressed();
    void resumeButtonPressed();
    void likeButtonPressed();
    void commentButtonPressed();
    void sendButtonPressed();
    void backButtonPressed() override;
    // The progress timer's tick.
    void playMusic();
    void loadMoreComments();

    // MusicManagerDelegate
    void getSongDetailResult(const std::shared_ptr<SongObject> &song) override;
    void getSongDetailError(const QString &error) override;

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
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showSong();
    void showPlayerState(SongPlayer::State state);
    void showLike(bool liked, int count);
    void showProblem(const QString &message);
    void startDownload();
    void leave();
    void layoutContent();

    qint32 m_songID = 0;
    std::shared_ptr<SongObject> m_currentObj;
    bool m_songShown = false;
    bool m_downloadRefused = false;

    TableView *m_songTableView = nullptr;
    QPointer<SongInforView> m_viewHeader;
    SongPlayer *m_player = nullptr;
    SongDownload *m_download = nullptr;
    CommentThread *m_commentThread = nullptr;
    CommentPanel *m_commentPanel = nullptr;
    LikeToggle *m_like = nullptr;
};
