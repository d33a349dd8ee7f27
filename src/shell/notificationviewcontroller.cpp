/*
 * The notification pop-up's list. Each time it is shown it resets to page 1, empties its rows,
 * registers itself as the shared notification manager's delegate and asks for the member's
 * notifications while a spinner turns. A successful answer replaces the list and a height cache
 * with one unmeasured entry per row; the table then asks for heights and cells row by row. An
 * empty answer or an error hides the table and shows the label instead. A tapped row's
 * notification goes to the weak action delegate, and destruction cancels any request still pending
 * for this controller.
 */
#include "shell/notificationviewcontroller.h"

#include "core/global.h"
#include "core/phrases.h"
#include "platform/html.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/imageloader.h"
#include "platform/ui/imageview.h"
#include "platform/ui/pictures.h"
#include "shell/logging.h"
#include "shell/popupcell.h"
#include "shell/shellstyle.h"

#include <QLabel>
#include <QPointer>

NotificationViewController::NotificationViewController(QWidget *parent)
    : ViewController(parent)
{
    ShellStyle::setBackgroundColor(this, Qt::white);
}

NotificationViewController::~NotificationViewController()
{
    // A closed pop-up's list is not downloaded for nobody.
    NotificationManager::defaultManager().cancelNotificationsFor(this);
}

void NotificationViewController::viewDidLoad()
{
    const int w = width();
    const int h = height();

    // The table starts hidden and 400 high; it is shown only once an answer with at least one
    // notification arrives.
    m_notificationTableView = new TableView(this, TableView::Style::Plain);
    m_notificationTableView->setGeometry(0, 0, w - 10, 400);
    m_notificationTableView->setBackgroundColor(Qt::transparent);
    m_notificationTableView->setDataSource(this);
    m_notificationTableView->setDelegate(this);
    m_notificationTableView->hide();

    // Shares the table's top-left corner, so the pop-up shows either the label or the table, never
    // both.
    m_noNotificationLabel = new QLabel(this);
    m_noNotificationLabel->setTextFormat(Qt::PlainText);
    m_noNotificationLabel->setGeometry(0, 0, w - 10, 40);
    m_noNotificationLabel->setAlignment(Qt::AlignCenter);
    m_noNotificationLabel->setWordWrap(true);
    m_noNotificationLabel->setFont(ShellStyle::systemFont(14));
    m_noNotificationLabel->setText(Phrases::decodedPhrase(QStringLiteral("notification.no_new_notifications")));
    ShellStyle::setLabelColors(m_noNotificationLabel, ShellStyle::color(QStringLiteral("41a3d7")));
    m_noNotificationLabel->hide();

    m_activityIndicator = new ActivityIndicator(ActivityIndicator::Style::Gray, this);
    m_activityIndicator->centerAt(QPoint(w / 2, h / 2));
}

void NotificationViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The manager's answer may come back later, so the delegate is set before the request is sent.
    m_page = 1;
    // The table forgets the old rows with the list: a repaint before the answer reads none.
    m_currentNotifications.clear();
    m_rowHeights.clear();
    if (m_notificationTableView)
        m_notificationTableView->reloadData();
    NotificationManager &manager = NotificationManager::defaultManager();
    manager.setNotificationManagerDelegate(this);
    manager.getAllNotificationsForUser();
    m_activityIndicator->startAnimating();
}

void NotificationViewController::getAllNotificationsForUserSuccessfullWithNotifications(
    const NotificationList &notifications)
{
    // Every entry starts at -1, meaning not yet measured; heightForRow fills each one the first
    // time the table asks for it.
    m_currentNotifications = notifications;
    // Measuring every row of a long list at once would hold the window: the table measures them
    // a slice per turn, each once.
    m_rowHeights.assign(notifications.size(), -1);
    m_notificationTableView->reloadData();
    if (!notifications.empty()) {
        m_notificationTableView->show();
        m_noNotificationLabel->hide();
    } else {
        // The text is set again because an earlier error may have replaced it with the failure
        // message.
        m_noNotificationLabel->setText(Phrases::decodedPhrase(QStringLiteral("notification.no_new_notifications")));
        m_noNotificationLabel->show();
        m_notificationTableView->hide();
    }
    m_activityIndicator->stopAnimating();
}

void NotificationViewController::getAllNotificationsForUserError(const QString &error)
{
    qCInfo(lcShell).noquote() << "Get Notification Error" << error;
    // A spinner turning for ever tells the member nothing: stop it and say the list failed.
    m_activityIndicator->stopAnimating();
    m_notificationTableView->hide();
    m_noNotificationLabel->setText(tr("Notifications could not be loaded."));
    m_noNotificationLabel->show();
}

