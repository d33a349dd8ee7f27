/*
 * Shows the member's inbox as a paged table and acts on one thread through a menu. A Pager<Mail>
 * fetches each page through fetch, and PagedList drives the table together with its footer and
 * empty text; InboxList is the table's data source and delegate and reads every row from the
 * pager. Each mail's shown texts and row height are worked out once into m_rowTexts, which is
 * emptied whenever a page replaces the rows. In chat mode a right-click opens a Block or Unblock
 * and Delete sheet whose choice goes to SocketClient, and a block that does not reach the chat
 * server is undone and the member told.
 */
#include "messages/inboxlist.h"

#include "core/apioperation.h"
#include "core/entities.h"
#include "core/phrases.h"
#include "core/sessionstate.h"
#include "feed/feedimages.h"
#include "messages/logging.h"
#include "messages/messagemanager.h"
#include "platform/html.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/notice.h"
#include "platform/ui/viewcontroller.h"
#include "shell/pagedlist.h"
#include "shell/popupcell.h"
#include "shell/shellstyle.h"

#include <QContextMenuEvent>
#include <QLabel>

// Mail or chat mode is read once here; later changes to the session flag do not reach this list.
InboxList::InboxList(ViewController *screen, const QRect &tableFrame)
    : QObject(screen)
    , m_screen(screen)
    , m_pager(std::make_unique<Pager<Mail>>(
          [this](const PagerBase::Ticket &ticket, const Pager<Mail>::Reply &reply) { fetch(ticket, reply); }))
    , m_mailMode(SessionState::shared().isMailModuleExisted)
{
    // The table belongs to the screen, not to this object, which is why the destructor detaches
    // it.
    m_table = new TableView(screen, TableView::Style::Plain);
    m_table->setGeometry(tableFrame);
    m_table->setBackgroundColor(Qt::transparent);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->hide();
    // The menu of a row exists only in chat mode; on the desktop it opens on a right-click.
    if (!m_mailMode)
        m_table->viewport()->installEventFilter(this);

    m_list = new PagedList(screen, m_table, m_pager.get());
    m_list->setEmptyText(Phrases::decodedPhrase(QStringLiteral("accountapi.no_new_messages")));
    ShellStyle::setLabelColors(m_list->footerLabel(), ShellStyle::color(EmptyTextColor), Qt::white);
    // When a page replaces the rows, the cached texts and heights are dropped, so the new rows are
    // measured afresh.
    m_list->setRowsChanged([this](PagerBase::Outcome outcome) {
        if (PagerBase::replacesRows(outcome))
            m_rowTexts.clear();
    });
    m_list->layout();
}

InboxList::~InboxList()
{
    // The screen deletes its table after this list: it must not ask the list for rows meanwhile.
    if (m_table) {
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
    }
}

void InboxList::start()
{
    m_list->start();
}

void InboxList::setTableFrame(const QRect &frame)
{
    // PagedList lays out again to follow the new frame.
    m_table->setGeometry(frame);
    m_list->layout();
}

// The ticket's page picks which page is asked for; every answer, list or not, goes back through
// the reply, and a failure is logged with its description before being reported.
void InboxList::fetch(const PagerBase::Ticket &ticket, const Pager<Mail>::Reply &reply)
{
    // The inbox's list is "output"."emails"; an answer without it keeps the rows.
    using Mails = QList<std::shared_ptr<Mail>>;
    Api::call<std::optional<Mails>>(
        Api::listed(MessageManager::mailsOperation(ticket.page), QStringLiteral("emails")), reply.context(),
        [reply](const std::optional<QList<std::shared_ptr<Mail>>> &mails) {
            // A notice in place of the list (an unknown thread) keeps the rows: the load failed.
            if (!mails)
                reply.answeredWithoutList();
            else
                reply.answered(*mails);
        },
        [reply](const Api::Error &error) {
            qCInfo(lcMessages).noquote() << "Get Mail Error" << error.description;
            reply.failed(error.description);
        });
}

// A name that is missing or not empty is measured at 13 points within TextWidth, capped at
// NameMaxHeight, plus 70; an empty name keeps 75. An empty text takes 10 off; otherwise the text's
// measured height is added less 15, a missing text being measured as empty. A name 16 high gives
// 86, and a text 30 high then makes 101.
qreal InboxList::rowHeight(const std::optional<QString> &name, const std::optional<QString> &text)
{
    qreal height = 75;
    if (!name || !name->isEmpty()) {
        const QSize size = WrappingLabel::measure(name.value_or(QString()), ShellStyle::systemFont(13),
                                                  {TextWidth, PopupCell::SubContentMaxHeight});
        height = qMin<qreal>(size.height(), NameMaxHeight) + 70;
    }
    if (text && text->isEmpty())
        return height - 10;
    const QSize size = WrappingLabel::measure(text.value_or(QString()), ShellStyle::systemFont(12),
                                              {TextWidth, PopupCell::SubContentMaxHeight});
    return height + size.height() - 15;
}

