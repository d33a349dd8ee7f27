#include "feed/feedrowactions.h"

#include "core/phrases.h"
#include "core/routes.h"
#include "feed/feedmanager.h"
#include "feed/logging.h"
#include "platform/membersession.h"
#include "platform/ui/actionoutcome.h"
#include "platform/ui/alert.h"

FeedRowActions::FeedRowActions(Rows rows)
    : m_rows(std::make_shared<const Rows>(std::move(rows)))
{
}

bool FeedRowActions::canDelete(const Feed &feed) const
{
    return m_rows->canDelete ? m_rows->canDelete(feed) : feed.fCanDelete.value_or(false);
}

QStringList FeedRowActions::sheetButtons(const Feed &feed) const
{
    QStringList buttons;
    if (feed.fItemID.value_or(0) <= 0)
        return buttons;
    if (canDelete(feed))
        buttons << Phrases::decodedPhrase(QStringLiteral("feed.delete"));
    buttons << Phrases::decodedPhrase(QStringLiteral("feed.report"));
    return buttons;
}

void FeedRowActions::showSheet(const std::shared_ptr<Feed> &feed) const
{
    if (!feed || !m_rows->screen)
        return;
    const QStringList buttons = sheetButtons(*feed);
    if (buttons.isEmpty())
        return;
    const bool deletable = buttons.size() == 2;
    const FeedRowActions self = *this;
    const QPointer<QWidget> screen = m_rows->screen;
    Alert::showActionSheet(
        QString(), Phrases::decodedPhrase(QStringLiteral("feed.cancel")), buttons, screen,
        [self, screen, feed, deletable](int index) {
            if (!screen)
                return;
            if (deletable && index == 0)
                self.deleteItem(feed);
            else if (index == (deletable ? 1 : 0))
                self.m_rows->open(Routes::report(*feed));
        },
        deletable ? QStringList{buttons.first()} : QStringList{});
}

void FeedRowActions::deleteItem(const std::shared_ptr<Feed> &feed) const
{
    if (!feed || !m_rows->screen || !canDelete(*feed))
        return;
    const qsizetype position = m_rows->takeOut(feed);
    if (position < 0)
        return;
    const quint64 start = m_rows->rowsStart();
    const std::shared_ptr<const Rows> rows = m_rows;
    // The site may turn the delete down in a well-formed answer: that is a failure too, and puts
    // the very item back where it stood. It is heard after the member left the list too, and then
    // told over the window they are in.
    const ActionOutcome pressed(rows->screen);
    const QString what =
        QStringLiteral("deleting your %1").arg(Phrases::itemTypeName(feed->fType.value_or(QString())).toLower());
    Api::call<Api::Done>(
        FeedManager::deleteOperation(feed->fItemID.value_or(0), feed->fType.value_or(QString())),
        MemberSession::context(), [](const Api::Done &) { qCInfo(lcFeed) << "Delete Feed"; },
        [rows, feed, position, start, pressed, what](const Api::Error &error) {
            qCWarning(lcFeed).noquote() << "Delete Error" << error.description;
            // The rows are the screen's: gone with it, there is nothing to put back.
            if (rows->screen && start == rows->rowsStart() && !rows->shows(feed))
                rows->putBack(position, feed);
            if (QWidget *shown = pressed.failed(what, Api::siteWords(error)))
                Alert::show(QString(), FeedManager::DeleteFailedText, shown);
        });
}
