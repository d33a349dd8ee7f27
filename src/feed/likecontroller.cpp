/*
 * Keeps a per-item list of weak references to Feed entities, keyed by item id and type, so a like
 * change on one copy can be copied into the others and announced through likeChanged. Requests are
 * run one at a time per key through m_lanes: inTurn starts the first at once and queues later
 * ones. Each request's finished callback calls next, which runs the next queued request or drops
 * the lane when it is empty. send works on an entity whose new state the caller has already set,
 * and rolls it back on refusal. sendItemLike moves the tracked entities only once the site has
 * taken the change.
 */
#include "feed/likecontroller.h"

#include "core/phrases.h"
#include "feed/feedmanager.h"
#include "feed/logging.h"
#include "platform/html.h"
#include "platform/ui/alert.h"
#include "platform/ui/notice.h"

#include <QPointer>

#include <algorithm>

LikeController &LikeController::shared()
{
    // A function-local static, made on first use and shared by every caller.
    static LikeController controller;
    return controller;
}

LikeController::LikeController(QObject *parent)
    : QObject(parent)
{
}

LikeController::Key LikeController::keyOf(const Feed &feed)
{
    // A missing id or type becomes 0 or an empty string, so every entity missing both shares one
    // key.
    return {feed.fItemID.value_or(0), feed.fType.value_or(QString())};
}

void LikeController::track(const std::shared_ptr<Feed> &feed)
{
    if (!feed)
        return;
    // operator[] creates an empty list for a new key, so the key is counted in m_items even before
    // the push.
    std::vector<std::weak_ptr<Feed>> &entities = m_items[keyOf(*feed)];
    // Entities of rows that have gone leave as new ones come.
    std::erase_if(entities, [](const std::weak_ptr<Feed> &entity) { return entity.expired(); });
    // Comparing locked pointers keeps the same entity from being listed twice when it is tracked
    // again.
    const bool known = std::any_of(entities.cbegin(), entities.cend(),
                                   [&feed](const std::weak_ptr<Feed> &entity) { return entity.lock() == feed; });
    if (!known)
        entities.push_back(feed);
    if (m_items.size() >= m_sweepAt)
        letGoOfGoneItems();
}

void LikeController::letGoOfGoneItems()
{
    // An expired entity still holds the memory it was made in (one allocation with its count).
    m_items.removeIf([](QHash<Key, std::vector<std::weak_ptr<Feed>>>::iterator item) {
        std::erase_if(*item, [](const std::weak_ptr<Feed> &entity) { return entity.expired(); });
        return item->empty();
    });
    // Example: if 100 keys survive, the next sweep comes at max(256, 200), that is 256; if 300
    // survive, it comes at 600.
    m_sweepAt = std::max(SweepFrom, 2 * m_items.size());
}