const InboxList::RowText &InboxList::rowText(const std::shared_ptr<Mail> &mail)
{
    // Each mail's texts and height are built once and kept in m_rowTexts until a reload clears
    // them; the body goes through typedText, name and date through plainText.
    return m_rowTexts.valueFor(mail, [](const Mail &shown) {
        RowText row;
        row.name = Html::plainText(shown.mUserName.value_or(QString()));
        row.text = Html::typedText(shown.mText.value_or(QString()));
        row.date = Html::plainText(shown.mDate.value_or(QString()));
        // Sized from the texts as shown, not as stored.
        const auto asShown = [](const std::optional<QString> &stored, const QString &shownText) {
            // A stored text keeps its shown form, even if that came out empty, while a missing one
            // stays missing, since rowHeight treats the two differently.
            return stored ? std::optional<QString>(shownText) : std::nullopt;
        };
        row.height = rowHeight(asShown(shown.mUserName, row.name), asShown(shown.mText, row.text));
        return row;
    });
}

int InboxList::numberOfRows(TableView *, int)
{
    return int(m_pager->count());
}

// A refresh brings the conversations written to since on top.
QVariant InboxList::identityOfRow(TableView *, const IndexPath &path)
{
    // A thread with a non-zero id is known by it under 'M'; otherwise the member's id under 'm',
    // so a thread id and a member id with the same number never match.
    const std::shared_ptr<Mail> mail = m_pager->at(path.row);
    if (!mail)
        return {};
    if (const qint32 thread = mail->mThreadID.value_or(0))
        return idIdentity('M', thread, mail);
    return idIdentity('m', mail->mUserID.value_or(0), mail);
}

qreal InboxList::heightForRow(TableView *, const IndexPath &path)
{
    const std::shared_ptr<Mail> mail = m_pager->at(path.row);
    // A row with no mail takes no height.
    return mail ? rowText(mail).height : 0;
}

TableViewCell *InboxList::cellForRow(TableView *table, const IndexPath &path)
{
    auto *cell = qobject_cast<PopupCell *>(table->dequeueReusableCell(PopupCell::ReuseIdentifier));
    if (!cell) {
        cell = new PopupCell;
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    }
    const std::shared_ptr<Mail> mail = m_pager->at(path.row);
    if (!mail)
        return cell;
    const RowText &row = rowText(mail);
    // Unread rows are tinted only in chat mode; a mail without a read flag counts as unread.
    const bool unread = !m_mailMode && !mail->mIsRead.value_or(false);
    cell->setBackgroundColor(unread ? ShellStyle::color(UnreadColor) : QColor(Qt::white));
    FeedImages::load(cell->userImageView(), mail->mUserImageUrl.value_or(QString()), QStringLiteral("no-image.png"),
                     FeedImages::Appearance::Plain);
    cell->nameLabel()->setText(row.name);
    cell->subContentLabel()->setText(row.text);
    cell->dateLabel()->setText(row.date);
    cell->setSubTitleString(row.text);
    // The block button is optional in the cell; when present, it shows whether the member is
    // blocked.
    if (Button *block = cell->blockBtn())
        block->setVisible(mail->mIsUserBlocked.value_or(false));
    cell->layoutIfNeeded();
    return cell;
}

void InboxList::didSelectRow(TableView *table, const IndexPath &path)
{
    table->deselectRow(path);
    const std::shared_ptr<Mail> mail = m_pager->at(path.row);
    // Nothing happens for a missing mail or when no open callback was set.
    if (mail && m_open)
        m_open(mail);
}

