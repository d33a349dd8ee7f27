#include "forums/newthreadviewcontroller.h"

#include "core/routes.h"
#include "core/sessionstate.h"
#include "forums/logging.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/customtextfield.h"
#include "shell/customuiswitch.h"
#include "shell/prompttextview.h"
#include "shell/routeopener.h"
#include "shell/shellstyle.h"

NewThreadViewController::NewThreadViewController(QWidget *parent)
    : ForumComposerViewController(QStringLiteral("DONE"), parent)
{
}

void NewThreadViewController::viewDidLoad()
{
    m_tfTitle = new CustomTextField(this);
    m_tfTitle->setPlaceholderText(QStringLiteral("Title"));
    // The title reads in the message's size, not smaller than what follows it.
    m_tfTitle->setFont(ShellStyle::systemFont(14));
    // Return in the title puts the keyboard away rather than moving on.
    connect(m_tfTitle, &QLineEdit::returnPressed, this, &NewThreadViewController::resignKeyboard);
    ForumComposerViewController::viewDidLoad();
    setBackTitle(BarTitle);
}

int NewThreadViewController::fieldsHeight() const
{
    return TitleHeight + 10;
}

void NewThreadViewController::layoutFields(int top)
{
    m_tfTitle->setGeometry(10, top, width() - 20, TitleHeight);
}

void NewThreadViewController::send()
{
    qCDebug(lcForums) << "sub" << int(swSubscribe()->isOn());
    const QString title = m_tfTitle->text();
    const QString message = messageView()->text();
    if (title.isEmpty()) {
        tell(QString(), NoTitleText, m_tfTitle);
        return;
    }
    if (message.isEmpty()) {
        tell(QString(), NoTextText, messageView());
        return;
    }
    // The thread is announced under the title that went, whatever the field holds by the answer.
    m_sentTitle = title;
    beginSending(this).addNewThreadInForumWithID(m_forumID, title, message, swSubscribe()->isOn());
}

void NewThreadViewController::addNewThreadSuccessfullyWithPostObj(const std::optional<PostObject> &post)
{
    if (!post) {
        if (sendEnded(false, {}))
            tell(SorryTitle, TooSoonText);
        return;
    }
    ThreadObject thread;
    thread.tThreadID = post->pThreadID;
    // Kept in the site's form, so the list and the thread's bar show the title as typed.
    thread.tTitle = m_sentTitle.toHtmlEscaped();
    thread.tTotalView = 1;
    thread.tTotalPost = 0;
    const std::shared_ptr<User> &member = SessionState::shared().userGlobal;
    thread.userImageURL = member ? member->uImage.value_or(QString()) : QString();
    thread.tPhrase =
        QStringLiteral("by %1, a few seconds").arg(member ? member->uFullName.value_or(QString()) : QString());
    thread.tPhraseSaidAt = QDateTime::currentDateTimeUtc();
    emit threadAdded(m_forumID, thread);
    // The new thread takes the form's place: Back from it never finds the sent form again. A
    // member who left the form before the answer stays where they went.
    NavigationController *navigation = navigationController();
    if (!sendEnded(true) || !navigation || !navigation->viewControllers().contains(this))
        return;
    ViewController *opened = RouteOpener::open(this, Routes::forumThread(post->pThreadID, thread.tTitle));
    if (!opened)
        return;
    if (auto *threadScreen = qobject_cast<ForumBaseViewController *>(opened))
        emit threadOpened(threadScreen);
    navigation->removeViewController(this, false);
}

void NewThreadViewController::addNewThreadError(const QString &error)
{
    qCInfo(lcForums).noquote() << "new thread in forum" << m_forumID << "failed:" << error;
    if (sendEnded(false, Api::siteWordsOfFailureHeard()))
        tell(ErrorTitle, RetryText);
}
