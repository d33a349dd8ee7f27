/*
 * Describes each feed call as an Api::Operation (method name, parameters and how the answer's
 * output becomes a result), then pairs each with a delegate callback in the send methods below.
 * The operation builders only build values, so they can be used without this object's delegates.
 * Each send method passes Api::send an operation, this object as context, a delegate target and
 * success and failure handlers. Home-feed and single-item requests both answer m_feedDelegate,
 * wall pages answer m_profileFeedDelegate, and like, unlike, comments, commenting and deleting
 * answer m_feedCellManagerDelegate.
 */
#include "feed/feedmanager.h"

#include "core/jsonread.h"
#include "feed/logging.h"

using ApiRequest::Form;

// A function-local static: built without a parent on the first call, and every later call returns
// that same object.
FeedManager &FeedManager::defaultManager()
{
    static FeedManager manager;
    return manager;
}

FeedManager::FeedManager(QObject *parent)
    : QObject(parent)
{
}

// The page goes out as a decimal string, e.g. page 3 as "3", and the answer's output is parsed as
// home-feed items.
Api::Operation<FeedList> FeedManager::feedPageOperation(qint32 page)
{
    return Api::Operation<FeedList>(
        QStringLiteral("accountapi.getFeed"), {{QStringLiteral("page"), QString::number(page)}},
        Api::WithoutOutput::Success,
        [](const Api::Answer &answer) { return FeedParser::parseItems(answer.output, FeedParser::Source::HomeFeed); });
}

// Same method as the home feed; the added user_id and the MemberWall source are the only
// differences.
Api::Operation<FeedList> FeedManager::profileFeedOperation(qint32 userId, qint32 page)
{
    return Api::Operation<FeedList>(
        QStringLiteral("accountapi.getFeed"),
        {{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("user_id"), QString::number(userId)}},
        Api::WithoutOutput::Success, [](const Api::Answer &answer) {
            return FeedParser::parseItems(answer.output, FeedParser::Source::MemberWall);
        });
}

Api::Operation<std::shared_ptr<Feed>> FeedManager::itemOperation(qint32 itemId, const QString &type)
{
    // Null when the answer holds no item object, or one about another item than the one asked
    // for (another id or type): nothing is shown, liked or commented in its place. An item whose
    // answer names no id or type is the one asked for.
    return {QStringLiteral("accountapi.getItem"),
            {{QStringLiteral("type_id"), type}, {QStringLiteral("item_id"), QString::number(itemId)}},
            Api::WithoutOutput::Success,
            [itemId, type](const Api::Answer &answer) -> std::shared_ptr<Feed> {
                std::shared_ptr<Feed> feed = FeedParser::parseSingleItem(answer.output);
                if (!feed)
                    return nullptr;
                // A missing id reads as 0 and a missing type as empty, and both count as matching
                // whatever was asked.
                const qint32 answeredId = feed->fItemID.value_or(0);
                const QString answeredType = feed->fType.value_or(QString());
                // Asked for item 12 of type "photo": an answer with id 0 and no type passes, one
                // with id 13 or type "link" gives null and a warning.
                if ((answeredId != 0 && answeredId != itemId) || (!answeredType.isEmpty() && answeredType != type)) {
                    qCWarning(lcFeed) << "item answer about another item:" << answeredType << answeredId;
                    return nullptr;
                }
                // The asked-for id and type are written back, so an answer that named neither
                // still carries them for later likes and comments.
                feed->fItemID = itemId;
                feed->fType = type;
                return feed;
            }};
}

Api::Operation<bool> FeedManager::likeOperation(qint32 itemId, const QString &type, bool like)
{
    const ApiParams params{{QStringLiteral("item_id"), QString::number(itemId)}, {QStringLiteral("type"), type}};
    // An unlike is answered with true whatever its output holds.
    if (!like)
        return {QStringLiteral("accountapi.unlike"), params, Api::WithoutOutput::Success,
                [](const Api::Answer &) { return true; }};
    return {QStringLiteral("accountapi.like"), params, Api::WithoutOutput::Success, [](const Api::Answer &answer) {
                // A like counts only when the output object's "like" flag is true; a missing flag
                // gives false.
                return JsonRead::flag(answer.output.toObject(), QStringLiteral("like")).value_or(false);
            }};
}

Api::Operation<ItemLikeAnswer> FeedManager::itemLikeOperation(qint32 itemId, const QString &type, bool like)
{
    // Takes the method, parameters and output rule from likeOperation, so both send the same
    // request and only the reading of the answer differs.
    const Api::Request request = likeOperation(itemId, type, like).request();
    return {request.method, request.params, request.withoutOutput, [like](const Api::Answer &answer) {
                ItemLikeAnswer result;
                // An unlike's answer says nothing more; a like says whether the site recorded it.
                result.taken =
                    !like || JsonRead::flag(answer.output.toObject(), QStringLiteral("like")).value_or(false);
                return result;
            }};
}

Api::Operation<CommentList> FeedManager::commentsOperation(qint32 itemId, const QString &type, qint32 page)
{
    // The comment list knows page comments by the shorter type name; likes keep the long one.
    const QString sentType = type == QLatin1StringView("pages_comment") ? QStringLiteral("pages") : type;
    // The page goes out alongside the item, so callers ask for later comment pages by number.
    return {QStringLiteral("accountapi.getFeedComments"),
            {{QStringLiteral("item_id"), QString::number(itemId)},
             {QStringLiteral("type"), sentType},
             {QStringLiteral("page"), QString::number(page)}},
            Api::WithoutOutput::Success,
            [](const Api::Answer &answer) { return FeedParser::parseComments(answer.output); }};
}

