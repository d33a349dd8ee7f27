/*
 * ChatManager builds the chat server's addresses from the stored base and key, turns its JSON
 * answers into messages, sticker groups and stickers, and sends those requests for a delegate.
 * historyOperation and stickersOperation pair an address with a parser as an Api::Operation, which
 * getAllMessagesFromUser and getStickersWithGroupID send through m_requests. requestStickerGroups
 * goes straight to HttpClient with its own size ceiling and deadline, and drops answers whose
 * session no longer lands. Every request sent from an instance is tracked by m_requests, which is
 * what lets cancelAllRequests stop them all.
 */
#include "messages/chatmanager.h"

#include "core/apioperation.h"
#include "core/apiverdict.h"
#include "core/entities.h"
#include "core/entitystore.h"
#include "core/global.h"
#include "core/jsonread.h"
#include "messages/logging.h"
#include "platform/httpclient.h"
#include "platform/secretstore.h"
#include "platform/sessionbounds.h"
#include "platform/settings.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkReply>
#include <QTimer>

namespace {

// Encodes every character outside the unreserved set, '/' included, so a key or id stays one path
// segment or query value: "a b/c" becomes "a%20b%2Fc". The result is ASCII, so reading it as
// Latin-1 loses nothing.
QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// Estimates kept size as two bytes per character of compact JSON text: the string "ab" gives 4 (no
// quotes counted), the array [1,2] gives 2 × 5 = 10. Numbers, booleans, null and undefined count
// as one QJsonValue.
qint64 jsonBytes(const QJsonValue &value)
{
    if (value.isString())
        return 2 * value.toString().size();
    if (value.isArray())
        return 2 * QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).size();
    if (value.isObject())
        return 2 * QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).size();
    return qint64(sizeof(QJsonValue));
}

QString trimmedBase(QString base)
{
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString storedText(const QString &key)
{
    // A missing setting reads as the empty text.
    return Settings::standard().stringForKey(key).value_or(QString());
}

QString storedBase()
{
    return trimmedBase(storedText(QStringLiteral("chatServerUrl")));
}

const QString NoChatServer = QStringLiteral("No chat server is configured.");

}

ChatManager &ChatManager::defaultManager()
{
    // Built on the first call and kept until exit, with no parent.
    static ChatManager manager;
    return manager;
}

ChatManager::ChatManager(QObject *parent)
    : QObject(parent)
    , m_requests(this)
{
}

ChatManager::~ChatManager() = default;

QUrl ChatManager::historyUrl(const QString &base, const QString &siteKey, const QString &fromUserId,
                             const QString &toUserId, int size, int page, const QString &mid)
{
    QString address = trimmedBase(base) + QLatin1Char('/') + encoded(siteKey) + QStringLiteral("/chat/get/?from=") +
        encoded(fromUserId) + QStringLiteral("&to=") + encoded(toUserId) + QStringLiteral("&size=") +
        QString::number(size) + QStringLiteral("&page=") + QString::number(page);
    // An empty mid leaves the parameter out entirely rather than sending "&mid=".
    if (!mid.isEmpty())
        address += QStringLiteral("&mid=") + encoded(mid);
    return QUrl(address);
}

QUrl ChatManager::stickerGroupsUrl(const QString &base, const QString &messageKey)
{
    // The message key is the only path segment before "/stickers".
    return QUrl(trimmedBase(base) + QLatin1Char('/') + encoded(messageKey) + QStringLiteral("/stickers"));
}

QUrl ChatManager::stickersUrl(const QString &base, const QString &siteKey, const QString &groupId)
{
    return QUrl(trimmedBase(base) + QLatin1Char('/') + encoded(siteKey) + QStringLiteral("/stickers/") +
                encoded(groupId) + QStringLiteral("/?size=0&page=1"));
}

MessageList ChatManager::messagesFromHistory(const QJsonDocument &answer, qsizetype atMost)
{
    const QJsonArray logs = answer.object().value(QLatin1String("logs")).toArray();
    // The entries are oldest first and the page asked for ends at the newest of them: a server
    // that answers more than was asked gives its newest `atMost`, and the rest is never looked at
    // (nor made into entities the window would have to take).
    qsizetype from = logs.size();
    // Walks back from the end, counting only object entries, until atMost are counted; non-objects
    // in between are passed over. For [o,o,x,o,o] with atMost 3, `from` stops at 1 and the second
    // loop makes three messages. An atMost of 0 leaves `from` at the end and yields no messages.
    for (qsizetype kept = 0; from > 0 && kept < atMost;) {
        if (logs.at(--from).isObject())
            ++kept;
    }
    MessageList messages;
    // An upper bound: non-object entries inside the range make no message.
    messages.reserve(std::min(atMost, logs.size()));
    EntityStore &store = Global::defaultGlobal().globalManagedObjectContext();
    for (qsizetype i = from; i < logs.size(); ++i) {
        const QJsonValue element = logs.at(i);
        if (!element.isObject())
            continue;
        const QJsonObject entry = element.toObject();
        // Each message is a new entity in the global store, whatever its fields hold.
        auto message = store.create<Message>();
        // A null id, text or member reads as the empty text.
        message->mID = JsonRead::text(entry, QStringLiteral("id"), QString());
        message->mText = JsonRead::text(entry, QStringLiteral("text"), QString());
        message->mFrom = JsonRead::text(entry, QStringLiteral("from"), QString());
        message->mTo = JsonRead::text(entry, QStringLiteral("to"), QString());
        const QJsonValue sticker = entry.value(QLatin1String("sticker"));
        if (sticker.isObject())
            message->mImageUrl = JsonRead::text(sticker.toObject(), QStringLiteral("url"), QStringLiteral("url"));
        messages.append(message);
    }
    // `from` above zero means older object entries remained after atMost were counted.
    if (from > 0)
        qCInfo(lcMessages) << "history answer of" << logs.size() << "entries for" << atMost << "asked: the newest kept";
    return messages;
}

