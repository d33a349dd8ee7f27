/*
 * Runs the social page: a two-row table, Facebook then Twitter, whose selection hands the shared
 * feed item to that service. viewDidLoad copies the item's texts once into fields through
 * takeTexts, and both services read only those fields, so the feed has to be set before the page
 * loads. Facebook goes through the shared session and opens it first when needed. Twitter gets a
 * compose sheet that this page keeps until it is destroyed, and the text typed in it counts as the
 * page's draft.
 */
#include "feed/socialshareviewcontroller.h"

#include "core/entities.h"
#include "feed/feedtopbar.h"
#include "feed/logging.h"
#include "feed/twittercomposesheet.h"
#include "platform/facebooksession.h"
#include "platform/html.h"
#include "platform/settings.h"
#include "platform/ui/alert.h"
#include "platform/ui/drafts.h"
#include "platform/ui/imageview.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/pictures.h"

#include <QLabel>
#include <QPlainTextEdit>

// These are the read permissions asked for when the Facebook session has to be opened for a share.
const QStringList SocialShareViewController::FacebookReadPermissions{
    QStringLiteral("user_checkins"), QStringLiteral("email"), QStringLiteral("user_about_me"),
    QStringLiteral("user_birthday")};

SocialShareViewController::SocialShareViewController(QWidget *parent)
    : ViewController(parent)
{
    resize(DefaultSize);
}

void SocialShareViewController::viewDidLoad()
{
    m_socialNetWorkTableView = new TableView(this);
    m_socialNetWorkTableView->setGeometry(rect());
    m_socialNetWorkTableView->setBackgroundColor(Qt::white);
    m_socialNetWorkTableView->setDataSource(this);
    m_socialNetWorkTableView->setDelegate(this);
    // With no feed item the texts stay empty, and both services get an empty title.
    if (m_currentFeed)
        takeTexts();
    m_socialNetWorkTableView->reloadData();
}

void SocialShareViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    // Keeps the table filling the page as the page stretches with the share screen. The check
    // skips resizes that come before viewDidLoad.
    if (m_socialNetWorkTableView)
        m_socialNetWorkTableView->setGeometry(rect());
}

void SocialShareViewController::takeTexts()
{
    const Feed &feed = *m_currentFeed;
    // Titles may carry entities; the services get the text as the member reads it.
    m_feedTitle = Html::plainText(feed.fTitle.value_or(QString()));
    m_feedType = feed.fType.value_or(QString());
    // Only a photo item keeps a picture address, the first of its ';'-separated list. Only a link
    // item keeps a description and a link, so other types share just the title.
    if (m_feedType == QLatin1StringView("photo"))
        m_feedPhotoUrl = feed.fImage.value_or(QString()).section(QLatin1Char(';'), 0, 0);
    if (m_feedType == QLatin1StringView("link")) {
        m_feedDescription = feed.fLinkContent.value_or(QString());
        m_feedLink = feed.fLink.value_or(QString());
    }
}

// Every dialog gets the title as name. A photo passes its picture address as the link, a link item
// passes its description and address, and other types pass nothing more.
QVariantMap SocialShareViewController::facebookParameters() const
{
    QVariantMap params{{QStringLiteral("name"), m_feedTitle}};
    if (m_feedType == QLatin1StringView("photo")) {
        params.insert(QStringLiteral("link"), m_feedPhotoUrl);
    } else if (m_feedType == QLatin1StringView("link")) {
        params.insert(QStringLiteral("description"), m_feedDescription);
        params.insert(QStringLiteral("link"), m_feedLink);
    }
    return params;
}

void SocialShareViewController::shareOnFacebook()
{
    FacebookSession &session = FacebookSession::activeSession();
    if (session.isOpen()) {
        session.presentFeedDialog(facebookParameters());
        return;
    }
    // An app id already on the session is kept. Only a missing one is filled from the settings'
    // app_id, and it is empty when that key is absent.
    if (session.defaultAppId().isEmpty())
        session.setDefaultAppId(Settings::standard().stringForKey(QStringLiteral("app_id")).value_or(QString()));
    // The connection is held in a shared pointer that the lambda captures, so the handler can
    // disconnect itself on the first open or closed state. Other states leave it connected and
    // waiting.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&session, &FacebookSession::stateChanged, this,
                          [this, connection, &session](FacebookSession::State state, const QString &error) {
                              using State = FacebookSession::State;
                              if (state == State::Open || state == State::OpenTokenExtended) {
                                  disconnect(*connection);
                                  session.presentFeedDialog(facebookParameters());
                              } else if (state == State::ClosedLoginFailed || state == State::Closed) {
                                  disconnect(*connection);
                                  // A failed login or a close clears the session's token
                                  // information and only logs the error; the member sees no alert.
                                  session.closeAndClearTokenInformation();
                                  qCWarning(lcFeed).noquote() << QStringLiteral("error:%1").arg(error);
                              }
                          });
    session.openActiveSession(FacebookReadPermissions, true);
}

