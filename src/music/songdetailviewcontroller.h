#pragma once

#include "feed/itemviewcontroller.h"
#include "music/musicmanager.h"
#include "music/musicmodels.h"
#include "music/songinforview.h"
#include "music/songplayer.h"

#include <QPointer>

#include <memory>

class SongDownload;

// One song: its header with the audio player, the like button and the song's comments with the
// comment bar. The song's file is fetched when the song arrives and plays by itself once it is
// in; the play button works before that and the sound joins when the file does. Nothing plays,
// ticks or downloads once the screen has gone, whichever way it went.
class SongDetailViewController : public ItemViewController, public MusicManagerDelegate
{
    Q_OBJECT
public:
    explicit SongDetailViewController(QWidget *parent = nullptr);
    ~SongDetailViewController() override;

    void setSongID(qint32 songId) { m_songID = songId; }
    qint32 songID() const { return m_songID; }
    // The row's song when a list opens the screen: the loaded song's counts go into it.
    void setCurrentObj(const std::shared_ptr<SongObject> &song) { m_currentObj = song; }
    std::shared_ptr<SongObject> currentObj() const { return m_currentObj; }

    SongInforView *viewHeader() const { return m_viewHeader; }
    TableView *songTableView() const { return itemTable(); }
    SongPlayer *player() const { return m_player; }
    SongDownload *download() const { return m_download; }

    // Actions.
    void playButtonPressed();
    void pauseButtonPressed();
    void resumeButtonPressed();
    void backButtonPressed() override;
    // The progress timer's tick.
    void playMusic();

    // MusicManagerDelegate
    void getSongDetailResult(const std::shared_ptr<SongObject> &song) override;
    void getSongDetailError(const QString &error) override;

protected:
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void requestItem() override;
    void showLike(bool liked, int count) override;
    void commentAdded() override;

private:
    void showSong();
    void showPlayerState(SongPlayer::State state);
    void showProblem(const QString &message);
    void startDownload();
    void leave();

    qint32 m_songID = 0;
    std::shared_ptr<SongObject> m_currentObj;
    bool m_songShown = false;
    bool m_downloadRefused = false;

    QPointer<SongInforView> m_viewHeader;
    SongPlayer *m_player = nullptr;
    SongDownload *m_download = nullptr;
};
