#pragma once

#include "core/apioperation.h"
#include "core/weakdelegate.h"
#include "messages/requestgroup.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

class Message;
class QNetworkReply;

// One sticker group as the chat server lists it; values kept as the JSON gave them, but the id,
// read as every id is (0 when null, missing or unreadable).
struct StickerGroup
{
    qint32 stickerGroupId = 0;
    QJsonValue stickerGroupName;
    QJsonValue stickerGroupUrl50;
    QJsonValue stickerGroupUrl100;

    // What the group weighs as kept: two bytes a character of its values' JSON text.
    qint64 bytes() const;
};

// One sticker; values kept as the JSON gave them, but the id, read as every id is (0 when null,
// missing or unreadable), which goes back with "send:sticker".
struct Sticker
{
    qint32 stickerId = 0;
    QJsonValue stickerType;
    QJsonValue stickerUrl;
    QJsonValue stickerHtml;
    QJsonValue stickerImageUrl50;
    QJsonValue stickerImageUrl100;
};

using MessageList = QList<std::shared_ptr<Message>>;

class ChatManagerDelegate
{
public:
    virtual ~ChatManagerDelegate() = default;
    virtual void getAllMessagesFromUserToUserSuccessfullyWithMessages(const MessageList &messages)
    {
        Q_UNUSED(messages)
    }
    virtual void getAllMessagesFromUserToUserError(const QString &error) { Q_UNUSED(error) }
    virtual void getStickerGroupsSuccessfullyWithGroups(const QList<StickerGroup> &groups) { Q_UNUSED(groups) }
    virtual void getStickerGroupsError(const QString &error) { Q_UNUSED(error) }
    virtual void getStickersSuccessfullyWithStickers(const QList<Sticker> &stickers) { Q_UNUSED(stickers) }
    virtual void getStickersError(const QString &error) { Q_UNUSED(error) }
};

// The chat server's plain requests: a page of the conversation history, the sticker groups and
// the stickers of one group. Addresses start with the stored "chatServerUrl"; every path segment
// and query value is percent-encoded. No request carries the site's login token.
class ChatManager : public QObject
{
    Q_OBJECT
public:
    static ChatManager &defaultManager();

    explicit ChatManager(QObject *parent = nullptr);
    ~ChatManager() override;

    ChatManagerDelegate *chatManagerDelegate() const { return m_delegate.get(); }
    void setChatManagerDelegate(ChatManagerDelegate *delegate) { m_delegate = delegate; }

    // `mid`: the id of the oldest message shown, or empty for the newest page.
    void getAllMessagesFromUser(const QString &fromUserId, const QString &toUserId, int size, int page,
                                const QString &mid);
    void getStickerGroups();
    // A group without an id (0) asks for nothing: its failure comes back instead.
    void getStickersWithGroupID(qint32 groupId);
    // Stops every request in flight; their answers reach nobody.
    void cancelAllRequests();

    // The requests behind them, for callers that take the answer themselves (Api::call). The
    // sticker lists are nullopt for an answer that is not a JSON array.
    static Api::Operation<MessageList> historyOperation(const QString &fromUserId, const QString &toUserId, int size,
                                                        int page, const QString &mid);
    static Api::Operation<std::optional<QList<Sticker>>> stickersOperation(qint32 groupId);
    // The member's chat key is part of this address, so the transport's diagnostics name it
    // without the key. While `asker` exists, `done` gets the groups or `failed` the text; an answer
    // that is not a list reaches neither, nor does one past the reading ceiling or the deadline
    // below. The reading ceiling is the transport's, far above what is kept: a long answer is read
    // as JSON off the window's thread and offers its first groups (`stickerGroupsFrom`).
    // Returns the reply in flight, or null when no chat server is configured (the failure then
    // arrives later).
    static constexpr qint64 MaximumStickerGroupsBytes = qint64(16) * 1024 * 1024;
    static constexpr int StickerGroupsDeadlineMs = 30 * 1000;
    // `withoutList` hears an answer that is not a list, where the caller tells it apart.
    static QNetworkReply *requestStickerGroups(QObject *asker,
                                               std::function<void(const QList<StickerGroup> &groups)> done,
                                               std::function<void(const QString &error)> failed,
                                               std::function<void()> withoutList = {});

    // Addresses, from the stored base ("http://host[:port]").
    static QUrl historyUrl(const QString &base, const QString &siteKey, const QString &fromUserId,
                           const QString &toUserId, int size, int page, const QString &mid);
    static QUrl stickerGroupsUrl(const QString &base, const QString &messageKey);
    static QUrl stickersUrl(const QString &base, const QString &siteKey, const QString &groupId);

    // Answers. The history makes one `Message` entity per log entry, oldest first, of at most the
    // `atMost` newest entries (a page's size, what was asked); the sticker
    // lists are nullopt for an answer that is not a JSON array. The groups are the first ones
    // within the table of bounds' "sticker groups offered" row, the rest of a long answer left out.
    static MessageList messagesFromHistory(const QJsonDocument &answer,
                                           qsizetype atMost = std::numeric_limits<qsizetype>::max());
    static std::optional<QList<StickerGroup>> stickerGroupsFrom(const QJsonDocument &answer);
    static std::optional<QList<Sticker>> stickersFrom(const QJsonDocument &answer);

private:
    RequestGroup m_requests;
    WeakDelegate<ChatManagerDelegate> m_delegate;
};
