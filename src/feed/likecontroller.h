#pragma once

#include "core/apiverdict.h"
#include "core/entities.h"
#include "platform/ui/actionoutcome.h"

#include <QHash>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Likes and unlikes of items, for every screen that shows them. A cell asks it, not the network:
// it keeps every entity of the same item (the feed row's and the item screen's are separate
// objects) in the same like state, sends the request, and on a refusal puts back what the site
// knew before, on the entities that still show what was sent. One request per item is on its way
// at a time, whoever sent it: a later one waits for the earlier answer, so requests that run side
// by side on separate connections never leave the site in the state opposite to the last press.
// Every like or unlike the site did not take is told to the member here, whoever sent it.
class LikeController : public QObject
{
    Q_OBJECT
public:
    // How a failed or refused like is told while the member is still on `over`: as an alert where
    // the screen has one for it, else as the shared notice. Once they left it, a kept notice over
    // the window they pressed in says so instead (ActionOutcome), naming `item` ("Ann's photo";
    // when empty, the item's kind, or the feed item's owner and kind).
    struct Telling
    {
        enum class Way { Notice, Alert };
        QPointer<QWidget> over;
        Way way = Way::Notice;
        QString item;
    };
    static inline const QString FailureText = Api::FailureNotice;

    static LikeController &shared();
    explicit LikeController(QObject *parent = nullptr);

    // An entity shown on screen; changes to its item reach it while it exists. Items whose
    // entities have all gone are let go of as more come, so what is kept follows the entities
    // alive, not every item a long session showed.
    void track(const std::shared_ptr<Feed> &feed);
    // The items kept for their entities: at most twice as many as have one alive, or
    // `SweepFrom`.
    qsizetype itemsKept() const { return m_items.size(); }
    static constexpr qsizetype SweepFrom = 256;
    // `feed` has just been turned over on screen: every other entity of its item takes its count
    // and state, and `likeChanged` tells the screens.
    void changed(const std::shared_ptr<Feed> &feed);
    // Sends the like (or unlike) of `feed`'s item; `likesBefore` and `likedBefore` are what the
    // site knew before the member pressed, and are put back when the site does not take it (no
    // answer, its refusal, or a like it did not record).
    void send(const std::shared_ptr<Feed> &feed, bool like, int likesBefore, bool likedBefore, const Telling &telling);
    // Sends the like (or unlike) of an item a module screen shows (id and type, no entity). While
    // `asker` exists, `done` hears whether the site took it (false: a like it did not record) and
    // `failed` the error or the site's refusal. What the site took reaches the feed's entities of
    // the same item too.
    void sendItemLike(qint32 itemId, const QString &type, bool like, QObject *asker,
                      std::function<void(bool taken)> done, std::function<void(const QString &error)> failed,
                      const Telling &telling);
    // Whether a request for the item is on its way or waiting for one.
    bool isSending(qint32 itemId, const QString &type) const;
    // Tells the member a like (or unlike, `like` false) was not taken, `pressed` taken as they
    // pressed, the site saying `siteWords` (Api::siteWords). Every request sent here is told so by
    // itself; a like of another shape (a page's) that fails is told through it as well.
    void tellFailure(const Telling &telling, const ActionOutcome &pressed, bool like, const QString &siteWords = {});
    // How a kept notice names a feed item: its owner's and its kind ("Ann's photo").
    static QString itemName(const Feed &feed);

signals:
    // The like state of the item (id and type) changed; its entities hold the new state.
    void likeChanged(qint32 itemId, const QString &type);
    // The site refused the like of `feed`, which has been put back to `numberLikes` and `liked`.
    void likeRefused(const std::shared_ptr<Feed> &feed, int numberLikes, bool liked);
    // A like or unlike was not taken, and the member was told over `over`.
    void failureTold(QWidget *over);

private:
    using Key = QPair<qint32, QString>;
    static Key keyOf(const Feed &feed);
    void copyToOthers(const std::shared_ptr<Feed> &feed);
    // Runs `start` when no other request of the item is on its way; `start` calls the function it
    // is given once its answer (or failure) is in.
    using Start = std::function<void(std::function<void()> finished)>;
    void inTurn(const Key &key, Start start);
    void next(const Key &key);
    void letGoOfGoneItems();

    QHash<Key, std::vector<std::weak_ptr<Feed>>> m_items;
    // The items kept from which the next track looks for those that have gone: twice what the
    // last look left, so each look is paid for by as many tracks as it looks at.
    qsizetype m_sweepAt = SweepFrom;
    // Items with a request on its way, and the requests waiting behind it, of the session in
    // `m_lanesSession`: the transport drops what an ended session made, so its lanes are let go.
    QHash<Key, std::deque<std::function<void()>>> m_lanes;
    quint64 m_lanesSession = 0;
};
