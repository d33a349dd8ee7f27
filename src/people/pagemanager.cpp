/*
 * Turns the site's page answers into Page entities and describes each page request as an
 * Api::Operation: its method, its parameters and the reader of its answer. The screens run these
 * operations themselves through Api::call. The delegate methods send the same operations through
 * Api::send and hand results or error texts to m_pageManagerDelegate. Both readers share likeIdOf,
 * so they agree on what counts as liked, and pages are created through EntityStore.
 */
#include "people/pagemanager.h"

#include "core/entitystore.h"
#include "core/jsonread.h"
#include "people/logging.h"

#include <QJsonObject>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

template<class Delegate> Api::Failed<Delegate> reportedAs(void (Delegate::*method)(const QString &), const char *what)
{
    // Builds the failure handler for a delegate method: it logs `what` with the error text, then
    // passes the same text to that method.
    return [method, what](Delegate &receiver, const Api::Error &error) {
        qCInfo(lcPeople).noquote() << what << error.description;
        (receiver.*method)(error.description);
    };
}

}

PageManager &PageManager::defaultManager()
{
    // One manager for the whole process, created on first use.
    static PageManager manager;
    return manager;
}

PageManager::PageManager(QObject *parent)
    : QObject(parent)
{
}

// Readers

namespace {

// Whether the member likes the page, by the one truth reader: the site's like id when it sends one,
// 1 for any other yes ("1", true), 0 for no.
qint32 likeIdOf(const QJsonObject &record)
{
    if (!JsonRead::truth(record, QStringLiteral("is_liked")))
        return 0;
    // A yes whose id reads as below 1 gives 1, so a liked page never reads as 0. An id of 42 stays
    // 42.
    return std::max(1, JsonRead::id(record, "is_liked"_L1));
}

}

PageList PageManager::pagesFrom(const QJsonValue &output)
{
    PageList pages;
    // Each object in the output becomes a new page entity, in the order read.
    for (const QJsonObject &record : JsonRead::objects(output)) {
        auto page = EntityStore::shared().create<Page>();
        page->pID = JsonRead::id(record, "page_id"_L1);
        page->pTitle = JsonRead::textOrEmpty(record, "title"_L1);
        page->pCategory = JsonRead::textOrEmpty(record, "category_name"_L1);
        // The list reads the picture from user_image_path, while fillPage reads it from
        // photo_sizes.
        page->pImageUrl = JsonRead::textOrEmpty(record, "user_image_path"_L1);
        page->pLikeID = likeIdOf(record);
        page->pNumberLikes = JsonRead::count(record, "total_like"_L1);
        page->pNumberComments = JsonRead::count(record, "total_comment"_L1);
        pages.append(page);
    }
    return pages;
}

void PageManager::fillPage(Page &page, const QJsonValue &output)
{
    const QJsonObject record = output.toObject();
    page.pID = JsonRead::id(record, "page_id"_L1);
    page.pOwnerId = JsonRead::id(record, "owner_user_id"_L1);
    page.pTitle = JsonRead::textOrEmpty(record, "title"_L1);
    page.pCategory = JsonRead::textOrEmpty(record, "category_name"_L1);
    // A null photo_sizes sets an empty picture URL, and an object gives its "200" entry. A missing
    // value or any other form leaves the URL unchanged.
    const QJsonValue sizes = record.value("photo_sizes"_L1);
    if (sizes.isNull())
        page.pImageUrl = QStringLiteral("");
    else if (sizes.isObject())
        page.pImageUrl = JsonRead::textOrEmpty(sizes.toObject(), "200"_L1);
    page.pLikeID = likeIdOf(record);
    page.pNumberLikes = JsonRead::count(record, "total_like"_L1);
    page.pNumberComments = JsonRead::count(record, "total_comment"_L1);
}

FeedCallBack PageManager::callBackFrom(const QJsonValue &value)
{
    // A value that is not an object gives an empty object, so every field is read from nothing.
    const QJsonObject object = value.toObject();
    FeedCallBack callBack;
    callBack.module = JsonRead::text(object, "module"_L1);
    callBack.tablePrefix = JsonRead::text(object, "table_prefix"_L1);
    callBack.ajaxRequest = JsonRead::text(object, "ajax_request"_L1);
    callBack.itemID = JsonRead::text(object, "item_id"_L1);
    callBack.disableShare = JsonRead::truth(object, QStringLiteral("disable_share"));
    callBack.feedComment = JsonRead::text(object, "feed_comment"_L1);
    return callBack;
}

FeedList PageManager::wallFrom(const QJsonValue &output)
{
    return FeedParser::parseItems(output, FeedParser::Source::PageWall);
}

// Operations

Api::Operation<PageList> PageManager::pagesOperation(qint32 page)
{
    // `page` is the list's page number, not a page id.
    return {QStringLiteral("accountapi.getAllPage"),
            {{QStringLiteral("page"), QString::number(page)}},
            Api::WithoutOutput::Success,
            [](const Api::Answer &answer) { return pagesFrom(answer.output); }};
}