// An empty string short-cuts to 55 without measuring. Any other text is stripped of its HTML and
// measured in the 12-point system font, wrapped to the cell's text width and capped at its maximum
// height, then 50 is added. For example, text that wraps to 36 points gives 86. An absent text is
// measured as an empty string.
qreal NotificationViewController::rowHeightForText(const std::optional<QString> &text)
{
    if (text && text->isEmpty())
        return EmptyRowHeight;
    const QString shown = text ? Html::plainText(*text) : QString();
    const QSize size = WrappingLabel::measure(shown, ShellStyle::systemFont(12),
                                              {PopupCell::TextWidth, PopupCell::SubContentMaxHeight});
    return size.height() + RowPadding;
}

qsizetype NotificationViewController::shownRows() const
{
    // Before viewDidLoad there is no table, so this reports 0 rows.
    return m_notificationTableView ? m_notificationTableView->numberOfRows(0) : 0;
}

int NotificationViewController::numberOfRows(TableView *, int)
{
    return int(m_currentNotifications.size());
}

// A refresh brings new notifications above the one the keyboard is on.
QVariant NotificationViewController::identityOfRow(TableView *, const IndexPath &path)
{
    // The identity is made from the tag 'N' and the notification's id, with 0 when the id is
    // absent. A path outside the list, or a null entry, gives an empty QVariant.
    if (path.row < 0 || size_t(path.row) >= m_currentNotifications.size())
        return {};
    const std::shared_ptr<Notification> &note = m_currentNotifications[size_t(path.row)];
    return note ? idIdentity('N', note->nID.value_or(0), note) : QVariant();
}

qreal NotificationViewController::heightForRow(TableView *, const IndexPath &path)
{
    // A path outside the cache gets the default height rather than an out-of-range read.
    if (path.row < 0 || size_t(path.row) >= m_rowHeights.size())
        return EmptyRowHeight;
    // The height is held by reference, so the measured value is written straight into the cache.
    // If row 3 is asked for twice, it is measured only the first time.
    qreal &height = m_rowHeights[size_t(path.row)];
    if (height < 0) {
        const auto &notification = m_currentNotifications.at(size_t(path.row));
        height = notification ? rowHeightForText(notification->nText) : EmptyRowHeight;
    }
    return height;
}

TableViewCell *NotificationViewController::cellForRow(TableView *table, const IndexPath &path)
{
    // Cells are reused. If none is free, a new PopupCell is made with selection highlighting off.
    auto *cell = qobject_cast<PopupCell *>(table->dequeueReusableCell(PopupCell::ReuseIdentifier));
    if (!cell) {
        cell = new PopupCell;
        cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    }
    // A path outside the list, or a null entry, returns the cell with whatever it showed last.
    if (path.row < 0 || size_t(path.row) >= m_currentNotifications.size() ||
        !m_currentNotifications.at(size_t(path.row)))
        return cell;
    const Notification &notification = *m_currentNotifications.at(size_t(path.row));
    cell->removeBlockButton();

    ImageView *picture = cell->userImageView();
    const QSizeF pictureSize = picture->size();
    const qreal scale = picture->devicePixelRatioF();
    // The member's picture cropped to its view on a worker, so the list only draws it.
    picture->setImage(Pictures::image(QStringLiteral("no-image.png")));
    // The callback holds only a guarded pointer: if the cell's image view is destroyed before the
    // load ends, the result is dropped. A null image is also ignored, which leaves the
    // placeholder.
    const QPointer<ImageView> view(picture);
    ImageLoader::shared().load(
        QUrl(notification.nUserImageUrl.value_or(QString())), picture,
        [view](const QImage &image) {
            if (view && !image.isNull())
                view->setImage(image);
        },
        ImageLoader::Variant{
            QStringLiteral("notification %1x%2 at %3").arg(pictureSize.width()).arg(pictureSize.height()).arg(scale),
            [pictureSize, scale](const QImage &decoded) {
                return Global::defaultGlobal().imageAfterCrop(decoded, pictureSize, scale);
            }});

    cell->nameLabel()->setText(Html::plainText(notification.nText.value_or(QString())));
    cell->subContentLabel()->setText(QString());
    cell->setSubTitleString(QString());
    cell->dateLabel()->setText(Html::plainText(notification.nDate.value_or(QString())));
    cell->layoutIfNeeded();
    return cell;
}

void NotificationViewController::didSelectRow(TableView *, const IndexPath &path)
{
    if (path.row < 0 || size_t(path.row) >= m_currentNotifications.size())
        return;
    // The delegate is held weakly. If the screen that set it is gone, get() gives null and the tap
    // does nothing.
    if (NotificationActionDelegate *delegate = m_actionDelegate.get())
        delegate->didSelectNotificationTableAtNotification(m_currentNotifications.at(size_t(path.row)));
}
