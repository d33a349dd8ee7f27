#include "feed/feedmanager.h"

#include "core/jsonread.h"
#include "feed/delegaterequest.h"
#include "feed/logging.h"

using ApiRequest::Form;
using DelegateRequest::output;

namespace {

QString decimal(qint32 value)
{
    return QString::number(value);
}

} // namespace

FeedManager &FeedManager::defaultManager()
{
    static FeedManager manager;
    return manager;
}

FeedManager::FeedManager(QObject *parent)
    : QObject(parent)
{
}

void FeedManager::getFeedsFromWebserviceWith(qint32 userId, qint32 page)
{
    Q_UNUSED(userId)
    DelegateRequest::send<FeedDelegate>(
        Form::Get, ApiRequest::params(QStringLiteral("accountapi.getFeed"), {{QStringLiteral("page"), decimal(page)}}),
        this, m_feedDelegate,
        [](FeedDelegate &target, const QJsonDocument &answer) {
            target.getFeedsFromWebserviceSuccessfullyWith(
                FeedParser::parseItems(output(answer), FeedParser::Source::HomeFeed));
        },
        [](FeedDelegate &target, const QString &error) {
            qCWarning(lcFeed).noquote() << "Home feed failed:" << error;
            target.getFeedsFromWebserviceError(error);
        });
}

void FeedManager::getFeedForProfileWithUserID(qint32 userId, qint32 page)
{
    DelegateRequest::send<ProfileFeedDelegate>(
        Form::Get,
        ApiRequest::params(QStringLiteral("accountapi.getFeed"),
                           {{QStringLiteral("page"), decimal(page)}, {QStringLiteral("user_id"), decimal(userId)}}),
        this, m_profileFeedDelegate,
        [](ProfileFeedDelegate &target, const QJsonDocument &answer) {
            target.getFeedForProfileWithUserIDSuccessfully(
                FeedParser::parseItems(output(answer), FeedParser::Source::MemberWall));
        },
        &ProfileFeedDelegate::getFeedForProfileWithUserIDError);
}

void FeedManager::getFeedWithFeedID(qint32 itemId, const QString &type)
{
    DelegateRequest::send<FeedDelegate>(
        Form::Get,
        ApiRequest::params(QStringLiteral("accountapi.getItem"),
                           {{QStringLiteral("type_id"), type}, {QStringLiteral("item_id"), decimal(itemId)}}),
        this, m_feedDelegate,
        [](FeedDelegate &target, const QJsonDocument &answer) {
            // Without an item object there is nothing to show: the screen hears of a failure.
            if (const std::shared_ptr<Feed> feed = FeedParser::parseSingleItem(output(answer)))
                target.getFeedWithFeedIDSuccessfullyWith(feed);
            else
                target.getFeedWithFeedIDError(QStringLiteral("The site sent no item."));
        },
        &FeedDelegate::getFeedWithFeedIDError);
}

void FeedManager::isLikeButtonPressedCompletelyWithFeedID(qint32 itemId, const QString &type)
{
    DelegateRequest::send<FeedCellManagerDelegate>(
        Form::Get,
        ApiRequest::params(QStringLiteral("accountapi.like"),
                           {{QStringLiteral("item_id"), decimal(itemId)}, {QStringLiteral("type"), type}}),
        this, m_feedCellManagerDelegate,
        [](FeedCellManagerDelegate &target, const QJsonDocument &answer) {
            const QJsonObject result = output(answer).toObject();
            target.getLikeButtonStatusSuccessfully(JsonRead::truth(result, QStringLiteral("like")));
        },
        &FeedCellManagerDelegate::getLikeButtonStatusError);
}

void FeedManager::unlikeRequestCompletelyWithFeedID(qint32 itemId, const QString &type)
{
    DelegateRequest::send<FeedCellManagerDelegate>(
        Form::Get,
        ApiRequest::params(QStringLiteral("accountapi.unlike"),
                           {{QStringLiteral("item_id"), decimal(itemId)}, {QStringLiteral("type"), type}}),
        this, m_feedCellManagerDelegate,
        [](FeedCellManagerDelegate &target, const QJsonDocument &) { target.getUnlikeButtonStatusSuccessfully(true); },
        &FeedCellManagerDelegate::getUnlikeButtonStatusError);
}

void FeedManager::getCommentsForFeedWithItemID(qint32 itemId, const QString &type, qint32 page)
{
    // The comment list knows page comments by the shorter type name; likes keep the long one.
    const QString sentType = type == QLatin1StringView("pages_comment") ? QStringLiteral("pages") : type;
    DelegateRequest::send<FeedCellManagerDelegate>(
        Form::Get,
        ApiRequest::params(QStringLiteral("accountapi.getFeedComments"),
                           {{QStringLiteral("item_id"), decimal(itemId)},
                            {QStringLiteral("type"), sentType},
                            {QStringLiteral("page"), decimal(page)}}),
        this, m_feedCellManagerDelegate,
        [](FeedCellManagerDelegate &target, const QJsonDocument &answer) {
            target.getCommentsForFeedSuccessfully(FeedParser::parseComments(output(answer)));
        },
        &FeedCellManagerDelegate::getCommentsForFeedError);
}

void FeedManager::insertCommentIntoFeedWithItemId(qint32 itemId, const QString &type, const QString &comment)
{
    DelegateRequest::send<FeedCellManagerDelegate>(
        Form::Post,
        ApiRequest::params(QStringLiteral("accountapi.comment"),
                           {{QStringLiteral("item_id"), decimal(itemId)},
                            {QStringLiteral("comment"), comment},
                            {QStringLiteral("type"), type}}),
        this, m_feedCellManagerDelegate,
        [](FeedCellManagerDelegate &target, const QJsonDocument &) { target.insertCommentIntoFeedSuccessfully(true); },
        &FeedCellManagerDelegate::insertCommentIntoFeedError);
}

void FeedManager::deleteFeedWithFeedId(qint32 itemId, const QString &type)
{
    DelegateRequest::send<FeedCellManagerDelegate>(
        Form::Post,
        ApiRequest::params(QStringLiteral("accountapi.deleteFeed"),
                           {{QStringLiteral("item_id"), decimal(itemId)}, {QStringLiteral("type_id"), type}}),
        this, m_feedCellManagerDelegate,
        [](FeedCellManagerDelegate &target, const QJsonDocument &) { target.deleteFeedWithFeedIDSuccessfully(); },
        &FeedCellManagerDelegate::deleteFeedWithFeedIDError);
}
