/*
 * Shows the member's pending friend requests in a table and lets them confirm, deny or open a
 * requester's profile. viewWillAppear empties the list and starts a load through a new
 * FriendRequestManager, whose answer arrives in getFriendRequestSuccessWith or
 * getFriendRequestError; these fill m_friendRequestArray and choose between the table, the
 * empty-text label and the spinner. Each row is a FriendRequestCell that remembers the request it
 * shows and the one it showed at the last press, so requestOf can tie a click to the request it
 * was aimed at. Confirm marks the request in m_confirmed and Deny removes it at once, and
 * sendAnswer's error handler undoes either through confirmFailed or denyFailed.
 */
#include "messages/friendrequestsviewcontroller.h"

#include "core/apioperation.h"
#include "core/entities.h"
#include "core/phrases.h"
#include "core/sessionstate.h"
#include "feed/feedimages.h"
#include "platform/html.h"
#include "platform/membersession.h"
#include "platform/slicedrelease.h"
#include "platform/ui/actionoutcome.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/alert.h"
#include "platform/ui/clickguard.h"
#include "platform/ui/imageview.h"
#include "platform/ui/plainlabel.h"
#include "shell/custombutton.h"
#include "shell/shellstyle.h"

#include <QEvent>
#include <QLabel>

namespace {

// Deny's title color, also used for Confirm's title once the row has the confirmed look.
const QColor DenyTitleColor(97, 97, 97);

// Builds one row button with the phrase as title and the same title color in the normal and
// highlighted states, so the text keeps its color while pressed; background images are left to the
// caller.
CustomButton *rowButton(QWidget *parent, const QRect &frame, const QString &phraseKey, const QColor &titleColor,
                        const QFont &font)
{
    auto *button = new CustomButton(parent);
    button->setGeometry(frame);
    button->setTitle(Phrases::decodedPhrase(phraseKey));
    button->setTitleColor(titleColor);
    button->setTitleColor(titleColor, Button::Highlighted);
    button->setFont(font);
    return button;
}

// Walks up the parent chain from the button to the nearest FriendRequestCell; the result is null
// when the button sits in no such cell.
FriendRequestCell *cellOf(QWidget *button)
{
    QWidget *widget = button;
    while (widget && !qobject_cast<FriendRequestCell *>(widget))
        widget = widget->parentWidget();
    return qobject_cast<FriendRequestCell *>(widget);
}

}

// Fixed layout: a 70 by 70 picture at the left, the name from x 82, Confirm from x 82 to 185, and
// Deny and View Profile on the same frame from x 187, since showConfirmed makes only one of those
// two visible.
FriendRequestCell::FriendRequestCell(QWidget *parent)
    : TableViewCell(ReuseIdentifier, parent)
{
    QWidget *content = contentView();
    m_nameLabel = new PlainLabel(content);
    m_nameLabel->setTextFormat(Qt::PlainText);
    m_nameLabel->setGeometry(82, 5, 190, 30);
    m_nameLabel->setFont(ShellStyle::systemFont(13));
    ShellStyle::setLabelColors(m_nameLabel, QColor(17, 140, 205));

    m_picture = new ImageView(content);
    m_picture->setContentMode(ImageView::ContentMode::AspectFill);
    m_picture->setGeometry(5, 5, 70, 70);

    m_accept = rowButton(content, QRect(82, 40, 103, 30), QStringLiteral("friend.confirm"), Qt::white,
                         ShellStyle::systemFont(13));
    m_deny = rowButton(content, QRect(187, 40, 103, 30), QStringLiteral("friend.deny"), DenyTitleColor,
                       ShellStyle::systemFont(13));
    m_deny->setBackgroundImage(QStringLiteral("not_now@2x"));
    m_deny->setBackgroundImage(QStringLiteral("btn_login"), Button::Selected);
    m_review = rowButton(content, QRect(187, 40, 103, 30), QStringLiteral("friend.view_profile"), Qt::white,
                         ShellStyle::boldSystemFont(13));
    // The row's own button look, as Confirm has it before it is pressed.
    m_review->setBackgroundImage(QStringLiteral("confirm2@2x"));
    m_review->setBackgroundImage(QStringLiteral("btn_signup"), Button::Selected);
    // Gives the pending look before any request is shown; this is also where Confirm gets its
    // background images, which rowButton leaves unset.
    showConfirmed(false);
    // The filter lets the cell note each press on its buttons, which requestOfPress needs.
    for (CustomButton *button : {m_accept, m_deny, m_review})
        button->installEventFilter(this);
}

bool FriendRequestCell::eventFilter(QObject *watched, QEvent *event)
{
    // A press or double-click on any of the three buttons records which request the row showed at
    // that moment. The base filter's result is returned, so the button still receives the event.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        m_pressed = m_shown;
        m_pressSeen = true;
    }
    return TableViewCell::eventFilter(watched, event);
}

