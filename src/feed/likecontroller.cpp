#include "feed/likecontroller.h"

#include "feed/feedmanager.h"
#include "feed/logging.h"

#include <algorithm>

LikeController &LikeController::shared()
{
    static LikeController controller;
    return controller;
}

LikeController::LikeController(QObject *parent)
    : QObject(parent)
{
}

LikeController::Key LikeController::keyOf(const Feed &feed)
{
    return {feed.fItemID.value_or(0), feed.fType.value_or(QString())};
}

void LikeController::track(const std::shared_ptr<Feed> &feed)
{
    if (!feed)
        return;
    std::vector<std::weak_ptr<Feed>> &entities = m_items[keyOf(*feed)];
    // Entities of rows that have gone leave as new ones come.
    std::erase_if(entities, [](const std::weak_ptr<Feed> &entity) { return entity.expired(); });
    const bool known = std::any_of(entities.cbegin(), entities.cend(),
                                   [&feed](const std::weak_ptr<Feed> &entity) { return entity.lock() == feed; });
    if (!known)
        entities.push_back(feed);
}

void LikeController::copyToOthers(const std::shared_ptr<Feed> &feed)
{
    track(feed);
    for (const std::weak_ptr<Feed> &entity : m_items.value(keyOf(*feed))) {
        const std::shared_ptr<Feed> other = entity.lock();
        if (!other || other == feed)
            continue;
        other->fNumberLikes = feed->fNumberLikes;
        other->fIsLiked = feed->fIsLiked;
    }
}

void LikeController::changed(const std::shared_ptr<Feed> &feed)
{
    if (!feed)
        return;
    copyToOthers(feed);
    const Key key = keyOf(*feed);
    emit likeChanged(key.first, key.second);
}

void LikeController::send(const std::shared_ptr<Feed> &feed, bool like, int likesBefore, bool likedBefore)
{
    if (!feed)
        return;
    const int likesSent = feed->fNumberLikes.value_or(0);
    const bool likedSent = feed->fIsLiked.value_or(false);
    // The item's own type: a "photo" with several pictures is laid out as "photos" but liked as "photo".
    const Key key = keyOf(*feed);
    const auto refused = [this, feed, like, likesBefore, likedBefore, likesSent, likedSent] {
        qCWarning(lcFeed) << (like ? "Fail to update like" : "Fail to update unlike");
        // A later press on the same item has its own request; this one no longer speaks for it.
        if (feed->fNumberLikes.value_or(0) != likesSent || feed->fIsLiked.value_or(false) != likedSent)
            return;
        feed->fNumberLikes = likesBefore;
        feed->fIsLiked = likedBefore;
        changed(feed);
        emit likeRefused(feed, likesBefore, likedBefore);
    };
    Api::call<ItemLikeAnswer>(
        FeedManager::itemLikeOperation(key.first, key.second, like), this,
        [refused](const ItemLikeAnswer &answer) {
            if (!answer.taken)
                refused();
        },
        [refused](const Api::Error &) { refused(); });
}

void LikeController::sendItemLike(qint32 itemId, const QString &type, bool like, QObject *asker,
                                  std::function<void(bool)> done, std::function<void(const QString &)> failed)
{
    const Key key{itemId, type};
    const auto fail = [like, failed](const QString &error) {
        qCWarning(lcFeed) << (like ? "Fail to update like" : "Fail to update unlike");
        if (failed)
            failed(error);
    };
    Api::call<ItemLikeAnswer>(
        FeedManager::itemLikeOperation(itemId, type, like), asker,
        [this, key, like, done = std::move(done), fail](const ItemLikeAnswer &answer) {
            // The site's refusal is a failure: nothing it refused reaches the feed's rows.
            if (answer.refusal)
                return fail(*answer.refusal);
            if (answer.taken) {
                bool moved = false;
                for (const std::weak_ptr<Feed> &entity : m_items.value(key)) {
                    const std::shared_ptr<Feed> feed = entity.lock();
                    if (!feed || feed->fIsLiked.value_or(false) == like)
                        continue;
                    feed->fIsLiked = like;
                    feed->fNumberLikes = qMax(0, feed->fNumberLikes.value_or(0) + (like ? 1 : -1));
                    moved = true;
                }
                if (moved)
                    emit likeChanged(key.first, key.second);
            }
            if (done)
                done(answer.taken);
        },
        [fail](const Api::Error &error) { fail(error.description); });
}