bool InboxList::eventFilter(QObject *watched, QEvent *event)
{
    // The right-click is consumed even when no menu opens.
    if (watched == m_table->viewport() && event->type() == QEvent::ContextMenu) {
        tableViewLongPress(static_cast<QContextMenuEvent *>(event)->pos());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Finds the cell under the point by walking up from the widget hit. Returns true only when the
// sheet was shown.
bool InboxList::tableViewLongPress(const QPoint &viewportPoint)
{
    if (m_mailMode)
        return false;
    QWidget *hit = m_table->viewport()->childAt(viewportPoint);
    while (hit && !qobject_cast<TableViewCell *>(hit))
        hit = hit->parentWidget();
    const auto *cell = qobject_cast<TableViewCell *>(hit);
    const std::optional<IndexPath> path = cell ? m_table->indexPathForCell(cell) : std::nullopt;
    const std::shared_ptr<Mail> mail = path ? m_pager->at(path->row) : nullptr;
    if (!mail) {
        qCDebug(lcMessages) << "long press on table but not on a row";
        return false;
    }
    // A thread without a member id (0, or no id the site could give) names nobody to block or delete.
    if (mail->mUserID.value_or(0) <= 0)
        return false;
    // The menu acts on this thread, wherever a reload moves its row meanwhile.
    m_pressed = mail;
    const bool blocked = mail->mIsUserBlocked.value_or(false);
    // The sheet's answer is dropped if the list is gone by then.
    QPointer<InboxList> self(this);
    Alert::showActionSheet(QString(), QStringLiteral("Cancel"),
                           {blocked ? QStringLiteral("Unblock") : QStringLiteral("Block"), QStringLiteral("Delete")},
                           m_screen,
                           [self](int index) {
                               if (self)
                                   self->actionSheetClickedButtonAtIndex(index);
                           },
                           {QStringLiteral("Delete")});
    return true;
}

void InboxList::setBlocked(qint32 userId, bool blocked)
{
    // The member's every thread listed now, also those a reload made since the menu opened.
    for (const std::shared_ptr<Mail> &mail : m_pager->items()) {
        // Every matching thread in the pager gets the flag, and visible cells are updated in place
        // rather than by a reload.
        if (mail->mUserID.value_or(0) == userId)
            mail->mIsUserBlocked = blocked;
    }
    for (TableViewCell *visible : m_table->visibleCells()) {
        auto *cell = qobject_cast<PopupCell *>(visible);
        const std::optional<IndexPath> path = cell ? m_table->indexPathForCell(cell) : std::nullopt;
        const std::shared_ptr<Mail> mail = path ? m_pager->at(path->row) : nullptr;
        if (mail && mail->mUserID.value_or(0) == userId && cell->blockBtn())
            cell->blockBtn()->setVisible(blocked);
    }
}

void InboxList::markRead(const Mail &mail)
{
    // Mail mode, or a thread with no member id, sends nothing.
    const qint32 member = mail.mUserID.value_or(0);
    if (m_mailMode || member <= 0)
        return;
    const QPointer<ViewController> screen(m_screen);
    const auto untold = [screen] {
        // The member is told both when the request is not sent and when the chat server reports it
        // was not written.
        Alert::show(QString(), tr("The conversation could not be marked as read: the chat is not connected."), screen);
    };
    const bool sent = SocketClient::defaultManager().readConversationWithUserId(member, [untold](bool written) {
        if (!written)
            untold();
    });
    if (!sent)
        untold();
}

void InboxList::actionSheetClickedButtonAtIndex(int buttonIndex)
{
    SocketClient &socket = SocketClient::defaultManager();
    // The list makes itself the socket's delegate on each answer from the sheet.
    socket.setSocketClientDelegate(this);
    // m_pressed is emptied whatever the choice, so one menu acts once; Cancel and any other index
    // reach the default case.
    const std::shared_ptr<Mail> mail = std::move(m_pressed);
    m_pressed.reset();
    if (!mail)
        return;
    const qint32 userId = mail->mUserID.value_or(0);
    switch (buttonIndex) {
    case BlockButton: {
        const bool wasBlocked = mail->mIsUserBlocked.value_or(false);
        // The flag flips on this mail and on all the member's listed threads before the chat
        // server answers.
        mail->mIsUserBlocked = !wasBlocked;
        setBlocked(userId, !wasBlocked);
        // Nothing reached the chat server (no connection, or the one being made failed): the row
        // says what is still true.
        const QPointer<InboxList> list(this);
        // The mail is held weakly: if a reload has dropped it, the undo does nothing.
        const std::weak_ptr<Mail> row(mail);
        const auto undo = [list, row, userId, wasBlocked] {
            const std::shared_ptr<Mail> shown = row.lock();
            // Once the flag is back at its old value, the undo returns early; so if a failure is
            // reported both by the return value and by the callback, the member is told only once.
            if (!list || !shown || shown->mIsUserBlocked.value_or(false) == wasBlocked)
                return;
            shown->mIsUserBlocked = wasBlocked;
            list->setBlocked(userId, wasBlocked);
            Alert::show(QString(),
                        wasBlocked ? tr("The member could not be unblocked: the chat is not connected.")
                                   : tr("The member could not be blocked: the chat is not connected."),
                        list->m_screen);
        };
        const auto outcome = [undo](bool written) {
            if (!written)
                undo();
        };
        const bool sent = wasBlocked ? socket.unblockUserWithUserId(userId, false, outcome)
                                     : socket.blockUserWithUserId(userId, false, outcome);
        if (!sent)
            undo();
        break;
    }
    case DeleteButton: {
        // The thread stays listed until the site's next list leaves it out; the member is told
        // whether the chat server took the delete.
        const QPointer<ViewController> screen(m_screen);
        // The member is told when the delete is not sent or not written; the success notice
        // appears only while the screen still exists.
        const auto untold = [screen] { Alert::show(QString(), DeleteFailedText, screen); };
        const bool sent = socket.deleteConversationWithUserId(userId, [screen, untold](bool written) {
            if (!written)
                untold();
            else if (screen)
                Notice::showOver(DeletedText, screen);
        });
        if (!sent)
            untold();
        break;
    }
    default:
        break;
    }
}
