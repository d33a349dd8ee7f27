/*
 * Composes a reply to one thread: the message view starts with the quote, and send posts the text
 * through the object beginSending(this) returns, with the subscribe switch's state. The
 * ForumManagerDelegate callbacks end the send. A post the site returned gets the member's picture
 * and the few-seconds phrase, goes out through replyPosted, and the composer removes itself from
 * navigation.
 */
#include "forums/postcommetviewcontroller.h"

#include "core/sessionstate.h"
#include "forums/logging.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/customuiswitch.h"
#include "shell/prompttextview.h"

PostCommetViewController::PostCommetViewController(QWidget *parent)
    : ForumComposerViewController(QStringLiteral("POST"), parent)
{
}

void PostCommetViewController::viewDidLoad()
{
    ForumComposerViewController::viewDidLoad();
    setBackTitle(BarTitle);
    // The quote must be set before the view loads; setQuote after this only changes m_quote, not
    // the text shown.
    messageView()->setText(m_quote);
}

void PostCommetViewController::send()
{
    const QString message = messageView()->text();
    // An empty message never reaches the site; the warning has no title and is tied to the message
    // view.
    if (message.isEmpty()) {
        tell(QString(), NoTextText, messageView());
        return;
    }
    beginSending(this).postCommentInThreadWithThreadID(m_threadID, message, swSubscribe()->isOn());
}

void PostCommetViewController::postCommentSuccessfullyWithPostObj(const std::optional<PostObject> &post)
{
    // An answer without a post is taken as the site refusing a reply sent too soon; the sorry
    // notice shows only when sendEnded returns true.
    if (!post) {
        qCInfo(lcForums) << "Posting a new thread a little too soon. ";
        if (sendEnded(false, {}))
            tell(SorryTitle, TooSoonText);
        return;
    }
    PostObject reply = *post;
    // With a session member but no image, the picture becomes an empty string; with no member, the
    // site's value stays.
    if (const std::shared_ptr<User> &member = SessionState::shared().userGlobal)
        reply.userImageURL = member->uImage.value_or(QString());
    reply.pPhrase = FewSecondsText;
    emit replyPosted(m_threadID, reply);
    // Only the composer closes: when the member already went Back, the thread stays.
    if (NavigationController *navigation = navigationController())
        navigation->removeViewController(this, true);
    sendEnded(true);
}

void PostCommetViewController::postCommentError(const QString &error)
{
    qCInfo(lcForums).noquote() << "reply to thread" << m_threadID << "failed:" << error;
    // The site's own words of failure go to sendEnded, and the retry notice shows only when it
    // returns true.
    if (sendEnded(false, Api::siteWordsOfFailureHeard()))
        tell(ErrorTitle, RetryText);
}
