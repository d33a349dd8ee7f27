#pragma once

#include "feed/itemviewcontroller.h"
#include "music/albuminforview.h"
#include "music/musicmanager.h"
#include "music/musicmodels.h"

#include <QPointer>

#include <memory>

// One music album: its header with the counts and the like button, the album's comments with
// the comment bar, and a music button on the bar that opens the album's songs. Every request
// names the album by the id the screen was opened with; the comment bar, the like and the music
// button wait until the album is known.
class AlbumDetailViewController : public ItemViewController, public MusicManagerDelegate
{
    Q_OBJECT
public:
    explicit AlbumDetailViewController(QWidget *parent = nullptr);

    void setAlbumID(qint32 albumId) { m_albumID = albumId; }
    qint32 albumID() const { return m_albumID; }
    // The row's album when the album list opens the screen; the loaded album replaces it.
    void setCurrentObj(const std::shared_ptr<AlbumObject> &album) { m_currentObj = album; }
    std::shared_ptr<AlbumObject> currentObj() const { return m_currentObj; }

    AlbumInforView *viewHeader() const { return m_viewHeader; }
    TableView *albumTableView() const { return itemTable(); }
    Button *musicButton() const { return m_musicButton; }

    // Actions.
    void viewListTrackOfAlbum();

    // MusicManagerDelegate
    void getAlbumDetailResult(const std::shared_ptr<AlbumObject> &album) override;
    void getAlbumDetailError(const QString &error) override;

protected:
    void viewDidLoad() override;
    void requestItem() override;
    void showLike(bool liked, int count) override;
    void commentAdded() override;
    void layoutItemScreen() override;

private:
    void showAlbum();
    void updateMusicButton();

    qint32 m_albumID = 0;
    std::shared_ptr<AlbumObject> m_currentObj;

    Button *m_musicButton = nullptr;
    QPointer<AlbumInforView> m_viewHeader;
};