Api::Operation<Api::Done> FeedManager::insertCommentOperation(qint32 itemId, const QString &type,
                                                              const QString &comment)
{
    Api::Operation<Api::Done> operation(QStringLiteral("accountapi.comment"),
                                        {{QStringLiteral("item_id"), QString::number(itemId)},
                                         {QStringLiteral("comment"), comment},
                                         {QStringLiteral("type"), type}},
                                        Api::WithoutOutput::Success, Api::nothing);
    // Commenting is sent as a POST form; the reads above keep the form the operation starts with.
    operation.sentAs(Form::Post);
    return operation;
}

Api::Operation<Api::Done> FeedManager::deleteOperation(qint32 itemId, const QString &type)
{
    // Deleting names the type under "type_id", as getItem does, while like and comment calls use
    // "type".
    Api::Operation<Api::Done> operation(
        QStringLiteral("accountapi.deleteFeed"),
        {{QStringLiteral("item_id"), QString::number(itemId)}, {QStringLiteral("type_id"), type}},
        Api::WithoutOutput::Success, Api::nothing);
    // Sent as a POST form, like commenting.
    operation.sentAs(Form::Post);
    return operation;
}

void FeedManager::getFeedsFromWebserviceWith(qint32 userId, qint32 page)
{
    // The home feed takes only a page: the user id is accepted but never sent.
    Q_UNUSED(userId)
    Api::send<FeedDelegate, FeedList>(feedPageOperation(page), this, Api::target(m_feedDelegate),
                                      &FeedDelegate::getFeedsFromWebserviceSuccessfullyWith,
                                      [](FeedDelegate &target, const Api::Error &error) {
                                          // The failure is logged before the delegate hears of it;
                                          // the other send methods forward the description without
                                          // logging.
                                          qCWarning(lcFeed).noquote() << "Home feed failed:" << error.description;
                                          target.getFeedsFromWebserviceError(error.description);
                                      });
}

void FeedManager::getFeedForProfileWithUserID(qint32 userId, qint32 page)
{
    Api::send<ProfileFeedDelegate, FeedList>(profileFeedOperation(userId, page), this,
                                             Api::target(m_profileFeedDelegate),
                                             &ProfileFeedDelegate::getFeedForProfileWithUserIDSuccessfully,
                                             Api::description(&ProfileFeedDelegate::getFeedForProfileWithUserIDError));
}

void FeedManager::getFeedWithFeedID(qint32 itemId, const QString &type)
{
    // A null item, meaning no item object or one about another id or type, reaches the delegate as
    // a failure with NoItemText, not as an empty success.
    Api::send<FeedDelegate, std::shared_ptr<Feed>>(
        itemOperation(itemId, type), this, Api::target(m_feedDelegate),
        [](FeedDelegate &target, const std::shared_ptr<Feed> &feed) {
            // Without an item object there is nothing to show: the screen hears of a failure.
            if (feed)
                target.getFeedWithFeedIDSuccessfullyWith(feed);
            else
                target.getFeedWithFeedIDError(NoItemText);
        },
        Api::description(&FeedDelegate::getFeedWithFeedIDError));
}

void FeedManager::isLikeButtonPressedCompletelyWithFeedID(qint32 itemId, const QString &type)
{
    // Sends a like, whose result is the answer's "like" flag.
    Api::send<FeedCellManagerDelegate, bool>(likeOperation(itemId, type, true), this,
                                             Api::target(m_feedCellManagerDelegate),
                                             &FeedCellManagerDelegate::getLikeButtonStatusSuccessfully,
                                             Api::description(&FeedCellManagerDelegate::getLikeButtonStatusError));
}

void FeedManager::unlikeRequestCompletelyWithFeedID(qint32 itemId, const QString &type)
{
    // Sends an unlike through the same operation builder; its result is always true and goes to
    // the unlike callbacks.
    Api::send<FeedCellManagerDelegate, bool>(likeOperation(itemId, type, false), this,
                                             Api::target(m_feedCellManagerDelegate),
                                             &FeedCellManagerDelegate::getUnlikeButtonStatusSuccessfully,
                                             Api::description(&FeedCellManagerDelegate::getUnlikeButtonStatusError));
}

void FeedManager::getCommentsForFeedWithItemID(qint32 itemId, const QString &type, qint32 page)
{
    Api::send<FeedCellManagerDelegate, CommentList>(
        commentsOperation(itemId, type, page), this, Api::target(m_feedCellManagerDelegate),
        &FeedCellManagerDelegate::getCommentsForFeedSuccessfully,
        Api::description(&FeedCellManagerDelegate::getCommentsForFeedError));
}

void FeedManager::insertCommentIntoFeedWithItemId(qint32 itemId, const QString &type, const QString &comment)
{
    // Api::nothing leaves no data to forward, so the delegate is always told true once the request
    // succeeds.
    Api::send<FeedCellManagerDelegate, Api::Done>(
        insertCommentOperation(itemId, type, comment), this, Api::target(m_feedCellManagerDelegate),
        [](FeedCellManagerDelegate &target, const Api::Done &) { target.insertCommentIntoFeedSuccessfully(true); },
        Api::description(&FeedCellManagerDelegate::insertCommentIntoFeedError));
}

void FeedManager::deleteFeedWithFeedId(qint32 itemId, const QString &type)
{
    // Like commenting, success carries no data, and the delegate is simply told the item was
    // deleted.
    Api::send<FeedCellManagerDelegate, Api::Done>(
        deleteOperation(itemId, type), this, Api::target(m_feedCellManagerDelegate),
        [](FeedCellManagerDelegate &target, const Api::Done &) { target.deleteFeedWithFeedIDSuccessfully(); },
        Api::description(&FeedCellManagerDelegate::deleteFeedWithFeedIDError));
}
