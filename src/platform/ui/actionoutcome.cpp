#include "platform/ui/actionoutcome.h"

#include "platform/failurewords.h"
#include "platform/membersession.h"
#include "platform/ui/notice.h"
#include "platform/ui/viewcontroller.h"

namespace {

// On the kept notice of actions that failed: how many it stands for.
const char *const ActionsProperty = "quorviaActionsNotTaken";

Notice *actionNoticeOver(QWidget *window)
{
    for (Notice *notice : Notice::allOver(window)) {
        if (notice->property(ActionsProperty).isValid())
            return notice;
    }
    return nullptr;
}

}

ActionOutcome::ActionOutcome(QWidget *screen)
    : m_screen(screen)
    , m_window(screen ? screen->window() : nullptr)
{
}

QWidget *ActionOutcome::shown() const
{
    if (!m_screen)
        return nullptr;
    // Taken on a window itself (a feed row tells over its window): there is nowhere else to tell it.
    if (m_screen->isWindow())
        return m_screen;
    if (!m_screen->isVisible())
        return nullptr;
    // (A screen sliding away is still shown for a moment.)
    for (const QWidget *holder = m_screen; holder; holder = holder->parentWidget()) {
        if (const auto *screen = qobject_cast<const ViewController *>(holder); screen && screen->hasLeftStack())
            return nullptr;
    }
    return m_screen;
}

QString ActionOutcome::notTakenText(const QString &what, const QString &siteWords, int earlier)
{
    QString text = QStringLiteral("Not taken: ") + what + QStringLiteral(". ") + FailureWords::why(siteWords);
    if (earlier == 1)
        text += QStringLiteral(" One more action before it was not taken either.");
    else if (earlier > 1)
        text += QStringLiteral(" %1 more actions before it were not taken either.").arg(earlier);
    return text;
}

QWidget *ActionOutcome::failed(const QString &what, const QString &siteWords) const
{
    if (QWidget *screen = shown())
        return screen;
    // The screen's own window is the member's; once it has gone with the screen (a window of its
    // own), nothing is left to tell it over.
    QWidget *window = m_window.data();
    if (!window)
        return nullptr;
    // One notice a window: a later failure replaces it and counts the one it stood for.
    int earlier = 0;
    if (Notice *before = actionNoticeOver(window)) {
        earlier = before->property(ActionsProperty).toInt();
        before->setProperty(ActionsProperty, QVariant());
        before->hide();
        before->deleteLater();
    }
    Notice *notice = Notice::keepOver(notTakenText(what, siteWords, earlier), window, {}, {});
    if (!notice)
        return nullptr;
    notice->setProperty(ActionsProperty, earlier + 1);
    // What the member did is theirs: the next member sees none of it.
    QObject::connect(MemberSession::context(), &QObject::destroyed, notice, [notice] {
        notice->hide();
        notice->deleteLater();
    });
    return nullptr;
}
