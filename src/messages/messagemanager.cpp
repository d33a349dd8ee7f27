/*
 * Turns the site's mail answers into `Mail` and `Message` entities and builds the API operations
 * for a page of threads, one thread's messages and sending a mail. The reading functions and the
 * operations are static, so a caller can send an operation and read its answer without an
 * instance. The instance methods send those operations and pass each result to a weakly held
 * delegate, which may be gone by the time an answer comes. `threadMailsOperation` sends the same
 * request as `threadOperation` and reads the answer into plain records instead of entities.
 */
#include "messages/messagemanager.h"

#include "core/apioperation.h"
#include "core/entities.h"
#include "core/entitystore.h"
#include "core/global.h"
#include "core/jsonread.h"
#include "messages/logging.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimer>

const QString MessageManager::MailSubject = QStringLiteral("tamrix");

MessageManager &MessageManager::defaultManager()
{
    // A function-local static: one manager for the program, built on the first call and shared by
    // every caller.
    static MessageManager manager;
    return manager;
}

MessageManager::MessageManager(QObject *parent)
    : QObject(parent)
{
}

QList<std::shared_ptr<Mail>> MessageManager::mailsFrom(const QJsonValue &output)
{
    QList<std::shared_ptr<Mail>> mails;
    // Threads are created in the global entity store, so each parsed thread is a store entity, not
    // a free-standing value.
    EntityStore &store = Global::defaultGlobal().globalManagedObjectContext();
    // A missing, null or unreadable number or flag reads as the default of a missing key. A thread
    // or member without an id reads 0, never some other member's id: the inbox offers nothing on it.
    for (const QJsonObject &entry : JsonRead::objects(output.toObject().value(QLatin1String("emails")))) {
        // One new entity per object of "emails", so the same thread arriving on two pages gives
        // two entities.
        auto mail = store.create<Mail>();
        mail->mThreadID = JsonRead::id(entry, QLatin1StringView("thread_id"));
        mail->mUserID = JsonRead::id(entry, QLatin1StringView("user_id"));
        mail->mUserImageUrl = JsonRead::text(entry, QStringLiteral("user_image_path"), QString());
        mail->mUserName = JsonRead::text(entry, QStringLiteral("full_name"), QString());
        mail->mText = JsonRead::text(entry, QStringLiteral("text"), QString());
        mail->mDate = JsonRead::text(entry, QStringLiteral("time_phrase"), QString());
        // Read as flags with the same fallback as a missing key, so an unreadable value shows the
        // thread as unread and unblocked.
        mail->mIsRead = JsonRead::truth(entry, QStringLiteral("isRead"));
        mail->mIsUserBlocked = JsonRead::truth(entry, QStringLiteral("isBlock"));
        mails.append(mail);
    }
    return mails;
}

std::optional<MessageManager::ThreadMails> MessageManager::threadMailsFrom(const QJsonValue &output)
{
    // A non-array "output" (the site's notice object) gives nullopt, which differs from an empty
    // array: that is an empty thread.
    if (!output.isArray())
        return std::nullopt;
    ThreadMails mails;
    // The sender falls back to the text "0" when "user_id" is missing or unreadable, so every
    // record has a sender.
    for (const QJsonObject &entry : JsonRead::objects(output))
        mails.append({JsonRead::text(entry, QStringLiteral("user_id")).value_or(QStringLiteral("0")),
                      JsonRead::text(entry, QStringLiteral("text"), QString())});
    return mails;
}

std::shared_ptr<Message> MessageManager::threadMessageOf(const ThreadMail &mail)
{
    // Each message is created in the global entity store, like the threads.
    auto message = Global::defaultGlobal().globalManagedObjectContext().create<Message>();
    // Thread messages carry no id, and the addressee is always "0".
    message->mFrom = mail.from;
    message->mTo = QStringLiteral("0");
    message->mText = mail.text;
    return message;
}

std::optional<QList<std::shared_ptr<Message>>> MessageManager::threadMessagesFrom(const QJsonValue &output)
{
    const std::optional<ThreadMails> mails = threadMailsFrom(output);
    if (!mails)
        return std::nullopt;
    QList<std::shared_ptr<Message>> messages;
    // The record count is known in advance, so the list is sized once.
    messages.reserve(mails->size());
    for (const ThreadMail &mail : *mails)
        messages.append(threadMessageOf(mail));
    return messages;
}

