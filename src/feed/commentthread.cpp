/*
 * Holds one item's comments and drives their page requests and sends through Api::call. Each page
 * request carries the m_generation current when it was made. setItem and start raise that number,
 * so pageArrived and the error handler drop answers to requests that are out of date. m_loading is
 * the request on its way, and m_failed, m_exhausted and m_total decide offersMore. A comment the
 * site took becomes a local echo appended to the rows, and echoes made while a page 1 is on its
 * way survive that page's arrival unless the page already holds them.
 */
#include "feed/commentthread.h"

#include "core/entitystore.h"
#include "core/sessionstate.h"
#include "feed/feedmanager.h"
#include "feed/logging.h"
#include "platform/html.h"
#include "platform/slicedrelease.h"

#include <QJsonObject>

#include <algorithm>

CommentThread::CommentThread(OlderPages olderPages, QObject *parent)
    : QObject(parent)
    , m_olderPages(olderPages)
{
}

CommentThread::~CommentThread()
{
    SlicedRelease::letGo(std::move(m_comments));
}

void CommentThread::setItem(qint32 itemId, const QString &type)
{
    // The same item again keeps the rows and any request on its way.
    if (itemId == m_itemId && type == m_type)
        return;
    m_itemId = itemId;
    m_type = type;
    SlicedRelease::letGo(std::exchange(m_comments, {}));
    m_echoesSinceStart.clear();
    m_page = 0;
    m_failed = false;
    m_exhausted = false;
    m_total = -1;
    // Answers to requests made for the old item now carry an older generation and are dropped.
    ++m_generation;
    // loadingChanged(false) is sent only when a request was actually on its way.
    if (m_loading) {
        m_loading.reset();
        emit loadingChanged(false);
    }
    emit commentsChanged();
}

void CommentThread::setTotal(int total)
{
    m_total = total;
}

bool CommentThread::offersMore() const
{
    if (m_itemId == 0)
        return false;
    // A failed page stays on offer even when the total is already reached.
    if (m_failed)
        return true;
    if (m_exhausted)
        return false;
    // With a total of 12 and 10 rows there is more; with an unknown total, there is more until an
    // empty page sets m_exhausted.
    return m_total < 0 || m_comments.size() < m_total;
}

void CommentThread::start()
{
    // A start-over supersedes a page on its way: its answer would count pages of the old rows.
    ++m_generation;
    // Cleared first, so ask treats this as a fresh load and sends loadingChanged(true) again.
    m_loading.reset();
    ask(PageRequest{1, true, m_generation});
}

bool CommentThread::loadMore()
{
    // Only one page at a time: a tap while a page is on its way asks nothing.
    if (m_loading || m_itemId == 0)
        return false;
    // Rows that came from no page are the member's echoes, newer than page 1: the next page is 2.
    if (m_comments.isEmpty())
        ask(PageRequest{1, true, m_generation});
    else
        ask(PageRequest{qMax(m_page, 1) + 1, false, m_generation});
    return m_loading.has_value();
}

void CommentThread::ask(const PageRequest &request)
{
    if (m_itemId == 0)
        return;
    const bool wasLoading = m_loading.has_value();
    m_loading = request;
    // Cleared so that pageHasFailed only reports a failure with nothing asked since.
    m_failed = false;
    if (request.startsOver)
        m_echoesSinceStart.clear();
    if (!wasLoading)
        emit loadingChanged(true);
    Api::call<CommentList>(
        FeedManager::commentsOperation(m_itemId, m_type, request.page), this,
        [this, request](const CommentList &comments) { pageArrived(request, comments); },
        [this, request](const Api::Error &error) {
            // A failure of a request that is out of date changes nothing.
            if (request.generation != m_generation)
                return;
            m_loading.reset();
            m_failed = true;
            emit loadingChanged(false);
            qCInfo(lcFeed).noquote() << "Comments of" << m_type << m_itemId << "failed:" << error.description;
            emit pageFailed(error.description);
        });
}