void LikeController::copyToOthers(const std::shared_ptr<Feed> &feed)
{
    // Tracking first puts `feed` in its own list, so the loop below sees every live entity of the
    // item.
    track(feed);
    for (const std::weak_ptr<Feed> &entity : m_items.value(keyOf(*feed))) {
        const std::shared_ptr<Feed> other = entity.lock();
        if (!other || other == feed)
            continue;
        // The optionals are copied as they are, including when they are empty.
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

QString LikeController::itemName(const Feed &feed)
{
    const QString kind = Phrases::itemTypeName(feed.fType.value_or(QString())).toLower();
    const QString owner = Html::plainText(feed.fUserName.value_or(QString())).trimmed();
    // Example: owner "Ann" gives "Ann's " followed by the lowercased kind name; an owner that is
    // blank after its markup is stripped gives "the " followed by the kind name.
    return owner.isEmpty() ? QStringLiteral("the %1").arg(kind) : QStringLiteral("%1's %2").arg(owner, kind);
}

void LikeController::tellFailure(const Telling &telling, const ActionOutcome &pressed, bool like,
                                 const QString &siteWords)
{
    const QString item = telling.item.isEmpty() ? QStringLiteral("the item") : telling.item;
    QWidget *over = pressed.failed(
        (like ? QStringLiteral("your like of %1") : QStringLiteral("your unlike of %1")).arg(item), siteWords);
    // When failed gives no widget, neither the alert or notice nor failureTold happens.
    if (!over)
        return;
    if (telling.way == Telling::Way::Alert)
        Alert::show(QString(), FailureText, over);
    else
        Notice::showOver(FailureText, over);
    emit failureTold(over);
}

void LikeController::send(const std::shared_ptr<Feed> &feed, bool like, int likesBefore, bool likedBefore,
                          const Telling &telling)
{
    if (!feed)
        return;
    // This snapshot of what was sent is what the refusal handler later compares against.
    const int likesSent = feed->fNumberLikes.value_or(0);
    const bool likedSent = feed->fIsLiked.value_or(false);
    // The item's own type: a "photo" with several pictures is laid out as "photos" but liked as "photo".
    const Key key = keyOf(*feed);
    const ActionOutcome pressed(telling.over);
    Telling told = telling;
    if (told.item.isEmpty())
        told.item = itemName(*feed);
    // The lambda holds `feed` by shared_ptr, so the entity stays alive until the answer comes.
    // Example: a like moves it from 5 to 6 liked, then an unlike moves it back to 5 unliked; when
    // the first request is refused, 5 unliked does not match the 6 liked that was sent, so nothing
    // is rolled back.
    const auto refused = [this, feed, like, likesBefore, likedBefore, likesSent, likedSent, told,
                          pressed](const QString &siteWords) {
        qCWarning(lcFeed) << (like ? "Fail to update like" : "Fail to update unlike");
        tellFailure(told, pressed, like, siteWords);
        // A later press on the same item has its own request; this one no longer speaks for it.
        if (feed->fNumberLikes.value_or(0) != likesSent || feed->fIsLiked.value_or(false) != likedSent)
            return;
        feed->fNumberLikes = likesBefore;
        feed->fIsLiked = likedBefore;
        // changed copies the restored state to the other entities and emits likeChanged before
        // likeRefused is sent.
        changed(feed);
        emit likeRefused(feed, likesBefore, likedBefore);
    };
    // Made now, as the member presses: a press of a session that has ended by its turn never goes.
    const Api::Operation<ItemLikeAnswer> operation = FeedManager::itemLikeOperation(key.first, key.second, like);
    inTurn(key, [this, operation, refused](const std::function<void()> &finished) {
        Api::call<ItemLikeAnswer>(
            operation, this,
            [refused, finished](const ItemLikeAnswer &answer) {
                // A reply the site did not take counts as a refusal with no site words. finished
                // always runs afterwards, so the lane moves on either way.
                if (!answer.taken)
                    refused({});
                finished();
            },
            [refused, finished](const Api::Error &error) {
                refused(Api::siteWords(error));
                finished();
            });
    });
}

bool LikeController::isSending(qint32 itemId, const QString &type) const
{
    // A lane left over from an ended session does not count as sending.
    return m_lanesSession == Api::currentSession() && m_lanes.contains({itemId, type});
}

void LikeController::inTurn(const Key &key, Start start)
{
    // The answers the lanes of an ended session waited for reach nobody: they would never move.
    if (m_lanesSession != Api::currentSession()) {
        m_lanes.clear();
        m_lanesSession = Api::currentSession();
    }
    // run passes start a finished callback that calls next for this key, which is what moves the
    // lane on.
    auto run = [this, key, start = std::move(start)] { start([this, key] { next(key); }); };
    const auto lane = m_lanes.find(key);
    // An existing lane means a request is already on its way, so this one waits at the back of the
    // queue.
    if (lane != m_lanes.end()) {
        lane->push_back(std::move(run));
        return;
    }
    // The empty lane marks the key as in flight while the first request runs.
    m_lanes.insert(key, {});
    run();
}

void LikeController::next(const Key &key)
{
    // Finishes are ignored while the session differs from the one the lanes were last reset for.
    if (m_lanesSession != Api::currentSession())
        return;
    const auto lane = m_lanes.find(key);
    if (lane == m_lanes.end())
        return;
    // An empty lane means nothing is waiting behind the request that just ended, so the key stops
    // being in flight.
    if (lane->empty()) {
        m_lanes.erase(lane);
        return;
    }
    // The request is moved out and popped before it runs, so the lane already shows it as started
    // if run reaches m_lanes again.
    const std::function<void()> run = std::move(lane->front());
    lane->pop_front();
    run();
}

void LikeController::sendItemLike(qint32 itemId, const QString &type, bool like, QObject *asker,
                                  std::function<void(bool)> done, std::function<void(const QString &)> failed,
                                  const Telling &telling)
{
    const Key key{itemId, type};
    // The answer is taken here whether or not the asker is still there: the next request of the
    // item waits for it, and the feed's rows follow what the site took.
    const QPointer<QObject> heard(asker);
    const ActionOutcome pressed(telling.over);
    Telling told = telling;
    if (told.item.isEmpty())
        told.item = QStringLiteral("the %1").arg(Phrases::itemTypeName(type).toLower());
    const auto fail = [this, like, heard, failed, told, pressed](const Api::Error &error) {
        qCWarning(lcFeed) << (like ? "Fail to update like" : "Fail to update unlike");
        tellFailure(told, pressed, like, Api::siteWords(error));
        // The failure is always told to the member; failed is only called while the asker exists
        // and a callback was given.
        if (heard && failed)
            failed(error.description);
    };
    const auto taken = [this, key, like, heard, done, told, pressed](const ItemLikeAnswer &answer) {
        if (!answer.taken)
            tellFailure(told, pressed, like);
        if (answer.taken) {
            bool moved = false;
            for (const std::weak_ptr<Feed> &entity : m_items.value(key)) {
                const std::shared_ptr<Feed> feed = entity.lock();
                // Entities already in the target state are skipped, so one that was turned over on
                // screen is not counted twice. Example: 3 unliked becomes 4 liked. An unlike of 0
                // stays at 0 because of qMax.
                if (!feed || feed->fIsLiked.value_or(false) == like)
                    continue;
                feed->fIsLiked = like;
                feed->fNumberLikes = qMax(0, feed->fNumberLikes.value_or(0) + (like ? 1 : -1));
                moved = true;
            }
            // likeChanged is emitted only when at least one entity actually changed.
            if (moved)
                emit likeChanged(key.first, key.second);
        }
        if (heard && done)
            done(answer.taken);
    };
    const Api::Operation<ItemLikeAnswer> operation = FeedManager::itemLikeOperation(key.first, key.second, like);
    inTurn(key, [this, operation, fail, taken](const std::function<void()> &finished) {
        Api::call<ItemLikeAnswer>(
            operation, this,
            [taken, finished](const ItemLikeAnswer &answer) {
                taken(answer);
                finished();
            },
            [fail, finished](const Api::Error &error) {
                fail(error);
                finished();
            });
    });
}
