/*
 * Records what members do on one demo site and lays it over the demo data that areas answer with.
 * It keeps likes and unlikes per item and member, comments with the moments they were made, and
 * the members the sign-up form added. Areas hand the store callbacks: base readers, badge
 * counters, catalogues and a wall reader. The store calls these on demand and never copies their
 * data. Items are keyed "type/id" and likes are further keyed by the asking member, who is the
 * demo account when the site names nobody. The free helpers at the end store moments rather than
 * phrases, so a time phrase is worked out only when an answer is made.
 */
#include "fixture-site/demostore.h"

#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"

namespace fixture {

// The demo's "now" defaults to the moment the store is made, in UTC; setStartedAt can move it
// before the demo data is installed.
DemoStore::DemoStore(QObject *parent)
    : QObject(parent)
    , m_startedAt(QDateTime::currentDateTimeUtc())
{
}

// Only direct children of the site are searched; the first call makes the store as a child of the
// site, so every later call for the same site returns that one store and it lives as long as the
// site.
DemoStore &DemoStore::of(const FixtureSite &site)
{
    // The store belongs to the site; areas hold the site as const where they only answer.
    auto &owner = const_cast<FixtureSite &>(site);
    if (auto *store = owner.findChild<DemoStore *>(QString(), Qt::FindDirectChildrenOnly))
        return *store;
    return *new DemoStore(&owner);
}

const FixtureSite &DemoStore::site() const
{
    // The constructor is private and of() always passes the site as parent, so the parent is
    // always a FixtureSite.
    return *static_cast<const FixtureSite *>(parent());
}

QString DemoStore::key(const QString &type, int id)
{
    // ("blog", 503) gives "blog/503"; the likes and the comments are both keyed this way.
    return type + QLatin1Char('/') + QString::number(id);
}

void DemoStore::describe(const QString &type, BaseReader reader)
{
    // A type may have several readers; they are asked in the order they were described.
    m_bases[type].append(std::move(reader));
}

std::optional<DemoBase> DemoStore::base(const QString &type, int id) const
{
    // Areas that serve items of the same type (shared blogs in the feed, entries in the blogs) each
    // know their own ids.
    for (const BaseReader &reader : m_bases.value(type)) {
        // The first reader that knows the id answers, so a later area cannot override an earlier
        // one for the same id.
        if (std::optional<DemoBase> found = reader(id))
            return found;
    }
    return std::nullopt;
}

DemoBase DemoStore::baseOf(const QJsonObject &json, const DemoCountKeys &keys)
{
    // A missing like key reads as false and missing counts read as 0; the like state goes through
    // demoTruth, so "1", 1 and true all count as liked.
    return DemoBase{demoTruth(json.value(keys.liked)), json.value(keys.likes).toInt(),
                    json.value(keys.comments).toInt()};
}

int DemoStore::asking() const
{
    const int member = site().askingMember();
    // An asking member of 0 or less means nobody asked, and the demo account's point of view is
    // used.
    return member > 0 ? member : demoAccount().id;
}

bool DemoStore::isLiked(const QString &type, int id, bool demoLiked) const
{
    const int member = asking();
    // A member with nothing recorded falls back to the demo value only for the demo account: with
    // demoLiked true the demo account reads liked, while member 9 reads not liked.
    return m_likes.value(key(type, id)).value(member, member == demoAccount().id && demoLiked);
}

bool DemoStore::isLiked(const QString &type, int id) const
{
    // An item no reader knows counts as not liked in the demo data.
    const std::optional<DemoBase> demo = base(type, id);
    return isLiked(type, id, demo && demo->liked);
}

bool DemoStore::setLiked(const QString &type, int id, bool liked)
{
    // A repeated like or unlike records nothing, so likesAdded cannot count one member twice.
    if (isLiked(type, id) == liked)
        return false;
    // A change back to the demo value is still stored; likesAdded then counts it as 0.
    m_likes[key(type, id)].insert(asking(), liked);
    return true;
}

int DemoStore::likesAdded(const QString &type, int id, bool demoLiked) const
{
    int added = 0;
    const QHash<int, bool> byMember = m_likes.value(key(type, id));
    for (auto it = byMember.cbegin(); it != byMember.cend(); ++it) {
        const bool before = it.key() == demoAccount().id && demoLiked;
        // Each member's recorded state is compared with what the demo gave them. If the demo
        // account unlikes an item the demo had liked, that is -1; if member 9 likes it, that is
        // +1; the sum is 0.
        added += it.value() == before ? 0 : (it.value() ? 1 : -1);
    }
    return added;
}

const DemoMember &DemoStore::addMember(const DemoMember &member, const QByteArray &passwordHash, const QDateTime &at)
{
    // The member is copied to the heap behind a shared_ptr, so the reference returned stays valid
    // however many more join. The moment is stored in UTC.
    m_joined.push_back({std::make_shared<DemoMember>(member), passwordHash, at.toUTC()});
    // The signal is emitted after storing, so slots can already find the newcomer through
    // joined().
    emit memberJoined(member.id, at.toUTC());
    return *m_joined.back().member;
}

const DemoMember *DemoStore::joined(int id) const
{
    for (const Joined &joined : m_joined) {
        if (joined.member->id == id)
            return joined.member.get();
    }
    return nullptr;
}

const DemoMember *DemoStore::joinedByEmail(const QString &email) const
{
    for (const Joined &joined : m_joined) {
        // The given address is trimmed and compared without case against the stored one; the
        // earliest joiner wins on duplicates.
        if (joined.member->email.compare(email.trimmed(), Qt::CaseInsensitive) == 0)
            return joined.member.get();
    }
    return nullptr;
}

QByteArray DemoStore::passwordHashOf(int id) const
{
    for (const Joined &joined : m_joined) {
        if (joined.member->id == id)
            return joined.passwordHash;
    }
    // An empty hash means the id did not sign up on this site; the demo's own members have no
    // entry here.
    return {};
}

QDateTime DemoStore::joinedAt(int id) const
{
    for (const Joined &joined : m_joined) {
        if (joined.member->id == id)
            return joined.at;
    }
    // An invalid moment means the id did not sign up here.
    return {};
}

QList<const DemoMember *> DemoStore::joinedMembers() const
{
    QList<const DemoMember *> members;
    for (const Joined &joined : m_joined)
        members.append(joined.member.get());
    return members;
}

std::optional<int> DemoStore::counter(const QString &name, int member) const
{
    const auto found = m_counters.constFind(name);
    // The value is nullopt only when no area registered a counter under that name; otherwise the
    // counter decides for that member.
    if (found == m_counters.cend())
        return std::nullopt;
    return (*found)(member);
}

void DemoStore::addComment(const QString &type, int id, const QJsonObject &comment, const QDateTime &at)
{
    // An invalid moment is replaced with now, so every stored comment can be phrased later.
    m_comments[key(type, id)].append({comment, at.isValid() ? at : QDateTime::currentDateTimeUtc()});
}

QJsonArray DemoStore::addedComments(const QString &type, int id) const
{
    QJsonArray comments;
    for (const Added &added : m_comments.value(key(type, id))) {
        QJsonObject comment = added.json;
        // The phrase is made at each read from the stored moment, so the same comment reads "A few
        // seconds" at first and "5 minutes ago" later.
        comment.insert(QStringLiteral("time_phrase"), phraseSince(added.at));
        comments.append(comment);
    }
    return comments;
}

int DemoStore::addedCommentCount(const QString &type, int id) const
{
    // Only comments added on the site are counted; the demo data's own count is added to this by
    // withActions.
    return int(m_comments.value(key(type, id)).size());
}

QJsonObject DemoStore::withActions(const QString &type, int id, QJsonObject json, const DemoCountKeys &keys) const
{
    const QJsonValue before = json.value(keys.liked);
    // The original value is kept so that the rewritten like state has the same JSON type.
    const bool demoLiked = demoTruth(before);
    const bool liked = isLiked(type, id, demoLiked);
    // An item nobody acted on, seen by the demo account, keeps the demo's own values as they are.
    if (m_likes.contains(key(type, id)) || liked != demoLiked) {
        // The answer keeps the form the item's state came in ("1"/"" where the demo writes text).
        if (before.isString())
            json.insert(keys.liked, liked ? QStringLiteral("1") : QString());
        else if (before.isBool())
            json.insert(keys.liked, liked);
        else
            json.insert(keys.liked, liked ? 1 : 0);
        // The demo total is adjusted and floored at 0. A demo count of 0 on an item the demo
        // marked liked, then unliked by the demo account, would give -1 and is answered as 0.
        if (const int added = likesAdded(type, id, demoLiked); added != 0)
            json.insert(keys.likes, qMax(0, json.value(keys.likes).toInt() + added));
    }
    // Added comments raise the count even for items no member liked or unliked.
    if (const int added = addedCommentCount(type, id); added > 0)
        json.insert(keys.comments, json.value(keys.comments).toInt() + added);
    return json;
}

QList<DemoItem> DemoStore::items() const
{
    QList<DemoItem> all;
    // Every catalogue is called at each request, in the order it was added, so the list reflects
    // what areas hold at that moment.
    for (const Catalogue &catalogue : m_catalogues)
        all += catalogue();
    return all;
}

std::optional<DemoItem> DemoStore::itemAt(const QString &path) const
{
    for (const Catalogue &catalogue : m_catalogues) {
        for (const DemoItem &item : catalogue()) {
            // The first match in catalogue order wins; paths are compared exactly, trailing slash
            // included.
            if (item.path == path)
                return item;
        }
    }
    return std::nullopt;
}

std::optional<DemoItem> DemoStore::item(const QString &type, int id) const
{
    for (const Catalogue &catalogue : m_catalogues) {
        for (const DemoItem &found : catalogue()) {
            // Both type and id must match, because ids are only unique within a type.
            if (found.type == type && found.id == id)
                return found;
        }
    }
    return std::nullopt;
}

bool demoTruth(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString())
        return value.toString() == QLatin1StringView("1") || value.toString().toDouble() != 0;
    return false;
}

