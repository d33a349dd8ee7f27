#include "music/albumdetailviewcontroller.h"

#include "core/phrases.h"
#include "core/routes.h"
#include "feed/commentpanel.h"
#include "feed/commentthread.h"
#include "feed/feedimages.h"
#include "feed/liketoggle.h"
#include "music/logging.h"
#include "platform/html.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "shell/customtextfield.h"
#include "shell/routeopener.h"
#include "shell/shellstyle.h"

#include <QLabel>

AlbumDetailViewController::AlbumDetailViewController(QWidget *parent)
    : ForumBaseViewController(parent)
    , m_commentThread(new CommentThread(CommentThread::OlderPages::OnTopReversed, this))
    , m_like(new LikeToggle(LikeToggle::Mode::Confirmed, this))
{
    connect(m_like, &LikeToggle::changed, this, &AlbumDetailViewController::showLike);
    connect(m_like, &LikeToggle::busyChanged, this, [this](bool busy) {
        if (m_viewHeader)
            m_viewHeader->likeButton()->setEnabled(!busy);
    });
    connect(m_like, &LikeToggle::failed, this,
            [this](const QString &) { Alert::show(QString(), LikeToggle::FailureText, this); });
}

AlbumDetailViewController::~AlbumDetailViewController() = default;

void AlbumDetailViewController::viewDidLoad()
{
    ForumBaseViewController::viewDidLoad();
    addButton()->hide();

    m_musicButton = new Button(navigationbarBackground());
    m_musicButton->setImage(QStringLiteral("small_music"));
    m_musicButton->setShowsTouchWhenHighlighted(true);
    connect(m_musicButton, &Button::clicked, this, &AlbumDetailViewController::viewListTrackOfAlbum);
    updateMusicButton();

    MusicManager &manager = MusicManager::defaultManager();
    manager.setMusicManagerDelegate(this);
    manager.getAlbumDetailWithID(m_albumID);

    m_albumTableView = new TableView(this);
    m_albumTableView->setBackgroundColor(ShellStyle::color(QStringLiteral("dddddd")));
    m_albumTableView->setDataSource(this);
    m_albumTableView->setDelegate(this);

    m_commentPanel = new CommentPanel(this, m_albumTableView, m_commentThread);
    m_commentPanel->setLoadMoreText(LoadMoreText);
    m_commentPanel->setSectionHeaderHeights(1, 0);
    connect(m_commentPanel, &CommentPanel::commentAdded, this, [this] {
        if (!m_currentObj)
            return;
        ++m_currentObj->aTotalComment;
        if (m_viewHeader)
            m_viewHeader->labelTotalComment()->setText(QString::number(m_currentObj->aTotalComment));
    });
    // The bar is always there, but nothing can be written before the album is known.
    m_commentPanel->commentView()->setEnabled(false);
    layoutContent();
}

void AlbumDetailViewController::layoutContent()
{
    if (!m_albumTableView)
        return;
    const QRect bar = navigationbarBackground()->geometry();
    m_musicButton->setGeometry(bar.width() - 45, 7, 30, 30);
    const int top = bar.bottom() + 1;
    m_albumTableView->setGeometry(5, top + 5, width() - 10, height() - top - CommentPanel::BarHeight - 5);
    m_commentPanel->layout();
}

void AlbumDetailViewController::resizeEvent(QResizeEvent *event)
{
    ForumBaseViewController::resizeEvent(event);
    layoutContent();
}

void AlbumDetailViewController::updateMusicButton()
{
    // The track list needs the album: the opener's, or the loaded one.
    m_musicButton->setEnabled(m_currentObj && m_currentObj->aAlbumID != 0);
}

void AlbumDetailViewController::getAlbumDetailResult(const std::shared_ptr<AlbumObject> &album)
{
    // An answer without an album (id 0) shows nothing, as a failure does.
    if (!album || album->aAlbumID == 0) {
        qCInfo(lcMusic) << "The site sent no album for" << m_albumID;
        return;
    }
    if (m_currentObj)
        *m_currentObj = *album;
    else
        m_currentObj = album;
    showAlbum();
}

void AlbumDetailViewController::getAlbumDetailError(const QString &error)
{
    qCInfo(lcMusic).noquote() << "The album did not load:" << error;
}

