#pragma once

#include "core/notificationmanager.h"
#include "core/weakdelegate.h"
#include "platform/ui/tableview.h"
#include "platform/ui/viewcontroller.h"
#include "shell/popupdelegates.h"

class ActivityIndicator;
class QLabel;

// The notification list inside the notification pop-up. It loads the member's notifications each
// time it is shown and hands a tapped row to its delegate (the screen that opened the pop-up).
class NotificationViewController : public ViewController,
                                   public NotificationManagerDelegate,
                                   public TableViewDataSource,
                                   public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int EmptyRowHeight = 55;
    static constexpr int RowPadding = 50;

    explicit NotificationViewController(QWidget *parent = nullptr);
    ~NotificationViewController() override;

    void setNotificationActionDelegate(NotificationActionDelegate *delegate) { m_actionDelegate = delegate; }
    NotificationActionDelegate *notificationActionDelegate() const { return m_actionDelegate.get(); }

    // The whole list of the last answer; the table measures a long one a slice per turn of the
    // event loop, each row once (shownRows() says how many rows the table holds).
    const NotificationList &currentNotifications() const { return m_currentNotifications; }
    qsizetype shownRows() const;
    int page() const { return m_page; }
    TableView *notificationTableView() const { return m_notificationTableView; }
    QLabel *noNotificationLabel() const { return m_noNotificationLabel; }
    ActivityIndicator *activityIndicator() const { return m_activityIndicator; }

    // Height of a row showing `text`: 55 for "", else the text's height in the system font of
    // size 12 within 205 points plus 50 (an absent text gives 50).
    static qreal rowHeightForText(const std::optional<QString> &text);

    // NotificationManagerDelegate
    void getAllNotificationsForUserSuccessfullWithNotifications(const NotificationList &notifications) override;
    void getAllNotificationsForUserError(const QString &error) override;

    // TableViewDataSource / TableViewDelegate
    int numberOfRows(TableView *table, int section) override;
    QVariant identityOfRow(TableView *table, const IndexPath &path) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    NotificationList m_currentNotifications;
    std::vector<qreal> m_rowHeights; // of the rows measured so far; below 0 for the others
    int m_page = 1;
    TableView *m_notificationTableView = nullptr;
    QLabel *m_noNotificationLabel = nullptr;
    ActivityIndicator *m_activityIndicator = nullptr;
    WeakDelegate<NotificationActionDelegate> m_actionDelegate;
};