QString phraseSince(const QDateTime &moment)
{
    const qint64 seconds = moment.secsTo(QDateTime::currentDateTimeUtc());
    // A moment in the future clamps to 0 minutes. Whole minutes are floored, so 150 seconds gives
    // 2.
    return timePhrase(int(qMax<qint64>(0, seconds) / 60));
}

namespace {
// The note's key; phrasedNow strips it, so answers built through it never carry the key.
const QString MomentKey = QStringLiteral("quorvia_at");
}

void keepMoment(QJsonObject &json, const QDateTime &moment)
{
    // The moment is written as UTC with milliseconds, so keptMoment reads back the same instant.
    json.insert(MomentKey, moment.toUTC().toString(Qt::ISODateWithMs));
}

QDateTime keptMoment(const QJsonObject &json)
{
    // A missing key gives an empty string, which parses to an invalid moment.
    return QDateTime::fromString(json.value(MomentKey).toString(), Qt::ISODateWithMs);
}

QJsonObject phrasedNow(QJsonObject json, const QString &phraseKey)
{
    const QDateTime moment = keptMoment(json);
    // The note is removed even when invalid; the phrase key is written only for a valid moment, so
    // an object without a note keeps whatever phrase it already had.
    json.remove(MomentKey);
    if (moment.isValid())
        json.insert(phraseKey, phraseSince(moment));
    return json;
}

}
