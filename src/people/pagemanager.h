#pragma once

#include "core/apioperation.h"
#include "core/entities.h"
#include "core/weakdelegate.h"
#include "feed/feedparser.h"
#include "people/peoplerequests.h"

#include <QByteArray>
#include <QJsonValue>
#include <QObject>

#include <memory>

using PageList = QList<std::shared_ptr<Page>>;

// A page's "feed_callback" object as a plain model. The texts hold the values as the site sent
// them (absent for a null, a missing key or a value that is not text).
struct FeedCallBack
{
    std::optional<QString> module;
    std::optional<QString> tablePrefix;
    std::optional<QString> ajaxRequest;
    std::optional<QString> itemID;
    bool disableShare = false;
    std::optional<QString> feedComment;
};

// What "accountapi.getItem" tells about one page: the page, filled from "output", and the wall's
// callback, as a model and as the site sent it. `feedCallback` is absent when the site sent no
// object: the page then has no wall to ask for.
struct PageContent
{
    std::shared_ptr<Page> page;
    FeedCallBack callBack;
    std::optional<QJsonValue> feedCallback;
};

// Answers of the page manager; every method is optional.
class PageManagerDelegate
{
public:
    virtual ~PageManagerDelegate() = default;
    virtual void getPagesWithPageIndexSuccessfully(const PageList &pages) { Q_UNUSED(pages) }
    virtual void getPagesWithPageIndexError(const QString &error) { Q_UNUSED(error) }
    virtual void getPageContentSuccessfullyWith(const FeedCallBack &callBack, const QJsonValue &jsonDict,
                                                const std::shared_ptr<Page> &pageContent)
    {
        Q_UNUSED(callBack)
        Q_UNUSED(jsonDict)
        Q_UNUSED(pageContent)
    }
    virtual void getPageContentError(const QString &error) { Q_UNUSED(error) }
    virtual void getFeedForPageSuccessfully(const FeedList &feeds) { Q_UNUSED(feeds) }
    virtual void getFeedForPageError(const QString &error) { Q_UNUSED(error) }
    virtual void likePageWithPageIDSuccessfully() { }
    virtual void likePageWithPageIDError(const QString &error) { Q_UNUSED(error) }
    virtual void unlikePageWithPageIDSuccessfully() { }
    virtual void unlikePageWithPageIDError(const QString &error) { Q_UNUSED(error) }
    virtual void getPageMembersSuccessfullyWithMembers(const UserList &members) { Q_UNUSED(members) }
    virtual void getPageMembersError(const QString &error) { Q_UNUSED(error) }
};

// The data manager of the site's pages: the paged list of all pages, one page with its wall's
// callback, a page of the wall (asked for with that callback), likes of a page, and its members.
// Each request answers the delegate set when it was sent, and only while that object exists.
class PageManager : public QObject
{
public:
    static inline const QString ItemType = QStringLiteral("pages");

    static PageManager &defaultManager();
    explicit PageManager(QObject *parent = nullptr);

    void setPageManagerDelegate(PageManagerDelegate *delegate) { m_pageManagerDelegate = delegate; }
    PageManagerDelegate *pageManagerDelegate() const { return m_pageManagerDelegate.get(); }

    void getPagesWithPageIndex(qint32 page);
    void getPageContentWithID(qint32 pageId);
    // `callBack` is the JSON text of the page's feed callback, sent unchanged.
    void getFeedForPageWithFeedCallBack(const QByteArray &callBack, qint32 page);
    void likePageWithPageID(qint32 pageId);
    void unlikePageWithPageID(qint32 pageId);
    void getMembersOfPageWithPageId(qint32 pageId, qint32 page);

    // The operations behind them, for callers that take the answer themselves (Api::call).
    static Api::Operation<PageList> pagesOperation(qint32 page);
    static Api::Operation<PageContent> pageContentOperation(qint32 pageId);
    static Api::Operation<FeedList> wallOperation(const QByteArray &callBack, qint32 page);
    // A like (`like`) or an unlike; the site may refuse it inside a well-formed answer.
    static Api::Operation<PeopleRequests::Outcome> likeOperation(qint32 pageId, bool like);
    static Api::Operation<UserList> membersOperation(qint32 pageId, qint32 page);

    // The answers' readers. A value of the wrong kind reads as absent; elements that are not
    // objects are skipped.
    // One Page per element of the list's "output"; none unless it is an array.
    static PageList pagesFrom(const QJsonValue &output);
    // The one-page answer's "output" mapped onto `page`.
    static void fillPage(Page &page, const QJsonValue &output);
    static FeedCallBack callBackFrom(const QJsonValue &value);
    // The wall's items; a null or missing id reads 0, so nothing acts on a made-up item.
    static FeedList wallFrom(const QJsonValue &output);

private:
    WeakDelegate<PageManagerDelegate> m_pageManagerDelegate;
};