std::shared_ptr<FriendRequest> FriendRequestCell::requestOfPress() const
{
    const std::shared_ptr<FriendRequest> shown = m_shown.lock();
    // A click made in code has no press: it acts on what the row shows.
    if (!m_pressSeen)
        return shown;
    // If the cell was refilled with another request between press and click, or the pressed
    // request has been freed, the result is null and the click does nothing. Once a press has been
    // seen, m_pressSeen stays true for the cell.
    return shown && shown == m_pressed.lock() ? shown : nullptr;
}

// Each branch sets every property the other one changes (images, background, title, title color,
// enabled), so a reused cell keeps nothing of the look it had for an earlier request.
void FriendRequestCell::showConfirmed(bool confirmed)
{
    m_confirmed = confirmed;
    m_accept->setEnabled(!confirmed);
    if (confirmed) {
        // Both image states are cleared so the flat grey background shows through.
        m_accept->setBackgroundImage(QImage());
        m_accept->setBackgroundImage(QImage(), Button::Highlighted);
        m_accept->setBackgroundColor(ShellStyle::color(QStringLiteral("d8d8d8")));
        m_accept->setTitle(FriendRequestsViewController::ConfirmedTitle);
        m_accept->setTitleColor(DenyTitleColor);
    } else {
        // A transparent background lets the pending images show again after a confirmed look.
        m_accept->setBackgroundColor(Qt::transparent);
        m_accept->setBackgroundImage(QStringLiteral("confirm2@2x"));
        m_accept->setBackgroundImage(QStringLiteral("btn_signup"), Button::Selected);
        m_accept->setTitle(Phrases::decodedPhrase(QStringLiteral("friend.confirm")));
        m_accept->setTitleColor(Qt::white);
    }
    m_deny->setVisible(!confirmed);
    m_review->setVisible(confirmed);
}

FriendRequestsViewController::FriendRequestsViewController(QWidget *parent)
    : ViewController(parent)
{
    ShellStyle::setBackgroundColor(this, Qt::white);
}

FriendRequestsViewController::~FriendRequestsViewController()
{
    SlicedRelease::letGo(std::move(m_friendRequestArray));
}

void FriendRequestsViewController::viewDidLoad()
{
    // The table and the label start hidden and the spinner turning; the load's answer decides
    // which of them shows. Both are 10 narrower than the view.
    const int w = width();
    m_friendRequestTable = new TableView(this, TableView::Style::Plain);
    m_friendRequestTable->setGeometry(0, 0, w - 10, 400);
    m_friendRequestTable->setBackgroundColor(Qt::transparent);
    m_friendRequestTable->setDataSource(this);
    m_friendRequestTable->setDelegate(this);
    m_friendRequestTable->hide();

    m_noFriendRequestLabel = new QLabel(this);
    m_noFriendRequestLabel->setTextFormat(Qt::PlainText);
    m_noFriendRequestLabel->setGeometry(0, 0, w - 10, 40);
    m_noFriendRequestLabel->setAlignment(Qt::AlignCenter);
    m_noFriendRequestLabel->setWordWrap(true);
    m_noFriendRequestLabel->setFont(ShellStyle::systemFont(14));
    m_noFriendRequestLabel->setText(Phrases::decodedPhrase(QStringLiteral("friend.no_new_requests")));
    ShellStyle::setLabelColors(m_noFriendRequestLabel, ShellStyle::color(EmptyTextColor));
    m_noFriendRequestLabel->hide();

    m_activityIndicator = new ActivityIndicator(ActivityIndicator::Style::Gray, this);
    // The spinner sits at the view's center: a view of 320 by 480 puts it at (160, 240).
    m_activityIndicator->centerAt(QPoint(w / 2, height() / 2));
    m_activityIndicator->startAnimating();
}

void FriendRequestsViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The widgets must exist before the lines below use the table and the spinner.
    loadViewIfNeeded();
    // The table forgets the old rows with the list.
    SlicedRelease::letGo(std::exchange(m_friendRequestArray, {}));
    m_friendRequestTable->reloadData();
    // Each load has its own manager, so its answer reaches only this screen.
    auto *manager = new FriendRequestManager(this);
    manager->setDelegateFriendRequest(this);
    // With no signed-in member, or one without an id, 0 is passed.
    const std::shared_ptr<User> &member = SessionState::shared().userGlobal;
    manager->getFriendRequestFromWebServiceWithUserID(member ? member->uID.value_or(0) : 0);
    m_friendRequestTable->hide();
    m_activityIndicator->startAnimating();
}