std::optional<QList<StickerGroup>> ChatManager::stickerGroupsFrom(const QJsonDocument &answer)
{
    // A non-array answer is nullopt; an empty array is an empty list, so callers can tell the two
    // apart.
    if (!answer.isArray())
        return std::nullopt;
    // Each group is a button with a picture to load: a long answer offers its first groups only.
    const SessionBounds::Bound &bound = SessionBounds::of(SessionBounds::Held::StickerGroups);
    QList<StickerGroup> groups;
    qint64 bytes = 0;
    const JsonRead::Objects elements = JsonRead::objects(answer.array());
    for (const QJsonObject &element : elements) {
        StickerGroup group{JsonRead::id(element, QLatin1StringView("id")), element.value(QLatin1String("name")),
                           element.value(QLatin1String("thumb_50")), element.value(QLatin1String("thumb_100"))};
        // The bound is tested with this group already counted, so the first group that would pass
        // the count or byte limit ends the list; later, smaller groups are dropped as well,
        // keeping the kept ones in answer order.
        if (!SessionBounds::holds(bound, groups.size() + 1, bytes + group.bytes())) {
            qCInfo(lcMessages) << "sticker groups past" << groups.size() << "of at most" << elements.sizeAtMost()
                               << "left out";
            break;
        }
        bytes += group.bytes();
        groups.append(std::move(group));
    }
    return groups;
}

qint64 StickerGroup::bytes() const
{
    // sizeof covers the id; only the three JSON values add their text.
    return qint64(sizeof(StickerGroup)) + jsonBytes(stickerGroupName) + jsonBytes(stickerGroupUrl50) +
        jsonBytes(stickerGroupUrl100);
}

std::optional<QList<Sticker>> ChatManager::stickersFrom(const QJsonDocument &answer)
{
    if (!answer.isArray())
        return std::nullopt;
    QList<Sticker> stickers;
    // Unlike the groups, the stickers are taken without any bound.
    for (const QJsonObject &element : JsonRead::objects(answer.array())) {
        stickers.append({JsonRead::id(element, QLatin1StringView("id")), element.value(QLatin1String("type")),
                         element.value(QLatin1String("url")), element.value(QLatin1String("html")),
                         element.value(QLatin1String("url_50")), element.value(QLatin1String("url_100"))});
    }
    return stickers;
}

Api::Operation<MessageList> ChatManager::historyOperation(const QString &fromUserId, const QString &toUserId, int size,
                                                          int page, const QString &mid)
{
    // No "method" and no token: the chat server knows the site by its key.
    // Read where the answer is parsed (on a worker, for a large one), cut to the page asked for.
    const qsizetype asked = std::max(1, size);
    // Clamped so that a size of 0 or less still keeps the one newest entry rather than none.
    Api::Operation<MessageList> operation(
        QString(), {}, Api::WithoutOutput::Success,
        [asked](const Api::Answer &answer) { return messagesFromHistory(answer.document, asked); });
    operation.at(
        historyUrl(storedBase(), storedText(QStringLiteral("chatServerKey")), fromUserId, toUserId, size, page, mid),
        NoChatServer);
    return operation;
}

Api::Operation<std::optional<QList<Sticker>>> ChatManager::stickersOperation(qint32 groupId)
{
    Api::Operation<std::optional<QList<Sticker>>> operation(
        QString(), {}, Api::WithoutOutput::Success, [](const Api::Answer &answer) {
            std::optional<QList<Sticker>> stickers = stickersFrom(answer.document);
            // The nullopt is passed on, and the sender's success handler then shows nothing.
            if (!stickers)
                qCWarning(lcMessages) << "sticker answer is not a list; ignored";
            return stickers;
        });
    operation.at(stickersUrl(storedBase(), storedText(QStringLiteral("chatServerKey")), QString::number(groupId)),
                 NoChatServer);
    operation.about(groupId);
    return operation;
}

