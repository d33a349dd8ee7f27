#include "fixture-site/demostore.h"

#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"

namespace fixture {

DemoStore::DemoStore(QObject *parent)
    : QObject(parent)
    , m_startedAt(QDateTime::currentDateTimeUtc())
{
}

DemoStore &DemoStore::of(const FixtureSite &site)
{
    // The store belongs to the site; areas hold the site as const where they only answer.
    auto &owner = const_cast<FixtureSite &>(site);
    if (auto *store = owner.findChild<DemoStore *>(QString(), Qt::FindDirectChildrenOnly))
        return *store;
    return *new DemoStore(&owner);
}

QString DemoStore::key(const QString &type, int id)
{
    return type + QLatin1Char('/') + QString::number(id);
}

void DemoStore::describe(const QString &type, BaseReader reader)
{
    m_bases[type].append(std::move(reader));
}

std::optional<DemoBase> DemoStore::base(const QString &type, int id) const
{
    // Areas that serve items of the same type (shared blogs in the feed, entries in the blogs) each
    // know their own ids.
    for (const BaseReader &reader : m_bases.value(type)) {
        if (std::optional<DemoBase> found = reader(id))
            return found;
    }
    return std::nullopt;
}

DemoBase DemoStore::baseOf(const QJsonObject &json, const DemoCountKeys &keys)
{
    return DemoBase{demoTruth(json.value(keys.liked)), json.value(keys.likes).toInt(),
                    json.value(keys.comments).toInt()};
}

bool DemoStore::isLiked(const QString &type, int id, bool demoLiked) const
{
    return m_likes.value(key(type, id), demoLiked);
}

bool DemoStore::isLiked(const QString &type, int id) const
{
    const std::optional<DemoBase> demo = base(type, id);
    return isLiked(type, id, demo && demo->liked);
}

bool DemoStore::setLiked(const QString &type, int id, bool liked)
{
    if (isLiked(type, id) == liked)
        return false;
    m_likes.insert(key(type, id), liked);
    return true;
}

void DemoStore::addComment(const QString &type, int id, const QJsonObject &comment, const QDateTime &at)
{
    m_comments[key(type, id)].append({comment, at.isValid() ? at : QDateTime::currentDateTimeUtc()});
}

QJsonArray DemoStore::addedComments(const QString &type, int id) const
{
    QJsonArray comments;
    for (const Added &added : m_comments.value(key(type, id))) {
        QJsonObject comment = added.json;
        comment.insert(QStringLiteral("time_phrase"), phraseSince(added.at));
        comments.append(comment);
    }
    return comments;
}

int DemoStore::addedCommentCount(const QString &type, int id) const
{
    return int(m_comments.value(key(type, id)).size());
}

QJsonObject DemoStore::withActions(const QString &type, int id, QJsonObject json, const DemoCountKeys &keys) const
{
    const auto like = m_likes.constFind(key(type, id));
    if (like != m_likes.cend()) {
        const QJsonValue before = json.value(keys.liked);
        const bool wasLiked = demoTruth(before);
        // The answer keeps the form the item's state came in ("1"/"" where the demo writes text).
        if (before.isString())
            json.insert(keys.liked, *like ? QStringLiteral("1") : QString());
        else if (before.isBool())
            json.insert(keys.liked, *like);
        else
            json.insert(keys.liked, *like ? 1 : 0);
        if (*like != wasLiked)
            json.insert(keys.likes, qMax(0, json.value(keys.likes).toInt() + (*like ? 1 : -1)));
    }
    if (const int added = addedCommentCount(type, id); added > 0)
        json.insert(keys.comments, json.value(keys.comments).toInt() + added);
    return json;
}

QList<DemoItem> DemoStore::items() const
{
    QList<DemoItem> all;
    for (const Catalogue &catalogue : m_catalogues)
        all += catalogue();
    return all;
}

std::optional<DemoItem> DemoStore::itemAt(const QString &path) const
{
    for (const Catalogue &catalogue : m_catalogues) {
        for (const DemoItem &item : catalogue()) {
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
    return timePhrase(int(qMax<qint64>(0, seconds) / 60));
}

namespace {
const QString MomentKey = QStringLiteral("quorvia_at");
}

void keepMoment(QJsonObject &json, const QDateTime &moment)
{
    json.insert(MomentKey, moment.toUTC().toString(Qt::ISODateWithMs));
}

QDateTime keptMoment(const QJsonObject &json)
{
    return QDateTime::fromString(json.value(MomentKey).toString(), Qt::ISODateWithMs);
}

QJsonObject phrasedNow(QJsonObject json, const QString &phraseKey)
{
    const QDateTime moment = keptMoment(json);
    json.remove(MomentKey);
    if (moment.isValid())
        json.insert(phraseKey, phraseSince(moment));
    return json;
}

}
