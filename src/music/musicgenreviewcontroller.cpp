/*
 * Fills the category panel with two leading album rows under "music.music", then the genres.
 * loadCategories points its own MusicManager at this controller and asks for the signed-in
 * member's genres; a success passes them to showCategories, and an error is logged and calls
 * showFailure.
 */
#include "music/musicgenreviewcontroller.h"

#include "music/logging.h"

MusicGenreViewController::MusicGenreViewController(QWidget *parent)
    : CategoryPanelViewController(QStringLiteral("music.music_genres"), parent)
    , m_manager(new MusicManager(this))
{
    setLeadingRows(QStringLiteral("music.music"), {AllAlbumsPhrase, MyAlbumsPhrase});
}

void MusicGenreViewController::loadCategories()
{
    m_manager->setMusicManagerDelegate(this);
    m_manager->getMusicGenreByUserID(MusicManager::signedInUserId());
}

void MusicGenreViewController::getMusicGenreByUserIDSuccessfully(const std::optional<GenreList> &genres)
{
    showCategories(genres);
}

void MusicGenreViewController::getMusicGenreByUserIDError(const QString &error)
{
    qCInfo(lcMusic).noquote() << "music genres failed:" << error;
    showFailure();
}
