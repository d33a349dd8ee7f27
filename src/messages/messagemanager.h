#pragma once

#include "core/apioperation.h"
#include "core/weakdelegate.h"

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class Mail;
class Message;

class MessageManagerDelegate
{
public:
    virtual ~MessageManagerDelegate() = default;
    virtual void getAllMailSuccessfullyWithMails(const QList<std::shared_ptr<Mail>> &mails) { Q_UNUSED(mails) }
    virtual void getAllMailErrorWith(const QString &error) { Q_UNUSED(error) }
    virtual void getAllMailDetailsByMailThreadIDSuccessfullyWith(const QList<std::shared_ptr<Message>> &messages)
    {
        Q_UNUSED(messages)
    }
    virtual void getAllMailDetailsByMailThreadIDError(const QString &error) { Q_UNUSED(error) }
    // Whether a mail went out, told to the delegate set when it was sent, so that screen can mark
    // a mail that did not leave.
    virtual void sendMailToThreadSuccessfully() { }
    virtual void sendMailToThreadError(const QString &error) { Q_UNUSED(error) }
};

// The site's private mail: a page of the member's threads, the messages of one thread, sending.
class MessageManager : public QObject
{
    Q_OBJECT
public:
    // The subject every mail is sent with.
    static const QString MailSubject; // "tamrix"

    static MessageManager &defaultManager();

    explicit MessageManager(QObject *parent = nullptr);

    MessageManagerDelegate *messageManagerDelegate() const { return m_delegate.get(); }
    void setMessageManagerDelegate(MessageManagerDelegate *delegate) { m_delegate = delegate; }

    // "accountapi.getEmail" with "page".
    void getAllMailsForUserWithPage(int page);
    // "accountapi.getThread" with "thread_id".
    void getAllMailDetailsByMailThreadID(qint32 threadId);
    // "accountapi.sendEmail" to `toUserId`. The thread id is not sent: the site files the mail
    // itself. A failure to deliver the request reaches `sendMailToThreadError`.
    void sendMailToThread(qint32 threadId, const QString &message, const QString &toUserId);

    // The operations behind them, for callers that take the answer themselves.
    static Api::Operation<QList<std::shared_ptr<Mail>>> mailsOperation(int page);
    // Nothing when the answer's "output" is not a list.
    static Api::Operation<std::optional<QList<std::shared_ptr<Message>>>> threadOperation(qint32 threadId);
    // The same answer read as plain records: a long thread is read aside with no entity made, and
    // its messages made where it is taken (see `threadMessageOf`).
    struct ThreadMail
    {
        QString from;
        std::optional<QString> text;
    };
    using ThreadMails = QList<ThreadMail>;
    static Api::Operation<std::optional<ThreadMails>> threadMailsOperation(qint32 threadId);
    // Posts `message` to member `toUserId` with `MailSubject`; the caller checks the addressee.
    static Api::Operation<Api::Done> sendMailOperation(const QString &toUserId, const QString &message);

    // Answers, as "output" gave them. Threads: one `Mail` per object of "emails" (none when it is
    // missing, empty or not a list). Messages: nullopt when "output" is not a list.
    static QList<std::shared_ptr<Mail>> mailsFrom(const QJsonValue &output);
    static std::optional<QList<std::shared_ptr<Message>>> threadMessagesFrom(const QJsonValue &output);
    static std::optional<ThreadMails> threadMailsFrom(const QJsonValue &output);
    static std::shared_ptr<Message> threadMessageOf(const ThreadMail &mail);

private:
    WeakDelegate<MessageManagerDelegate> m_delegate;
};
