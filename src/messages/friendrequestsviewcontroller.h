#pragma once

#include "core/rowcache.h"
#include "core/weakdelegate.h"
#include "messages/friendrequestmanager.h"
#include "platform/ui/tableview.h"
#include "platform/ui/viewcontroller.h"
#include "shell/popupdelegates.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class ActivityIndicator;
class CustomButton;
class ImageView;
class QLabel;

// One pending request: the requester's picture and name, and either Confirm and Deny or, once
// confirmed, "Confirmed" and View Profile.
class FriendRequestCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("MyCells");

    explicit FriendRequestCell(QWidget *parent = nullptr);

    QLabel *nameLabel() const { return m_nameLabel; }
    ImageView *pictureView() const { return m_picture; }
    CustomButton *acceptButton() const { return m_accept; }
    CustomButton *denyButton() const { return m_deny; }
    CustomButton *reviewButton() const { return m_review; }

    // The pending look (Confirm and Deny) or the confirmed one.
    void showConfirmed(bool confirmed);
    bool isConfirmedLook() const { return m_confirmed; }

    // The request the row shows now.
    void showRequest(const std::shared_ptr<FriendRequest> &request) { m_shown = request; }
    std::shared_ptr<FriendRequest> shownRequest() const { return m_shown.lock(); }
    // The request a button's click acts on: the one the row showed when the press began, and only
    // while the row still shows it. Empty otherwise.
    std::shared_ptr<FriendRequest> requestOfPress() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_nameLabel;
    ImageView *m_picture;
    CustomButton *m_accept;
    CustomButton *m_deny;
    CustomButton *m_review;
    bool m_confirmed = false;
    std::weak_ptr<FriendRequest> m_shown;
    std::weak_ptr<FriendRequest> m_pressed;
    bool m_pressSeen = false;
};

// The pending friend requests inside the friend pop-up, loaded each time it is shown. Confirm and
// Deny act at once on the row's own request (a denied one leaves the list); when the site does not
// take the answer, the row goes back to what it was and the member is told. A row, or View Profile
// on a confirmed one, goes to the `delegate` (the screen that opened the pop-up).
class FriendRequestsViewController : public ViewController,
                                     public FriendRequestDelegate,
                                     public TableViewDataSource,
                                     public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 80;
    static inline const QString EmptyTextColor = QStringLiteral("41a3d7");
    static inline const QString ConfirmedTitle = QStringLiteral("Confirmed");

    explicit FriendRequestsViewController(QWidget *parent = nullptr);
    ~FriendRequestsViewController() override;

    void setDelegate(FriendRequestViewControllerDelegate *delegate) { m_delegate = delegate; }
    FriendRequestViewControllerDelegate *delegate() const { return m_delegate.get(); }

    const FriendRequestList &friendRequestArray() const { return m_friendRequestArray; }
    bool isConfirmed(const std::shared_ptr<FriendRequest> &request) const { return m_confirmed.contains(request); }
    int numberCellSeleceted() const { return m_numberCellSeleceted; }
    TableView *friendRequestTable() const { return m_friendRequestTable; }
    ActivityIndicator *activityIndicator() const { return m_activityIndicator; }
    QLabel *noFriendRequestLabel() const { return m_noFriendRequestLabel; }

    // Starts the load; callable before the view exists.
    void viewWillAppear(bool animated) override;

    // The buttons of a row.
    void acceptButtonPress(CustomButton *button);
    void denyButtonPress(CustomButton *button);
    void showFriendRequestProfile(CustomButton *button);

    // FriendRequestDelegate
    void getFriendRequestSuccessWith(const FriendRequestList &requests) override;
    void getFriendRequestError(const QString &error) override;

    // TableViewDataSource / TableViewDelegate
    int numberOfRows(TableView *table, int section) override;
    QVariant identityOfRow(TableView *table, const IndexPath &path) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;

protected:
    void viewDidLoad() override;

private:
    // The request shown in the row of the pressed button, at the moment of the press.
    std::shared_ptr<FriendRequest> requestOf(CustomButton *button) const;
    // Sends the member's answer to `request`: a denial (of the row at `deniedAt`) or, with -1, a
    // confirmation.
    void sendAnswer(const Api::Operation<Api::Done> &answer, const std::shared_ptr<FriendRequest> &request,
                    qsizetype deniedAt);
    void confirmFailed(const std::shared_ptr<FriendRequest> &request);
    void denyFailed(const std::shared_ptr<FriendRequest> &request, qsizetype position);

    FriendRequestList m_friendRequestArray;
    // The requests confirmed here; the look stays with the request whatever row shows it.
    RowCache<FriendRequest, bool> m_confirmed;
    RowCache<FriendRequest, QString> m_shownNames;
    int m_numberCellSeleceted = -1;
    TableView *m_friendRequestTable = nullptr;
    ActivityIndicator *m_activityIndicator = nullptr;
    QLabel *m_noFriendRequestLabel = nullptr;
    WeakDelegate<FriendRequestViewControllerDelegate> m_delegate;
};
