#pragma once

#include "music/musicmanager.h"
#include "shell/categorypanelviewcontroller.h"

// The music module's panel on the right: two album rows (the site's albums, the member's own)
// under "Music", then the site's genres under "Music Genres". It asks for the genres with a
// manager of its own; the song list opens what is chosen.
class MusicGenreViewController : public CategoryPanelViewController, public MusicManagerDelegate
{
    Q_OBJECT
public:
    static constexpr int AllAlbumsRow = 0;
    static constexpr int MyAlbumsRow = 1;
    static inline const QString AllAlbumsPhrase = QStringLiteral("music.all_albums");
    static inline const QString MyAlbumsPhrase = QStringLiteral("music.my_albums");

    explicit MusicGenreViewController(QWidget *parent = nullptr);

    const GenreList &arrayGenreMusic() const { return arrayCategory(); }

    void getMusicGenreByUserIDSuccessfully(const std::optional<GenreList> &genres) override;
    void getMusicGenreByUserIDError(const QString &error) override;

protected:
    void loadCategories() override;

private:
    MusicManager *m_manager;
};
