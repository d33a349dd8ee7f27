/*
 * Builds the site's two search requests and sends them for the shared manager's delegate.
 * searchOperation tells a non-search answer (null) apart from a real list.
 * searchInfoFromWebserviceWith hands that null to the delegate's error method, with the same empty
 * text a failed request gets. The member search parses every answer as a list. The delegate is
 * held weakly.
 */
#include "people/searchmanager.h"

#include "people/logging.h"
#include "people/searchparser.h"

SearchManager &SearchManager::defaultManager()
{
    // Made on first call, with no parent; it lives until the program ends.
    static SearchManager manager;
    return manager;
}

SearchManager::SearchManager(QObject *parent)
    : QObject(parent)
{
}

Api::Operation<std::optional<SearchResults>> SearchManager::searchOperation(const QString &query, const QString &type,
                                                                            qint32 page)
{
    // An answer that is no search answer (no "output", a notice in its place) holds no list: the
    // search failed, it did not find nothing.
    return {
        QStringLiteral("accountapi.getSearchResult"),
        {{QStringLiteral("q"), query}, {QStringLiteral("type"), type}, {QStringLiteral("page"), QString::number(page)}},
        Api::WithoutOutput::Success,
        [](const Api::Answer &answer) -> std::optional<SearchResults> {
            // A non-search answer is null, unlike an empty list, which means nothing was found.
            if (!SearchParser::holdsResults(answer.output))
                return std::nullopt;
            return SearchParser::parseResults(answer.output);
        }};
}

Api::Operation<UserSearchResults> SearchManager::memberSearchOperation(const QString &query)
{
    // Unlike the site search, any answer is parsed as members.
    return {QStringLiteral("accountapi.searchFriend"),
            {{QStringLiteral("search_for"), query}},
            Api::WithoutOutput::Success,
            [](const Api::Answer &answer) { return SearchParser::parseMembers(answer.output); }};
}

void SearchManager::searchInfoFromWebserviceWith(const QString &query, const QString &type, qint32 page)
{
    // The query is the member's own text: it stays out of the log.
    Api::send<SearchDelegate, std::optional<SearchResults>>(
        searchOperation(query, type, page), this, Api::target(m_delegate),
        [](SearchDelegate &target, const std::optional<SearchResults> &results) {
            // A null answer reaches the same error method as a failed request, with the same empty
            // text.
            if (results)
                target.getSearchInfoFromWebserviceSuccessfullyWith(*results);
            else
                target.getSearchInfoFromWebserviceError(QString());
        },
        [](SearchDelegate &target, const Api::Error &error) {
            // Only the error's description is logged, never the query.
            qCWarning(lcPeople).noquote() << "search failed:" << error.description;
            target.getSearchInfoFromWebserviceError(QString());
        });
}

void SearchManager::searchFriendInfoFromWebserviceWith(const QString &query)
{
    // The success method is handed over directly; the error's details are dropped before the
    // delegate sees it.
    Api::send<SearchDelegate, UserSearchResults>(
        memberSearchOperation(query), this, Api::target(m_delegate),
        &SearchDelegate::getSearchFiendFromWebserviceSuccessfullyWith,
        [](SearchDelegate &target, const Api::Error &) { target.getSearchFiendFromWebserviceError(QString()); });
}
