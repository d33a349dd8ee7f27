/*
 * Loads one music album through the shared MusicManager and shows it in a header above the album's
 * comments, which the ItemViewController base keeps. requestItem makes this screen the manager's
 * delegate and asks for the album by m_albumID. The result or error callback either stores the
 * album and calls showAlbum, or reports failure through itemFailed. showAlbum builds the header
 * once, refills its labels on every load and passes the like and comment state to the base with
 * itemArrived. The music button is made in viewDidLoad and stays disabled until m_currentObj holds
 * an album with a nonzero id.
 */
#include "music/albumdetailviewcontroller.h"

#include "core/phrases.h"
#include "core/routes.h"
#include "feed/commentpanel.h"
#include "feed/feedimages.h"
#include "music/logging.h"
#include "platform/html.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "shell/customtextfield.h"
#include "shell/routeopener.h"
#include "shell/shellstyle.h"

#include <QLabel>

namespace {

ItemViewController::Shape albumShape()
{
    return ItemViewController::arrowCommentShape(QStringLiteral("music_album"), QMargins(5, 5, 5, 5));
}

}

AlbumDetailViewController::AlbumDetailViewController(QWidget *parent)
    : ItemViewController(albumShape(), parent)
{
}

void AlbumDetailViewController::viewDidLoad()
{
    ItemViewController::viewDidLoad();
    // The button lives on the navigation bar; updateMusicButton here can already enable it when
    // the opener gave an album through setCurrentObj.
    m_musicButton = new Button(navigationbarBackground());
    m_musicButton->setImage(QStringLiteral("small_music"));
    m_musicButton->setShowsTouchWhenHighlighted(true);
    connect(m_musicButton, &Button::clicked, this, &AlbumDetailViewController::viewListTrackOfAlbum);
    updateMusicButton();
    layoutItemScreen();
}

void AlbumDetailViewController::requestItem()
{
    MusicManager &manager = MusicManager::defaultManager();
    // The manager is the shared default, so the screen names itself as the delegate before each
    // request; the answer goes to whichever delegate was set last.
    manager.setMusicManagerDelegate(this);
    manager.getAlbumDetailWithID(m_albumID);
}

void AlbumDetailViewController::layoutItemScreen()
{
    // This can be called before viewDidLoad has made the button, hence the guard; the button sits
    // 45 points in from the bar's right edge, so a 320-wide bar puts it at x 275.
    if (m_musicButton)
        m_musicButton->setGeometry(navigationbarBackground()->width() - 45, 7, 30, 30);
}

void AlbumDetailViewController::commentAdded()
{
    if (!m_currentObj)
        return;
    // The count is raised locally with no reload; before the header exists only the model changes,
    // and showAlbum shows the new count later.
    ++m_currentObj->aTotalComment;
    if (m_viewHeader)
        m_viewHeader->labelTotalComment()->setText(QString::number(m_currentObj->aTotalComment));
}

void AlbumDetailViewController::updateMusicButton()
{
    // The track list needs the album: the opener's, or the loaded one.
    m_musicButton->setEnabled(m_currentObj && m_currentObj->aAlbumID != 0);
}

void AlbumDetailViewController::getAlbumDetailResult(const std::shared_ptr<AlbumObject> &album)
{
    // An answer without an album (id 0) is a failed load.
    if (!album || album->aAlbumID == 0) {
        qCInfo(lcMusic) << "The site sent no album for" << m_albumID;
        itemFailed();
        return;
    }
    // Copying into the existing object keeps every holder of that shared pointer, such as the
    // opener's row, in step with the loaded album.
    if (m_currentObj)
        *m_currentObj = *album;
    else
        m_currentObj = album;
    showAlbum();
}

void AlbumDetailViewController::getAlbumDetailError(const QString &error)
{
    qCInfo(lcMusic).noquote() << "The album did not load:" << error;
    itemFailed();
}

void AlbumDetailViewController::showAlbum()
{
    const AlbumObject &album = *m_currentObj;
    // The header and its button hookup to the base are made only on the first load; later loads
    // only refill the labels.
    if (!m_viewHeader) {
        m_viewHeader = AlbumInforView::customView();
        AlbumInforView *header = m_viewHeader;
        setHeaderButtons(header->likeButton(), header->commentButton());
        header->commentButton()->setTitle(Phrases::decodedPhrase(QStringLiteral("feed.comment")));
        header->shareButton()->setTitle(Phrases::decodedPhrase(QStringLiteral("feed.share")));
    }
    AlbumInforView *header = m_viewHeader;
    header->setText(Html::plainText(album.aText));
    header->labelNameAlbum()->setText(Html::plainText(album.aNameAlbum));
    header->labelPostedBy()->setText(Html::plainText(QStringLiteral("by %1").arg(album.aFullname)));
    header->labelTimeStamp()->setText(Html::plainText(album.aTimeStamp));
    header->labelTotalComment()->setText(QString::number(album.aTotalComment));
    // The share count is always shown as 0.
    header->labelTotalShare()->setText(QStringLiteral("0"));
    header->labelPlay()->setText(QStringLiteral("Play: %1").arg(album.aTotalPlay));
    header->labelTrack()->setText(QStringLiteral("Track: %1").arg(album.aTotalTrack));
    FeedImages::load(header->albumImageView(), album.aAlbumImagePath, QStringLiteral("photo-placeholder.png"),
                     FeedImages::Appearance::Plain);
    // As wide as the table draws it; the header keeps its height to that width.
    header->resize(itemTable()->viewport()->width(), header->height());
    setHeader(header);

    // Requests name the album by the id the screen was opened with.
    updateMusicButton();
    itemArrived(
        {m_albumID, album.aIsLike, album.aTotalLike, true, album.aTotalComment, Html::plainText(album.aNameAlbum)});
}

void AlbumDetailViewController::showLike(bool liked, int count)
{
    // The model is updated even with no header, so a later showAlbum or track list shows the same
    // like state.
    if (m_currentObj) {
        m_currentObj->aIsLike = liked;
        m_currentObj->aTotalLike = count;
    }
    if (!m_viewHeader)
        return;
    m_viewHeader->labelTotalLike()->setText(QString::number(count));
    m_viewHeader->likeButton()->setTitle(
        Phrases::phrase(liked ? QStringLiteral("feed.unlike") : QStringLiteral("feed.like")));
}

void AlbumDetailViewController::viewListTrackOfAlbum()
{
    if (!m_currentObj || m_currentObj->aAlbumID == 0)
        return;
    // The route gets the album's id and the shared album object itself.
    RouteOpener::open(this, Routes::trackList(m_currentObj->aAlbumID, QVariant::fromValue(m_currentObj)));
}