// Confirmed marks and cached names belong to the old list, so they are dropped before the new one
// replaces it.
void FriendRequestsViewController::getFriendRequestSuccessWith(const FriendRequestList &requests)
{
    m_confirmed.clear();
    m_shownNames.clear();
    if (!requests.isEmpty()) {
        SlicedRelease::letGo(std::exchange(m_friendRequestArray, requests));
        m_friendRequestTable->reloadData();
        m_friendRequestTable->show();
        m_noFriendRequestLabel->hide();
    } else {
        SlicedRelease::letGo(std::exchange(m_friendRequestArray, {}));
        m_friendRequestTable->reloadData();
        // The text is set again because an earlier failed load may have replaced it with the error
        // text; the table stays hidden as viewWillAppear left it.
        m_noFriendRequestLabel->setText(Phrases::decodedPhrase(QStringLiteral("friend.no_new_requests")));
        m_noFriendRequestLabel->show();
    }
    m_activityIndicator->stopAnimating();
}

void FriendRequestsViewController::getFriendRequestError(const QString &)
{
    // A spinner turning for ever tells the member nothing: stop it and say the list failed.
    m_activityIndicator->stopAnimating();
    m_friendRequestTable->hide();
    m_noFriendRequestLabel->setText(tr("Friend requests could not be loaded."));
    m_noFriendRequestLabel->show();
}

int FriendRequestsViewController::numberOfRows(TableView *, int)
{
    // One section, one row per listed request.
    return int(m_friendRequestArray.size());
}

// A request answered leaves the list, and a refresh may bring new ones above.
QVariant FriendRequestsViewController::identityOfRow(TableView *, const IndexPath &path)
{
    // value() gives a null pointer for a row out of range, which yields an empty identity; a
    // missing user id counts as 0.
    const std::shared_ptr<FriendRequest> request = m_friendRequestArray.value(path.row);
    return request ? idIdentity('R', request->fUserID.value_or(0), request) : QVariant();
}

qreal FriendRequestsViewController::heightForRow(TableView *, const IndexPath &)
{
    return RowHeight;
}

TableViewCell *FriendRequestsViewController::cellForRow(TableView *table, const IndexPath &path)
{
    // Connections are made only when a cell is created, so a reused cell never gets a second set.
    // Each captures the button, not a request: the request is found through requestOf at click
    // time.
    auto *cell = qobject_cast<FriendRequestCell *>(table->dequeueReusableCell(FriendRequestCell::ReuseIdentifier));
    if (!cell) {
        cell = new FriendRequestCell;
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
        connect(cell->acceptButton(), &Button::clicked, this,
                [this, button = cell->acceptButton()] { acceptButtonPress(button); });
        connect(cell->denyButton(), &Button::clicked, this,
                [this, button = cell->denyButton()] { denyButtonPress(button); });
        connect(cell->reviewButton(), &Button::clicked, this,
                [this, button = cell->reviewButton()] { showFriendRequestProfile(button); });
    }
    // A row out of range gets the cell unfilled.
    if (path.row < 0 || path.row >= m_friendRequestArray.size())
        return cell;
    const std::shared_ptr<FriendRequest> &request = m_friendRequestArray.at(path.row);
    FeedImages::load(cell->pictureView(), request->fImage.value_or(QString()), QString(),
                     FeedImages::Appearance::Plain);
    // The name's HTML is turned into plain text once per request and kept in m_shownNames.
    cell->nameLabel()->setText(m_shownNames.valueFor(
        request, [](const FriendRequest &shown) { return Html::plainText(shown.fName.value_or(QString())); }));
    // The request is stored before the look is set; the confirmed look is looked up by request,
    // not by row, so it follows the request into whatever cell shows it.
    cell->showRequest(request);
    cell->showConfirmed(isConfirmed(request));
    return cell;
}

std::shared_ptr<FriendRequest> FriendRequestsViewController::requestOf(CustomButton *button) const
{
    // The request the button's row showed when the press began, while the row is in the table and
    // the request still in the list: rows above may have gone since the cell was filled.
    const FriendRequestCell *cell = cellOf(button);
    // indexPathForCell is empty when the cell has left the table; the contains check drops a
    // request denied since, or one from a list that a reload replaced.
    if (!cell || !m_friendRequestTable->indexPathForCell(cell))
        return nullptr;
    std::shared_ptr<FriendRequest> request = cell->requestOfPress();
    return m_friendRequestArray.contains(request) ? request : nullptr;
}

