#pragma once

#include "music/allsongscell.h"
#include "shell/modulelistviewcontroller.h"

class QLabel;

// What both song lists share: all, my and friends' songs by tab, each row opening the song
// screen. A row shares its song with the screen it opened, so the likes and comments made there
// show when the list comes back.
class SongListViewController : public ModuleList<SongRow>
{
    Q_OBJECT
public:
    static inline const QString NoSongText = QStringLiteral("No song found");

    // The list kind a tab asks for: "all", "my", "friend".
    static QString kindOfTab(int tab);
    // Each request carries the list's genre (0: all).
    static Declaration declaration();

protected:
    explicit SongListViewController(QWidget *parent = nullptr);

    void viewWillAppear(bool animated) override;
};

// The music module's home screen, with a button that opens the genre panel on the right. A
// genre chosen there opens that genre's songs over the list; the panel's album rows open the
// album list.
class MusicViewController : public SongListViewController
{
    Q_OBJECT
public:
    explicit MusicViewController(QWidget *parent = nullptr);

    // The panel's choices: a genre's songs, or the album list of the site or of the member.
    void pushToGenreMusic(const std::shared_ptr<Category> &genre);
    void pushToAlbums(bool mine);

protected:
    void categoryChosen(const std::shared_ptr<Category> &category) override { pushToGenreMusic(category); }
    void leadingRowChosen(int row) override;
    // The line under the bar names the screen.
    QString titleLineText() const override;
};

// The songs of one genre, pushed over the song list: the same tabs under a back bar and the
// genre's name.
class GenreDetailViewController : public SongListViewController
{
    Q_OBJECT
public:
    explicit GenreDetailViewController(QWidget *parent = nullptr);

    void setGenreID(qint32 genreID) { setCategory(genreID); }
    qint32 genreID() const { return category(); }
    void setNameGenre(const QString &name) { m_nameGenre = name; }
    QString nameGenre() const { return m_nameGenre; }

    QLabel *genreLabel() const { return titleLine(); }

protected:
    QString titleLineText() const override { return m_nameGenre; }

private:
    QString m_nameGenre;
};