SocialShareViewController::~SocialShareViewController()
{
    // The sheet goes with the screen, and tells the screen going nothing.
    if (m_twitterSheet) {
        m_twitterSheet->setCompletionHandler({});
        m_twitterSheet->cancel();
    }
}

void SocialShareViewController::shareOnTwitter()
{
    if (!TwitterComposeSheet::isAvailable()) {
        Alert::show(QStringLiteral("Twitter account not existed"), QStringLiteral("Add Twitter Account To Your Device"),
                    this);
        return;
    }
    // The sheet hangs off the window rather than this page, and m_twitterSheet keeps it so that
    // the destructor can cancel it.
    auto *sheet = new TwitterComposeSheet(window());
    sheet->setInitialText(m_feedTitle);
    // At most one address is attached, chosen by the item type, and an empty one is skipped.
    if (m_feedType == QLatin1StringView("photo") && !m_feedPhotoUrl.isEmpty())
        sheet->addURL(QUrl(m_feedPhotoUrl));
    else if (m_feedType == QLatin1StringView("link") && !m_feedLink.isEmpty())
        sheet->addURL(QUrl(m_feedLink));
    // What the member types in the sheet is a draft of this screen: the sheet's Cancel, leaving the
    // screen or closing the window asks first, as for the screen's own fields; the sheet goes with
    // the screen.
    connect(sheet->textView(), &QPlainTextEdit::textChanged, this,
            [this, sheet] { Drafts::setKeepsDraft(this, Drafts::typedInto(sheet->textView())); });
    KeyActions::asksBeforeLeaving(sheet->cancelButton(), this);
    // Escape and Alt+Left take the sheet away, as its Cancel does, not this screen under it.
    KeyActions::backKeysCloseLayer(
        sheet, [sheet] { sheet->cancel(); }, this);
    // Whether it ends done or cancelled, the sheet clears the page's draft flag.
    sheet->setCompletionHandler([this](TwitterComposeSheet::Result result) {
        qCInfo(lcFeed).noquote() << (result == TwitterComposeSheet::Result::Done ? "Done" : "Cancelled");
        Drafts::setKeepsDraft(this, false);
    });
    m_twitterSheet = sheet;
    sheet->present();
}

int SocialShareViewController::numberOfRows(TableView *, int)
{
    // There are always two rows: 0 is Facebook and 1 is Twitter.
    return 2;
}

TableViewCell *SocialShareViewController::cellForRow(TableView *table, const IndexPath &path)
{
    TableViewCell *cell = table->dequeueReusableCell(QStringLiteral("SocialNetWorkCell"));
    if (!cell)
        cell = new TableViewCell(QStringLiteral("SocialNetWorkCell"));
    // Any row other than 0 is drawn as Twitter.
    const bool facebook = path.row == 0;
    cell->imageView()->setImage(
        Pictures::image(facebook ? QStringLiteral("facebook_icon") : QStringLiteral("twitter_icon"), QSize(36, 36)));
    cell->textLabel()->setText(facebook ? QStringLiteral("Facebook") : QStringLiteral("Twitter"));
    cell->textLabel()->setFont(FeedTopBar::systemFont(16));
    return cell;
}

qreal SocialShareViewController::heightForRow(TableView *, const IndexPath &)
{
    return RowHeight;
}

void SocialShareViewController::didSelectRow(TableView *table, const IndexPath &path)
{
    // The row is deselected before the service opens, so it does not stay highlighted.
    table->deselectRow(path, true);
    if (path.row == 0)
        shareOnFacebook();
    else if (path.row == 1)
        shareOnTwitter();
}
