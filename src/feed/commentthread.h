#pragma once

#include "core/apioperation.h"
#include "core/entities.h"
#include "feed/feedparser.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The comments of one item on a detail screen, without any widget: page 1 when the item arrives,
// older pages from the load-more row, and the member's own comments echoed once the site took
// them. Every item screen with a comment panel (listing, video, song, music album, blog entry)
// keeps one.
//
// Rules: one page request at a time; the page counter moves only when a page with comments
// arrives, so a failed page is asked for again next time; starting over (the item
// arrived again, a refresh) goes back to page 1 in the order of the first page. One comment is
// sent at a time, and its echo carries the text that was sent, not what the field holds when the
// answer comes. An echo stands for page 1: the next older page is page 2 from then on, and a
// page 1 asked for before the echo keeps it when it arrives without it. Older pages are on offer
// until every comment the item counts is shown or the site sent an empty page; a page that failed
// stays on offer, so the load-more row tries it again.
class CommentThread : public QObject
{
    Q_OBJECT
public:
    // Where pages asked for from the load-more row go: above the rows, each page's comments put on
    // top one at a time (so the page reads upwards), or under them.
    enum class OlderPages { OnTopReversed, Appended };
    // Why a comment was not added: the site answered with its refusal, or no answer came.
    enum class SendFailure { Refused, Network };
    Q_ENUM(SendFailure)
    static inline const QString JustSentDate = QStringLiteral("A few seconds");
    static inline const QString EmptyTextAlert = QStringLiteral("Add some text to your comment.");

    explicit CommentThread(OlderPages olderPages, QObject *parent = nullptr);
    ~CommentThread() override;

    // The item the comments belong to; a new item drops the rows. Id 0 (the site named none)
    // asks and sends nothing.
    void setItem(qint32 itemId, const QString &type);
    qint32 itemId() const { return m_itemId; }
    QString itemType() const { return m_type; }

    // Page 1, replacing the rows when it arrives.
    void start();
    // The load-more row: the next page when there are rows, else page 1 again. False when nothing
    // was asked (a page is on its way, or there is no item).
    bool loadMore();
    bool isLoading() const { return m_loading.has_value(); }
    // The last page that came with comments (0 before any).
    int page() const { return m_page; }
    // How many comments the item counts, as the site said with the item (negative: unknown). A
    // comment echoed here adds one.
    void setTotal(int total);
    // Whether the load-more row has something to do: a page failed (it asks again), or comments
    // may be left that are not shown yet.
    bool offersMore() const;
    // The last page asked for failed, and nothing was asked since.
    bool pageHasFailed() const { return m_failed; }

    const CommentList &comments() const { return m_comments; }

    // Why `text` cannot be sent, or absent when it can: empty text gets "Add some text to your
    // comment." (text of blanks alone goes to the site, which decides).
    static std::optional<QString> refusalOf(const QString &text);
    // Sends `text` as the member's comment; false when nothing was sent (a send is under way, the
    // text is empty, or there is no item).
    bool send(const QString &text);
    bool isSending() const { return m_sending; }

signals:
    // The rows changed: a page arrived or a sent comment was echoed.
    void commentsChanged();
    void pageFailed(const QString &error);
    void loadingChanged(bool loading);
    // The site took the comment; `comment` is its echo, already appended.
    void commentSent(const std::shared_ptr<Comment> &comment);
    // The site refused or the request failed; nothing was added. Both are emitted, in this order.
    void sendFailedBy(CommentThread::SendFailure failure, const QString &error);
    void sendFailed(const QString &error);
    void sendingChanged(bool sending);

private:
    struct PageRequest
    {
        int page = 1;
        bool startsOver = true;
        quint64 generation = 0;
    };
    void ask(const PageRequest &request);
    void pageArrived(const PageRequest &request, const CommentList &comments);
    void sendFailure(SendFailure failure, const QString &error);

    OlderPages m_olderPages;
    qint32 m_itemId = 0;
    QString m_type;
    CommentList m_comments;
    int m_page = 0;
    quint64 m_generation = 0;
    std::optional<PageRequest> m_loading;
    // Echoes made while a page 1 was on its way, which that page may not hold yet.
    CommentList m_echoesSinceStart;
    bool m_sending = false;
    bool m_failed = false;
    // The site sent an empty page: nothing older is left.
    bool m_exhausted = false;
    int m_total = -1;
};