void CommentThread::pageArrived(const PageRequest &request, const CommentList &comments)
{
    if (request.generation != m_generation)
        return;
    m_loading.reset();
    emit loadingChanged(false);
    if (request.startsOver) {
        // The page replaces the rows, and the echoes that survive go after it.
        SlicedRelease::letGo(std::exchange(m_comments, comments));
        // The site may have read the page before it took a comment sent meanwhile: that echo stays.
        for (const std::shared_ptr<Comment> &echo : std::as_const(m_echoesSinceStart)) {
            const auto plain = [](const std::optional<QString> &text) {
                return Html::plainText(text.value_or(QString()));
            };
            // Comments carry no id, so an echo counts as present when a page comment has the same
            // plain-text content and user name.
            const bool inPage = std::any_of(comments.cbegin(), comments.cend(), [&](const auto &comment) {
                return plain(comment->cContent) == plain(echo->cContent) &&
                    plain(comment->cUserName) == plain(echo->cUserName);
            });
            if (!inPage)
                m_comments.append(echo);
        }
        m_echoesSinceStart.clear();
        // A start-over that leaves only an echo still sets 1, so the next older page asked for is
        // 2.
        m_page = m_comments.isEmpty() ? 0 : 1;
        // An empty page 1 means nothing older is left, and the load-more row goes.
        m_exhausted = comments.isEmpty();
        emit commentsChanged();
        return;
    }
    // An empty older page is the end: the row goes (a start-over offers it again).
    if (comments.isEmpty()) {
        m_exhausted = true;
        emit commentsChanged();
        return;
    }
    // The page counter moves only here, on a page with comments, so a failed or empty page is
    // asked for again.
    m_page = request.page;
    if (m_olderPages == OlderPages::Appended) {
        m_comments.append(comments);
    } else {
        // Each comment goes on top in turn, so the page reads upwards: page [a, b, c] over rows
        // [x] gives [c, b, a, x].
        for (const std::shared_ptr<Comment> &comment : comments)
            m_comments.prepend(comment);
    }
    emit commentsChanged();
}

std::optional<QString> CommentThread::refusalOf(const QString &text)
{
    if (text.isEmpty())
        return EmptyTextAlert;
    return std::nullopt;
}

bool CommentThread::send(const QString &text)
{
    // Busy, no item, or a refused text: nothing is sent, and no signal is sent either.
    if (m_sending || m_itemId == 0 || refusalOf(text))
        return false;
    m_sending = true;
    emit sendingChanged(true);
    // Copied so the answer can tell whether the thread still shows the item the comment was sent
    // to.
    const qint32 itemId = m_itemId;
    const QString type = m_type;
    const auto finish = [this] {
        m_sending = false;
        emit sendingChanged(false);
    };
    Api::call<Api::Done>(
        FeedManager::insertCommentOperation(itemId, type, text), this,
        [this, text, itemId, type, finish](const Api::Done &) {
            finish();
            // The screen may have moved to another item meanwhile: the echo belongs to the one sent to.
            if (itemId != m_itemId || type != m_type)
                return;
            auto comment = EntityStore::shared().create<Comment>();
            // Kept in the site's form, so the row shows what was typed, "<" and "&" included.
            comment->cContent = text.toHtmlEscaped();
            comment->cDate = JustSentDate;
            // Without a signed-in member the echo has no name or picture.
            if (const std::shared_ptr<User> &member = SessionState::shared().userGlobal) {
                comment->cUserName = member->uFullName;
                comment->cUserImage = member->uImage;
            }
            m_comments.append(comment);
            // An unknown total stays unknown.
            if (m_total >= 0)
                ++m_total;
            // Tracked only when the page on its way is a start-over, which would otherwise drop
            // the echo.
            if (m_loading && m_loading->startsOver)
                m_echoesSinceStart.append(comment);
            emit commentsChanged();
            // The rows are updated first, so the panel can scroll to the echo's row when it gets
            // commentSent.
            emit commentSent(comment);
        },
        [this, finish](const Api::Error &error) {
            finish();
            qCInfo(lcFeed).noquote() << "A comment could not be sent:" << error.description;
            sendFailure(error.refused ? SendFailure::Refused : SendFailure::Network, error.description);
        });
    return true;
}

void CommentThread::sendFailure(SendFailure failure, const QString &error)
{
    // sendFailedBy goes out first, then sendFailed, as the header states.
    emit sendFailedBy(failure, error);
    emit sendFailed(error);
}