void FriendRequestsViewController::acceptButtonPress(CustomButton *button)
{
    const std::shared_ptr<FriendRequest> request = requestOf(button);
    // An already confirmed request is ignored, so a second click sends nothing.
    if (!request || isConfirmed(request))
        return;
    m_numberCellSeleceted = int(m_friendRequestArray.indexOf(request));
    // The row takes the confirmed look before the site answers; confirmFailed takes it back. The
    // -1 passed below tells sendAnswer this is a confirmation, and a missing request id is sent as
    // an empty string.
    m_confirmed.insert(request, true);
    m_friendRequestTable->reloadData();
    sendAnswer(FriendRequestManager::approveOperation(request->fRequestID.value_or(QString())), request, -1);
}

// Only an error handler is given: on success the look already set by the press stays as it is.
void FriendRequestsViewController::sendAnswer(const Api::Operation<Api::Done> &answer,
                                              const std::shared_ptr<FriendRequest> &request, qsizetype deniedAt)
{
    // Heard after the member closed the list too: a failure is then told over the window they are in.
    const QPointer<FriendRequestsViewController> self(this);
    const ActionOutcome pressed(this);
    Api::call<Api::Done>(
        answer, MemberSession::context(), {}, [self, pressed, request, deniedAt](const Api::Error &error) {
            // denyButtonPress always passes an index of 0 or more, because requestOf only returns
            // listed requests, so -1 marks a confirmation.
            const bool confirm = deniedAt < 0;
            if (self)
                confirm ? self->confirmFailed(request) : self->denyFailed(request, deniedAt);
            // The lambda holds the request itself, so its name can still be read after the list
            // has dropped it.
            const QString name = Html::plainText(request->fName.value_or(QString()));
            const QString what = confirm ? tr("confirming %1's friend request") : tr("denying %1's friend request");
            // An alert naming the requester is shown over the widget that pressed.failed returns;
            // when it returns none, no alert is shown here.
            if (QWidget *shown = pressed.failed(what.arg(name), Api::siteWords(error))) {
                const QString why = confirm ? tr("%1's request could not be confirmed. Please try again.")
                                            : tr("%1's request could not be denied. Please try again.");
                Alert::show(QString(), why.arg(name), shown);
            }
        });
}

void FriendRequestsViewController::confirmFailed(const std::shared_ptr<FriendRequest> &request)
{
    // The mark is removed by pointer; the table is reloaded only if the request is still listed,
    // as otherwise no row shows it.
    m_confirmed.remove(request.get());
    if (m_friendRequestArray.contains(request))
        m_friendRequestTable->reloadData();
}

void FriendRequestsViewController::denyButtonPress(CustomButton *button)
{
    const std::shared_ptr<FriendRequest> request = requestOf(button);
    if (!request)
        return;
    // The position is taken before removal and passed to sendAnswer, so a failure can put the
    // request back where it was.
    const qsizetype position = m_friendRequestArray.indexOf(request);
    m_numberCellSeleceted = int(position);
    sendAnswer(FriendRequestManager::denyOperation(request->fRequestID.value_or(QString())), request, position);
    // The row leaves at once, before the site has answered.
    m_friendRequestArray.removeAt(position);
    // The next request fills the row under the pointer: the rest of this click run (a double or
    // triple click) lands on nothing.
    ClickGuard::changed();
    m_friendRequestTable->reloadData();
}

void FriendRequestsViewController::denyFailed(const std::shared_ptr<FriendRequest> &request, qsizetype position)
{
    if (!m_friendRequestArray.contains(request)) {
        // The request is put back only if it is not listed already. qBound keeps the position
        // within the list as it is now: denied at row 4 of 5, with two more rows removed since,
        // the list holds 2 and the request goes back at 2, the end.
        m_friendRequestArray.insert(qBound<qsizetype>(0, position, m_friendRequestArray.size()), request);
        m_friendRequestTable->reloadData();
        // The table is shown again, as a later load or failure may have hidden it.
        m_friendRequestTable->show();
    }
}

void FriendRequestsViewController::showFriendRequestProfile(CustomButton *button)
{
    const std::shared_ptr<FriendRequest> request = requestOf(button);
    if (!request)
        return;
    // View Profile uses pushToProfileUserJustAddWithUserID; without a delegate the click does
    // nothing, and a missing user id is sent as 0.
    if (FriendRequestViewControllerDelegate *delegate = m_delegate.get())
        delegate->pushToProfileUserJustAddWithUserID(request->fUserID.value_or(0));
}

void FriendRequestsViewController::didSelectRow(TableView *table, const IndexPath &path)
{
    // The row is deselected at once, and selecting it opens the profile through
    // viewOtherUserProfileWithUserID, another delegate method than the View Profile button's.
    table->deselectRow(path);
    if (path.row < 0 || path.row >= m_friendRequestArray.size())
        return;
    if (FriendRequestViewControllerDelegate *delegate = m_delegate.get())
        delegate->viewOtherUserProfileWithUserID(m_friendRequestArray.at(path.row)->fUserID.value_or(0));
}