Api::Operation<PageContent> PageManager::pageContentOperation(qint32 pageId)
{
    // The page exists from the moment it is asked for; the answer fills it.
    std::shared_ptr<Page> page = EntityStore::shared().create<Page>();
    return Api::Operation<PageContent>(
               QStringLiteral("accountapi.getItem"),
               {{QStringLiteral("module"), ItemType}, {QStringLiteral("item_id"), QString::number(pageId)}},
               Api::WithoutOutput::Success,
               [page, pageId](const Api::Answer &answer) {
                   fillPage(*page, answer.output);
                   // Likes, posts and photos go to the page asked for (an answer about another is none).
                   page->pID = pageId;
                   PageContent content;
                   content.page = page;
                   // callBack is always parsed, even from a missing value. feedCallback is set
                   // only when the site sent an object, and the screen reads no wall without it.
                   const QJsonValue callBack = answer.output.toObject().value("feed_callback"_L1);
                   content.callBack = callBackFrom(callBack);
                   if (callBack.isObject())
                       content.feedCallback = callBack;
                   return content;
               })
        .needingItem(QLatin1StringView("page_id"), pageId);
}

Api::Operation<FeedList> PageManager::wallOperation(const QByteArray &callBack, qint32 page)
{
    // The callback goes out as the UTF-8 text of the JSON bytes the screen kept.
    Api::Operation<FeedList> operation{
        QStringLiteral("accountapi.getFeed"),
        {{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("callback"), QString::fromUtf8(callBack)}},
        Api::WithoutOutput::Success,
        [](const Api::Answer &answer) { return wallFrom(answer.output); }};
    // An answer without its list fails, so the wall keeps its rows and says the load failed.
    operation.sentAs(Api::Form::Multipart)
        .inFieldOrder(
            {QStringLiteral("method"), QStringLiteral("page"), QStringLiteral("token"), QStringLiteral("callback")})
        .needingList();
    return operation;
}

Api::Operation<PeopleRequests::Outcome> PageManager::likeOperation(qint32 pageId, bool like)
{
    // Liking and unliking differ only in the method name, and both send ItemType as the type.
    return {like ? QStringLiteral("accountapi.like") : QStringLiteral("accountapi.unlike"),
            {{QStringLiteral("item_id"), QString::number(pageId)}, {QStringLiteral("type"), ItemType}},
            Api::WithoutOutput::Success,
            &PeopleRequests::outcomeOf};
}

Api::Operation<UserList> PageManager::membersOperation(qint32 pageId, qint32 page)
{
    // Members are read by the shared people request, not by a page method of this manager.
    return PeopleRequests::pageMembersOperation(pageId, page);
}

// Requests on behalf of the delegate

void PageManager::getPagesWithPageIndex(qint32 page)
{
    // Each delegate request sends the same operation the screens use. Success goes to the named
    // delegate method, and failure goes through reportedAs.
    Api::send<PageManagerDelegate, PageList>(pagesOperation(page), this, Api::target(m_pageManagerDelegate),
                                             &PageManagerDelegate::getPagesWithPageIndexSuccessfully,
                                             reportedAs(&PageManagerDelegate::getPagesWithPageIndexError, "Pages:"));
}

void PageManager::getPageContentWithID(qint32 pageId)
{
    Api::send<PageManagerDelegate, PageContent>(
        pageContentOperation(pageId), this, Api::target(m_pageManagerDelegate),
        [](PageManagerDelegate &target, const PageContent &content) {
            // With no feed callback the delegate gets a null QJsonValue, and the parsed callBack
            // is passed either way.
            target.getPageContentSuccessfullyWith(content.callBack, content.feedCallback.value_or(QJsonValue()),
                                                  content.page);
        },
        reportedAs(&PageManagerDelegate::getPageContentError, "Page:"));
}

void PageManager::getFeedForPageWithFeedCallBack(const QByteArray &callBack, qint32 page)
{
    Api::send<PageManagerDelegate, FeedList>(wallOperation(callBack, page), this, Api::target(m_pageManagerDelegate),
                                             &PageManagerDelegate::getFeedForPageSuccessfully,
                                             reportedAs(&PageManagerDelegate::getFeedForPageError, "Page wall:"));
}

void PageManager::likePageWithPageID(qint32 pageId)
{
    // The like and unlike successes pass no data, so the outcome of the answer is dropped.
    Api::send<PageManagerDelegate, PeopleRequests::Outcome>(
        likeOperation(pageId, true), this, Api::target(m_pageManagerDelegate),
        [](PageManagerDelegate &target, const PeopleRequests::Outcome &) { target.likePageWithPageIDSuccessfully(); },
        reportedAs(&PageManagerDelegate::likePageWithPageIDError, "Page like:"));
}

void PageManager::unlikePageWithPageID(qint32 pageId)
{
    Api::send<PageManagerDelegate, PeopleRequests::Outcome>(
        likeOperation(pageId, false), this, Api::target(m_pageManagerDelegate),
        [](PageManagerDelegate &target, const PeopleRequests::Outcome &) { target.unlikePageWithPageIDSuccessfully(); },
        reportedAs(&PageManagerDelegate::unlikePageWithPageIDError, "Page unlike:"));
}

void PageManager::getMembersOfPageWithPageId(qint32 pageId, qint32 page)
{
    Api::send<PageManagerDelegate, UserList>(membersOperation(pageId, page), this, Api::target(m_pageManagerDelegate),
                                             &PageManagerDelegate::getPageMembersSuccessfullyWithMembers,
                                             [](PageManagerDelegate &target, const Api::Error &error) {
                                                 // Unlike the other delegate requests, members
                                                 // failures log and pass fullDescription rather than
                                                 // description.
                                                 qCInfo(lcPeople).noquote() << "Page members:" << error.fullDescription;
                                                 target.getPageMembersError(error.fullDescription);
                                             });
}
