#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace fixture {

class FixtureSite;
struct DemoMember;

// What an item of the demo data holds before anyone acts on it.
struct DemoBase
{
    bool liked = false; // by the demo account
    int likes = 0;
    int comments = 0;
};

// The names an answer gives an item's like state and counts.
struct DemoCountKeys
{
    QString liked = QStringLiteral("is_liked");
    QString likes = QStringLiteral("total_like");
    QString comments = QStringLiteral("total_comment");
};

// One item of the demo site as its search finds it and its web page shows it: what an area holds
// (the demo's and what the member made), in the site's own writing (entities as the site sends them).
struct DemoItem
{
    QString type; // the search's "item_type_id": "blog", "video", "user_status", "photo_album", ...
    int id = 0;
    QString title;
    QString text;
    int owner = 0; // a demo member
    QStringList pictures; // "pic:<name>" or "site:<path>": the first is the item's picture
    // The item's page under the site: "blog/503/" (its search link; the web page of that path
    // shows the item).
    QString path;
    QDateTime at; // when it was made
    bool searchable = true; // false: it has a web page, but the search does not list it
};

// What members did on one demo site: likes and unlikes, comments, and the moments they happened.
// Every area's answers read it, whichever area took the action, so an item shows the member's like
// and comment in its list, its own page and its comment list alike. Items are named by the type the
// client likes and comments them under ("blog", "video", "music_song", ...) and their id.
//
// A restarted demo plays the kept requests back, which fills the store again in the same order.
class DemoStore : public QObject
{
    Q_OBJECT
public:
    // The one store of `site`, made on first use.
    static DemoStore &of(const FixtureSite &site);
    const FixtureSite &site() const;

    // An area tells how its items stand in the demo data, for the likes and comments of a type
    // whose items it serves. nullopt: no item of that id.
    using BaseReader = std::function<std::optional<DemoBase>(int id)>;
    void describe(const QString &type, BaseReader reader);
    std::optional<DemoBase> base(const QString &type, int id) const;
    // An item's demo state as its answer holds it.
    static DemoBase baseOf(const QJsonObject &json, const DemoCountKeys &keys = {});

    // The asking member's like (FixtureSite::askingMember(), the demo account when nobody asks):
    // what they did last, else what the demo data says for the demo account (`demoLiked`), and
    // no for anyone else.
    bool isLiked(const QString &type, int id, bool demoLiked) const;
    bool isLiked(const QString &type, int id) const;
    // Records the asking member's like or unlike; false when the item already stood so for them.
    bool setLiked(const QString &type, int id, bool liked);
    // How many more (or fewer) likes than the demo data an item has: every member's likes added.
    int likesAdded(const QString &type, int id, bool demoLiked) const;

    // The members the site's sign-up form made, after the demo's own, oldest first: each is kept
    // with the SHA-256 of their password and the moment they joined. memberJoined() tells the
    // areas that greet a newcomer (a friend request and a letter from the demo account).
    const DemoMember &addMember(const DemoMember &member, const QByteArray &passwordHash, const QDateTime &at);
    const DemoMember *joined(int id) const;
    const DemoMember *joinedByEmail(const QString &email) const;
    QByteArray passwordHashOf(int id) const;
    QDateTime joinedAt(int id) const;
    QList<const DemoMember *> joinedMembers() const;
    int joinedCount() const { return int(m_joined.size()); }

    // A member's badge counter ("mail", "friend", "notification") as the area that keeps it counts
    // it for that member; nullopt when no area counts it.
    using Counter = std::function<int(int member)>;
    void setCounter(const QString &name, Counter counter) { m_counters.insert(name, std::move(counter)); }
    std::optional<int> counter(const QString &name, int member) const;

    // Comments made on the site since the demo data (the member's, and what other members wrote on
    // the member's items), oldest first, each worded for now ("time_phrase").
    void addComment(const QString &type, int id, const QJsonObject &comment, const QDateTime &at);
    QJsonArray addedComments(const QString &type, int id) const;
    int addedCommentCount(const QString &type, int id) const;

    // `json` (an item as the demo data has it) with the member's like and the comments added since:
    // unchanged where nobody acted on the item, so the demo's own odd values stay as they are.
    QJsonObject withActions(const QString &type, int id, QJsonObject json, const DemoCountKeys &keys = {}) const;

    // The posts on the wall of a page ("pages") or an event ("event"), newest first, as answered:
    // the feed area keeps them, the page and event areas show them.
    using WallReader = std::function<QJsonArray(const QString &module, int id)>;
    void setWallReader(WallReader reader) { m_wallReader = std::move(reader); }
    QJsonArray wallPosts(const QString &module, int id) const
    {
        return m_wallReader ? m_wallReader(module, id) : QJsonArray();
    }

    // The items of every area, for the search and the site's web pages: each area tells how to
    // list its own, as they stand when asked.
    using Catalogue = std::function<QList<DemoItem>()>;
    void addCatalogue(Catalogue catalogue) { m_catalogues.append(std::move(catalogue)); }
    QList<DemoItem> items() const;
    // The item whose page is `path` ("blog/503/"), if any.
    std::optional<DemoItem> itemAt(const QString &path) const;
    // The item of that type and id, if any.
    std::optional<DemoItem> item(const QString &type, int id) const;

    // When the demo data's "now" is: the site's start, or the moment a demo with a data folder kept
    // from its first start, set before the demo data is installed. Demo ages count back from it, so
    // a restarted demo's items go on ageing alongside what the member posted.
    QDateTime startedAt() const { return m_startedAt; }
    void setStartedAt(const QDateTime &now) { m_startedAt = now.toUTC(); }
    // A demo moment `minutesBefore` the site's start.
    QDateTime demoMoment(int minutesBefore) const { return m_startedAt.addSecs(-qint64(minutesBefore) * 60); }

signals:
    void memberJoined(int id, const QDateTime &at);
    // A friend request to a member who answers their requests on the site.
    void friendAsked(int from, int to, const QDateTime &at);

private:
    explicit DemoStore(QObject *parent);
    static QString key(const QString &type, int id);
    int asking() const;

    struct Joined
    {
        std::shared_ptr<DemoMember> member; // shared: the type is incomplete here
        QByteArray passwordHash;
        QDateTime at;
    };

    struct Added
    {
        QJsonObject json;
        QDateTime at;
    };
    QHash<QString, QList<BaseReader>> m_bases;
    WallReader m_wallReader;
    QList<Catalogue> m_catalogues;
    QHash<QString, QHash<int, bool>> m_likes; // by item, then by member
    std::deque<Joined> m_joined;
    QHash<QString, Counter> m_counters;
    QHash<QString, QList<Added>> m_comments;
    QDateTime m_startedAt;
};

// Whether a site value means "yes": 1, true, "1" or any non-zero number; anything else is no.
bool demoTruth(const QJsonValue &value);

// How long ago `moment` was, in the site's wording ("A few seconds", "5 minutes ago", ...).
QString phraseSince(const QDateTime &moment);

// An item kept as its answer holds it keeps the moment it stands for, not a phrase that would never
// age: `keepMoment` notes it under a key the site never answers, and `phrasedNow` words it as of
// the answer under the item's own key ("time_phrase", "time_stamp") and takes the note off.
void keepMoment(QJsonObject &json, const QDateTime &moment);
QDateTime keptMoment(const QJsonObject &json);
QJsonObject phrasedNow(QJsonObject json, const QString &phraseKey);

}
