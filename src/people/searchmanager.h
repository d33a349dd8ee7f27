#pragma once

#include "core/apioperation.h"
#include "core/weakdelegate.h"
#include "people/searchmodels.h"

#include <QObject>
#include <QString>

// Answers of the two searches; every method is optional. Failures carry the empty text: the
// screens show no reason.
class SearchDelegate
{
public:
    virtual ~SearchDelegate() = default;
    virtual void getSearchInfoFromWebserviceSuccessfullyWith(const SearchResults & /*results*/) { }
    virtual void getSearchInfoFromWebserviceError(const QString & /*error*/) { }
    virtual void getSearchFiendFromWebserviceSuccessfullyWith(const UserSearchResults & /*members*/) { }
    virtual void getSearchFiendFromWebserviceError(const QString & /*error*/) { }
};

// The site's search: the site-wide search by query, type and page, and the member search by
// name. Each request answers the delegate set when it was sent, and only while that object still
// exists. Nothing of a search is stored.
class SearchManager : public QObject
{
public:
    static SearchManager &defaultManager();
    explicit SearchManager(QObject *parent = nullptr);

    void setDelegate(SearchDelegate *delegate) { m_delegate = delegate; }
    SearchDelegate *delegate() const { return m_delegate.get(); }

    // `type` is sent as it is ("all", "user"); the page as its decimal text.
    void searchInfoFromWebserviceWith(const QString &query, const QString &type, qint32 page);
    void searchFriendInfoFromWebserviceWith(const QString &query);

    // The operations behind them, for callers that take the answer themselves (Api::call).
    static Api::Operation<std::optional<SearchResults>> searchOperation(const QString &query, const QString &type,
                                                                        qint32 page);
    static Api::Operation<UserSearchResults> memberSearchOperation(const QString &query);

private:
    WeakDelegate<SearchDelegate> m_delegate;
};