// The mail operations fail on an answer without "output": the site always sends one.
Api::Operation<QList<std::shared_ptr<Mail>>> MessageManager::mailsOperation(int page)
{
    // The page goes as text, an answer without "output" fails, and the reader is `mailsFrom`.
    return {QStringLiteral("accountapi.getEmail"),
            {{QStringLiteral("page"), QString::number(page)}},
            Api::WithoutOutput::Failure,
            [](const Api::Answer &answer) { return mailsFrom(answer.output); }};
}

namespace {
// The site answers a notice object instead of a list; nothing to show.
template<class List> std::optional<List> threadList(std::optional<List> list)
{
    // Only logs; the nullopt is passed on unchanged, so the caller decides what an unreadable
    // thread means.
    if (!list)
        qCInfo(lcMessages) << "mail thread answer is not a list; ignored";
    return list;
}
}

Api::Operation<std::optional<QList<std::shared_ptr<Message>>>> MessageManager::threadOperation(qint32 threadId)
{
    return {QStringLiteral("accountapi.getThread"),
            {{QStringLiteral("thread_id"), QString::number(threadId)}},
            Api::WithoutOutput::Failure,
            [](const Api::Answer &answer) { return threadList(threadMessagesFrom(answer.output)); }};
}

Api::Operation<std::optional<MessageManager::ThreadMails>> MessageManager::threadMailsOperation(qint32 threadId)
{
    // Same request (name and "thread_id") as `threadOperation`; only the reader changes, so both
    // operations get the same answer from the site.
    return {threadOperation(threadId).request(),
            [](const Api::Answer &answer) { return threadList(threadMailsFrom(answer.output)); }};
}

Api::Operation<Api::Done> MessageManager::sendMailOperation(const QString &toUserId, const QString &message)
{
    Api::Operation<Api::Done> operation(QStringLiteral("accountapi.sendEmail"),
                                        {{QStringLiteral("to"), toUserId},
                                         {QStringLiteral("message"), message},
                                         {QStringLiteral("subject"), MailSubject}},
                                        Api::WithoutOutput::Failure, Api::nothing);
    // No message leaves for a member the site gave no id for.
    operation.sentAs(Api::Form::Post).about(toUserId.toLongLong());
    return operation;
}

void MessageManager::getAllMailsForUserWithPage(int page)
{
    // Success goes to `getAllMailSuccessfullyWithMails`, and a failure's description to
    // `getAllMailErrorWith`.
    Api::send<MessageManagerDelegate, QList<std::shared_ptr<Mail>>>(
        mailsOperation(page), this, Api::target(m_delegate), &MessageManagerDelegate::getAllMailSuccessfullyWithMails,
        Api::description(&MessageManagerDelegate::getAllMailErrorWith));
}

void MessageManager::getAllMailDetailsByMailThreadID(qint32 threadId)
{
    using Messages = std::optional<QList<std::shared_ptr<Message>>>;
    Api::send<MessageManagerDelegate, Messages>(
        threadOperation(threadId), this, Api::target(m_delegate),
        [](MessageManagerDelegate &target, const Messages &messages) {
            // A thread answer that is not a list reaches the delegate as neither success nor
            // error; `threadList` has already logged it.
            if (messages)
                target.getAllMailDetailsByMailThreadIDSuccessfullyWith(*messages);
        },
        Api::description(&MessageManagerDelegate::getAllMailDetailsByMailThreadIDError));
}

void MessageManager::sendMailToThread(qint32 threadId, const QString &message, const QString &toUserId)
{
    // The site files a sent mail on its own, so the thread id is not part of the request.
    Q_UNUSED(threadId)
    const WeakDelegate<MessageManagerDelegate> delegate = m_delegate;
    // Member 0 is nobody: a mail addressed to it would be lost on the site.
    if (JsonRead::toInteger(QJsonValue(toUserId)).value_or(0) <= 0) {
        qCWarning(lcMessages) << "mail not sent: no addressee";
        // Posted to the event loop, so the error reaches the delegate after this call returns, as
        // a network failure would; the delegate is checked again when it fires.
        QTimer::singleShot(0, this, [delegate] {
            if (delegate)
                delegate->sendMailToThreadError(QStringLiteral("There is nobody to send this mail to."));
        });
        return;
    }
    // The outcome is logged whoever asked.
    Api::call<Api::Done>(
        sendMailOperation(toUserId, message), this,
        [delegate](const Api::Done &) {
            // The delegate was captured weakly when the mail was sent and may be gone by the time
            // the answer comes.
            qCDebug(lcMessages) << "mail sent";
            if (delegate)
                delegate->sendMailToThreadSuccessfully();
        },
        [delegate](const Api::Error &error) {
            qCInfo(lcMessages).noquote() << "mail not sent:" << error.description;
            if (delegate)
                delegate->sendMailToThreadError(error.description);
        });
}