void AlbumDetailViewController::showAlbum()
{
    const AlbumObject &album = *m_currentObj;
    if (!m_viewHeader) {
        m_viewHeader = AlbumInforView::customView();
        AlbumInforView *header = m_viewHeader;
        connect(header->likeButton(), &Button::clicked, this, &AlbumDetailViewController::likeButtonPressed);
        connect(header->commentButton(), &Button::clicked, this, &AlbumDetailViewController::commentButtonPressed);
        header->commentButton()->setTitle(Phrases::decodedPhrase(QStringLiteral("feed.comment")));
        header->shareButton()->setTitle(Phrases::decodedPhrase(QStringLiteral("feed.share")));
    }
    AlbumInforView *header = m_viewHeader;
    header->setText(album.aText);
    header->labelNameAlbum()->setText(Html::decodeEntities(album.aNameAlbum));
    header->labelPostedBy()->setText(Html::decodeEntities(QStringLiteral("by %1").arg(album.aFullname)));
    header->labelTimeStamp()->setText(Html::decodeEntities(album.aTimeStamp));
    header->labelTotalComment()->setText(QString::number(album.aTotalComment));
    header->labelTotalShare()->setText(QStringLiteral("0"));
    header->labelPlay()->setText(QStringLiteral("Play: %1").arg(album.aTotalPlay));
    header->labelTrack()->setText(QStringLiteral("Track: %1").arg(album.aTotalTrack));
    FeedImages::load(header->albumImageView(), album.aAlbumImagePath, QStringLiteral("photo-placeholder.png"),
                     FeedImages::Appearance::Plain);
    header->labelText()->setText(Html::decodeEntities(album.aText));
    header->resize(m_albumTableView->width(), header->headerHeight());
    m_albumTableView->setTableHeaderView(header);

    // Requests name the album by the id the screen was opened with.
    m_like->setItem(m_albumID, ItemType, album.aIsLike, album.aTotalLike);
    showLike(m_like->isLiked(), m_like->count());
    m_commentThread->setItem(m_albumID, ItemType);
    m_commentPanel->commentView()->setEnabled(m_albumID != 0);
    updateMusicButton();
    m_commentThread->start();
    m_albumTableView->reloadData();
}

void AlbumDetailViewController::showLike(bool liked, int count)
{
    if (m_currentObj) {
        m_currentObj->aIsLike = liked;
        m_currentObj->aTotalLike = count;
    }
    if (!m_viewHeader)
        return;
    m_viewHeader->labelTotalLike()->setText(QString::number(count));
    // The music like button shows the phrase as the dictionary holds it.
    m_viewHeader->likeButton()->setTitle(
        Phrases::phrase(liked ? QStringLiteral("feed.unlike") : QStringLiteral("feed.like")));
}

void AlbumDetailViewController::viewListTrackOfAlbum()
{
    if (!m_currentObj || m_currentObj->aAlbumID == 0)
        return;
    RouteOpener::open(this, Routes::trackList(m_currentObj->aAlbumID, QVariant::fromValue(m_currentObj)));
}

void AlbumDetailViewController::likeButtonPressed()
{
    m_like->press();
}

void AlbumDetailViewController::commentButtonPressed()
{
    if (m_commentPanel->commentView()->isEnabled())
        m_commentPanel->focusField();
}

void AlbumDetailViewController::sendButtonPressed()
{
    m_commentPanel->sendButtonPressed();
}

void AlbumDetailViewController::loadMoreComments()
{
    m_commentThread->loadMore();
}

int AlbumDetailViewController::numberOfSections(TableView *)
{
    return CommentPanel::SectionCount;
}

int AlbumDetailViewController::numberOfRows(TableView *, int section)
{
    return m_commentPanel->numberOfRows(section);
}

TableViewCell *AlbumDetailViewController::cellForRow(TableView *table, const IndexPath &path)
{
    return m_commentPanel->cellForRow(table, path);
}

qreal AlbumDetailViewController::heightForRow(TableView *, const IndexPath &path)
{
    return m_commentPanel->heightForRow(path);
}

qreal AlbumDetailViewController::heightForHeader(TableView *, int section)
{
    return m_commentPanel->heightForHeader(section);
}

QWidget *AlbumDetailViewController::viewForHeader(TableView *, int section)
{
    return m_commentPanel->viewForHeader(section);
}

void AlbumDetailViewController::didSelectRow(TableView *table, const IndexPath &path)
{
    m_commentPanel->didSelectRow(table, path);
}
