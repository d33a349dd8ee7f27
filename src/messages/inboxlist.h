#pragma once

#include "core/pager.h"
#include "core/rowcache.h"
#include "messages/socketclient.h"
#include "platform/ui/tableview.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Mail;
class PagedList;
class ViewController;

// What both inboxes share: the member's mail threads page by page in a table of pop-up rows,
// pull-to-refresh and load-more, and in chat mode the unread tint and the menu of a row (a
// right-click, the desktop's long press) that blocks, unblocks or deletes the row's member over
// the chat socket. A tapped row goes to `setOpenRow`'s handler.
//
// The mode (chat or mail) is the session's when the list is made.
class InboxList : public QObject, public TableViewDataSource, public TableViewDelegate, public SocketClientDelegate
{
    Q_OBJECT
public:
    // The menu's buttons, as the action sheet numbers them.
    enum SheetButton { BlockButton = 0, DeleteButton = 1, CancelButton = 2 };
    static inline const QString UnreadColor = QStringLiteral("f4fbff");
    static inline const QString EmptyTextColor = QStringLiteral("41a3d7");
    // What the member is told of a Delete: the chat server took it, or it could not leave.
    static inline const QString DeletedText = QStringLiteral("The conversation was deleted.");
    static inline const QString DeleteFailedText =
        QStringLiteral("The conversation could not be deleted: the chat is not connected.");
    static constexpr int TextWidth = 205;
    static constexpr int NameMaxHeight = 40;

    // Builds the table at `tableFrame` in `screen`; the list lives as long as the screen.
    InboxList(ViewController *screen, const QRect &tableFrame);
    ~InboxList() override;

    void setOpenRow(std::function<void(const std::shared_ptr<Mail> &mail)> open) { m_open = std::move(open); }

    // Page 1 afresh, the table hidden behind the spinner until it comes.
    void start();
    void setTableFrame(const QRect &frame);

    bool isMailMode() const { return m_mailMode; }
    TableView *messageTableView() const { return m_table; }
    PagedList *list() const { return m_list; }
    const Pager<Mail> &pager() const { return *m_pager; }
    // The thread the menu was opened on, while the menu shows.
    std::shared_ptr<Mail> pressedMail() const { return m_pressed; }

    // The row height for a thread's stored name and text (before entity decoding): 75, or the
    // name's height in font 13 within 205 points (at most 40) plus 70; then 10 less for an empty
    // text, or the text's height in font 12 less 15.
    static qreal rowHeight(const std::optional<QString> &name, const std::optional<QString> &text);

    // The long press at a point of the table's viewport: opens the menu of the row there (chat
    // mode only). False when no menu was shown.
    bool tableViewLongPress(const QPoint &viewportPoint);
    // The menu's answer for the thread it was opened on.
    void actionSheetClickedButtonAtIndex(int buttonIndex);
    // Tells the chat server the thread was read (chat mode only, and only for a row whose member
    // the site gave an id); the member hears when it could not be told.
    void markRead(const Mail &mail);

    // TableViewDataSource / TableViewDelegate
    int numberOfRows(TableView *table, int section) override;
    QVariant identityOfRow(TableView *table, const IndexPath &path) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What a row shows, decoded and measured once per thread.
    struct RowText
    {
        QString name;
        QString text;
        QString date;
        qreal height = 0;
    };
    const RowText &rowText(const std::shared_ptr<Mail> &mail);
    void fetch(const PagerBase::Ticket &ticket, const Pager<Mail>::Reply &reply);
    void setBlocked(qint32 userId, bool blocked);

    QPointer<ViewController> m_screen;
    std::unique_ptr<Pager<Mail>> m_pager;
    QPointer<TableView> m_table;
    PagedList *m_list = nullptr;
    bool m_mailMode = false;
    RowCache<Mail, RowText> m_rowTexts;
    std::shared_ptr<Mail> m_pressed;
    std::function<void(const std::shared_ptr<Mail> &)> m_open;
};