QNetworkReply *ChatManager::requestStickerGroups(QObject *asker,
                                                 std::function<void(const QList<StickerGroup> &groups)> done,
                                                 std::function<void(const QString &error)> failed,
                                                 std::function<void()> withoutList)
{
    const QString base = storedBase();
    const QString messageKey = SecretStore::shared().value(SecretStore::MessageKey).value_or(QString());
    // Every failure is logged once here before the caller's handler, if any, hears it.
    const auto fail = [failed = std::move(failed)](const QString &text) {
        qCWarning(lcMessages).noquote() << "sticker groups not loaded:" << text;
        if (failed)
            failed(text);
    };
    if (base.isEmpty()) {
        // Answered after the caller has returned, as a network answer would.
        QTimer::singleShot(0, asker, [fail] { fail(NoChatServer); });
        return nullptr;
    }
    HttpClient::Options options;
    options.maximumAnswerBytes = MaximumStickerGroupsBytes;
    options.deadline = StickerGroupsDeadlineMs;
    // The address shown in the transport's diagnostics carries the literal "key" in place of the
    // member's chat key.
    options.shownAs = stickerGroupsUrl(base, QStringLiteral("key"));
    // Read outside the site's request funnel: the answer is the session's of the asking, as there.
    const Api::Session session = Api::currentSession();
    HttpClient::Callbacks callbacks;
    callbacks.failure = [fail, session](const HttpError &error) {
        if (!MemberSession::lands(MemberSession::Work::HeardAnswer, session))
            return;
        switch (error.kind) {
        case HttpError::Kind::Status:
            fail(QStringLiteral("The chat server answered with status %1.").arg(error.status));
            break;
        case HttpError::Kind::NotJson:
            fail(QStringLiteral("The chat server's answer could not be read."));
            break;
        case HttpError::Kind::Connection:
            fail(QStringLiteral("Could not reach the chat server."));
            break;
        default:
            fail(error.description);
        }
    };
    // Any JSON text counts as an answer (a bare number too); only what is not JSON fails.
    callbacks.success = [done = std::move(done), fail, session,
                         withoutList = std::move(withoutList)](const HttpResponse &response) {
        if (!MemberSession::lands(MemberSession::Work::HeardAnswer, session))
            return;
        const QJsonValue value = response.value;
        // The chat server's refusal is a failure like the site's.
        if (const std::optional<QString> refusal = Api::refusalIn(value)) {
            fail(*refusal);
            return;
        }
        const std::optional<QList<StickerGroup>> groups =
            stickerGroupsFrom(value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument());
        if (!groups) {
            qCWarning(lcMessages) << "sticker group answer is not a list; ignored";
            if (withoutList)
                withoutList();
            return;
        }
        if (done)
            done(*groups);
    };
    return HttpClient::shared().get(stickerGroupsUrl(base, messageKey), asker, std::move(callbacks),
                                    HttpClient::Expect::Json, options);
}

void ChatManager::getAllMessagesFromUser(const QString &fromUserId, const QString &toUserId, int size, int page,
                                         const QString &mid)
{
    // Tracking lets cancelAllRequests stop this request; the delegate is reached through
    // Api::target at answer time.
    m_requests.track(Api::send<ChatManagerDelegate, MessageList>(
        historyOperation(fromUserId, toUserId, size, page, mid), m_requests.context(), Api::target(m_delegate),
        &ChatManagerDelegate::getAllMessagesFromUserToUserSuccessfullyWithMessages,
        Api::fullDescription(&ChatManagerDelegate::getAllMessagesFromUserToUserError)));
}

void ChatManager::getStickersWithGroupID(qint32 groupId)
{
    using Stickers = std::optional<QList<Sticker>>;
    m_requests.track(Api::send<ChatManagerDelegate, Stickers>(
        stickersOperation(groupId), m_requests.context(), Api::target(m_delegate),
        [](ChatManagerDelegate &target, const Stickers &stickers) {
            // A non-list answer reaches neither the success handler nor the error handler.
            if (stickers)
                target.getStickersSuccessfullyWithStickers(*stickers);
        },
        Api::fullDescription(&ChatManagerDelegate::getStickersError)));
}

void ChatManager::getStickerGroups()
{
    // Each callback holds its own copy of the weak delegate and checks it when the answer comes.
    // No `withoutList` is passed, so a non-list answer is only logged.
    const WeakDelegate<ChatManagerDelegate> delegate = m_delegate;
    m_requests.track(requestStickerGroups(
        m_requests.context(),
        [delegate](const QList<StickerGroup> &groups) {
            if (delegate)
                delegate->getStickerGroupsSuccessfullyWithGroups(groups);
        },
        [delegate](const QString &text) {
            if (delegate)
                delegate->getStickerGroupsError(text);
        }));
}

void ChatManager::cancelAllRequests()
{
    // Only requests tracked by this instance's m_requests are stopped.
    m_requests.cancelAll();
}
