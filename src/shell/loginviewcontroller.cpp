#include "shell/loginviewcontroller.h"

#include "core/chatkeyregistration.h"
#include "core/chatsocket.h"
#include "core/config.h"
#include "core/facebooksessioncontroller.h"
#include "core/phrases.h"
#include "core/sessionstate.h"
#include "platform/notificationcenter.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/drafts.h"
#include "platform/ui/focusring.h"
#include "platform/ui/imageview.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "platform/ui/textmeasure.h"
#include "shell/logging.h"
#include "shell/qvactivityindicatorviewcontroller.h"
#include "shell/shellresources.h"
#include "shell/sidepanelshell.h"
#include "shell/webviewwithbackcontroller.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>

#include <utility>

namespace {

constexpr int PanelWidth = 280;
constexpr int PanelHeight = 280;

using TextMeasure::systemFont;

QLabel *plainLabel(QWidget *parent, int pixelSize, const QColor &color)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(systemFont(pixelSize));
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QLineEdit *textField(QWidget *parent, const QString &placeholder)
{
    auto *field = new QLineEdit(parent);
    field->setFrame(false);
    field->setFont(systemFont(15));
    field->setClearButtonEnabled(true);
    field->setPlaceholderText(placeholder);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: #222222; }"));
    return field;
}

}

LoginViewController::LoginViewController(QWidget *parent)
    : BaseViewController(parent)
{
    initShellPictures();
    buildScreen();
    NotificationCenter::defaultCenter().addObserver(this, FacebookSessionController::FBSessionStateChangedNotification,
                                                    [this](const NamedNotification &) { sessionStateChanged(); });
}

LoginViewController::~LoginViewController() = default;

void LoginViewController::buildScreen()
{
    QWidget *content = contentView();

    m_background = new ImageView(content);
    m_background->setImage(QStringLiteral("background1"));

    m_panel = new ImageView(m_background);
    m_panel->setImage(QStringLiteral("or"));

    m_logo = new ImageView(m_background);
    m_logo->setImage(QStringLiteral("logo_bar"));

    const int fbWidth = int(0.95 * PanelWidth) - 20;
    m_faceLoginButton = new Button(m_panel);
    m_faceLoginButton->setGeometry((PanelWidth - fbWidth) / 2, 20, fbWidth, 40);
    m_faceLoginButton->setBackgroundImage(QStringLiteral("btn_signupfb"));
    m_faceLoginButton->setTitle(Phrases::decodedPhrase(QStringLiteral("accountapi.sign_in_with_facebook")));
    m_faceLoginButton->setTitleColor(Qt::white);
    m_faceLoginButton->setFont(systemFont(14));
    m_faceLoginButton->setAdjustsFontSizeToFitWidth(true);
    m_faceLoginButton->setTitleEdgeInsets(QMargins(30, 0, 0, 0));
    connect(m_faceLoginButton, &QAbstractButton::clicked, this, &LoginViewController::loginByFacebook);

    m_orLabel = plainLabel(m_panel, 14, QColor(134, 134, 134));
    m_orLabel->setText(Phrases::decodedPhrase(QStringLiteral("user.or_login_with")).toUpper());
    m_orLabel->setGeometry(PanelWidth / 2 - 100, 20 + 40 + 2, 200, 30);

    auto *emailBackground = new ImageView(m_panel);
    emailBackground->setImage(QStringLiteral("textfield_email"));
    auto *passwordBackground = new ImageView(m_panel);
    passwordBackground->setImage(QStringLiteral("textfieldpass"));

    m_usernameField = textField(m_panel, Phrases::decodedPhrase(QStringLiteral("user.email")));
    m_usernameField->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    const QString accountName = Settings::standard().stringForKey(QStringLiteral("accountName")).value_or(QString());
    // The address as the member typed it last time, sent again as it is: never decoded.
    if (!accountName.isEmpty())
        m_usernameField->setText(accountName);
    m_passwordField = textField(m_panel, Phrases::decodedPhrase(QStringLiteral("user.password")));
    m_passwordField->setEchoMode(QLineEdit::Password);
    // Sign-in details are no draft to keep: closing the window never asks about them.
    Drafts::notADraft(m_usernameField);
    Drafts::notADraft(m_passwordField);
    // Return goes on to the password, and in the password signs in, as desktop forms do.
    connect(m_usernameField, &QLineEdit::returnPressed, m_passwordField, [this] { m_passwordField->setFocus(); });
    connect(m_passwordField, &QLineEdit::returnPressed, this, [this] {
        m_passwordField->clearFocus();
        checkLogin();
    });
    for (QLineEdit *field : {m_usernameField, m_passwordField})
        field->installEventFilter(this);

    m_loginButton = new Button(m_panel);
    m_loginButton->setBackgroundImage(QStringLiteral("login_btn"));
    m_loginButton->setTitle(Phrases::decodedPhrase(QStringLiteral("user.login_button")));
    m_loginButton->setTitleColor(Qt::white);
    m_loginButton->setFont(systemFont(14, true));
    m_loginButton->setAdjustsFontSizeToFitWidth(true);
    connect(m_loginButton, &QAbstractButton::clicked, this, &LoginViewController::checkLogin);

    // A link: its words alone, and a stop of Tab that Return and Space follow like a click.
    m_forgotButton = new Button(m_panel);
    m_forgotButton->setTitle(Phrases::decodedPhrase(QStringLiteral("user.forgot_password")));
    m_forgotButton->setTitleColor(QColor(0x84, 0x84, 0x84));
    m_forgotButton->setFont(systemFont(13));
    m_forgotButton->setAdjustsFontSizeToFitWidth(true);
    m_forgotButton->setCursor(Qt::PointingHandCursor);
    connect(m_forgotButton, &QAbstractButton::clicked, this, &LoginViewController::forgetPassLabelTapped);

    m_signUpButton = new Button(m_background);
    m_signUpButton->setTitle(Phrases::decodedPhrase(QStringLiteral("user.sign_up_for_ssitetitle")));
    m_signUpButton->setTitleColor(QColor(245, 245, 245));
    m_signUpButton->setFont(systemFont(13, true));
    m_signUpButton->setAdjustsFontSizeToFitWidth(true);
    connect(m_signUpButton, &QAbstractButton::clicked, this, &LoginViewController::signUpButtonPressed);

    // Positions with the Facebook button; without it everything moves up.
    const bool facebook = Settings::standard().boolForKey(QStringLiteral("display_fb"));
    SessionState::shared().isFacebookModuleExisted = facebook;
    const int shift = facebook ? 0 : 80;
    emailBackground->setGeometry(17, 97 - shift, 246, 44);
    passwordBackground->setGeometry(17, 143 - shift, 246, 44);
    m_usernameField->setGeometry(17 + 35, 97 - shift, 246 - 30, 44);
    m_passwordField->setGeometry(17 + 35, 143 - shift, 246 - 30, 44);
    m_loginButton->setGeometry(17 + 80, PanelHeight - 44 - 35 - shift, 90, 40);
    m_forgotButton->setGeometry((PanelWidth - 200) / 2, PanelHeight - 44 - 35 + 40 + 5 - shift, 200, 30);
    m_panel->resize(PanelWidth, facebook ? PanelHeight : PanelHeight - 70);
    m_faceLoginButton->setVisible(facebook);
    m_orLabel->setVisible(facebook);
    // Tab in reading order, top to bottom.
    const QList<QWidget *> order{m_faceLoginButton, m_usernameField, m_passwordField,
                                 m_loginButton,     m_forgotButton,  m_signUpButton};
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order.at(i), order.at(i + 1));

    m_activityIndicator = new QVActivityIndicatorViewController(this);
    m_activityIndicator->loadingLabel()->setText(Phrases::decodedPhrase(QStringLiteral("user.login_button")) +
                                                 QStringLiteral(" ..."));

    // Above the panel: a tap there ends editing.
    m_maskView = new QWidget(this);
    m_maskView->installEventFilter(this);
    m_maskView->raise();
    placeOnScreen();
}

void LoginViewController::placeOnScreen()
{
    // The panel in the middle of the screen, the logo over it and the sign-up at the bottom,
    // however tall the screen is.
    const int W = width();
    const int H = height();
    m_background->setGeometry(0, 0, W, H);
    m_panel->move((W - PanelWidth) / 2, (H - 240) / 2);
    m_logo->setGeometry((W - 223) / 2, m_panel->y() - 100, 223, 32);
    m_signUpButton->setGeometry((W - 200) / 2, H - 60 - (m_faceLoginButton->isHidden() ? 49 : 0), 200, 30);
    m_activityIndicator->setGeometry(0, 0, W, H);
    m_maskView->setGeometry(0, 0, W, m_panel->y());
}

void LoginViewController::resizeEvent(QResizeEvent *event)
{
    BaseViewController::resizeEvent(event);
    if (m_background)
        placeOnScreen();
}

bool LoginViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_maskView) {
            tapOutsideLoginView();
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn && (watched == m_usernameField || watched == m_passwordField))
        m_maskView->show();
    return BaseViewController::eventFilter(watched, event);
}

void LoginViewController::tapOutsideLoginView()
{
    m_maskView->hide();
    m_usernameField->clearFocus();
    m_passwordField->clearFocus();
}

void LoginViewController::checkLogin()
{
    if (m_signingIn)
        return;
    m_signingIn = true;
    // Sent as typed: the site judges empty fields.
    auto *auth = new Auth(this);
    auth->setDelegate(this);
    auth->loginWith(m_usernameField->text(), m_passwordField->text());
    m_activityIndicator->startAnimating();
}

void LoginViewController::loginByFacebook()
{
    if (m_signingIn)
        return;
    m_signingIn = true;
    m_facebookPending = true;
    setFacebookButtonEnabled(false);
    m_activityIndicator->startAnimating();
    // A session still open from an earlier sign-in reports no change: go on with it at once.
    if (FacebookSessionController::shared().openSessionWithAllowLoginUI(true) && m_facebookPending)
        sessionStateChanged();
}

void LoginViewController::sessionStateChanged()
{
    // Only a sign-in this screen started; later changes of the session (a refreshed token) are not one.
    if (!m_facebookPending)
        return;
    FacebookSession &session = FacebookSessionController::shared().session();
    if (session.state() == FacebookSession::State::Opening)
        return;
    if (!session.isOpen()) {
        m_facebookPending = false;
        m_activityIndicator->stopAnimating();
        setFacebookButtonEnabled(true);
        signInEnded();
        return;
    }
    m_facebookPending = false;
    session.requestMe(this, [this](const QVariantMap &me, const QString &error) {
        if (!error.isEmpty()) {
            qCWarning(lcShell).noquote() << "Facebook member request failed:" << error;
            m_activityIndicator->stopAnimating();
            setFacebookButtonEnabled(true);
            signInEnded();
            // Told, not a silent stop: a refused token is gone by now, so another tap asks Facebook.
            Alert::show(SignInFailedTitle, error, this);
            return;
        }
        auto *auth = new Auth(this);
        auth->setDelegate(this);
        auth->loginWithFacebookAccount(
            me.value(QStringLiteral("name")).toString(), me.value(QStringLiteral("email")).toString(),
            me.value(QStringLiteral("gender")).toString(), me.value(QStringLiteral("birthday")).toString(),
            me.value(QStringLiteral("id")).toString(), FacebookSessionController::shared().session().accessToken());
    });
}

QString LoginViewController::passwordRequestLink()
{
    return Config::siteUrl() + QStringLiteral("index.php?do=/mobile/user/password/request/");
}

QString LoginViewController::signUpLink()
{
    return Config::siteUrl() + QStringLiteral("index.php?do=/mobile/user/register/");
}

void LoginViewController::forgetPassLabelTapped()
{
    pushSitePage(passwordRequestLink());
}

void LoginViewController::signUpButtonPressed()
{
    pushSitePage(signUpLink());
}

void LoginViewController::pushSitePage(const QString &link)
{
    if (!navigationController())
        return;
    // Back from the page, the keyboard is given back where the member left it.
    m_leftForPage = true;
    auto *web = new WebViewWithBackController;
    web->setLinkForWebView(link);
    navigationController()->pushViewController(web, true);
}

void LoginViewController::loggedIn(Auth *auth)
{
    Settings &settings = Settings::standard();
    const qint32 userId = qint32(settings.integerForKey(QStringLiteral("userID")));
    const QString deviceToken = settings.stringForKey(QStringLiteral("deviceToken")).value_or(QString());
    // Pushes are registered under the member signed in now: the stored "accountName" may still be
    // an earlier member's after a Facebook sign-in.
    const QString accountName = auth ? auth->memberEmail() : QString();
    // Nothing of a member signed in before (an answer about them that landed late) carries over.
    SessionState::shared().forgetMember();
    setMailMode(settings.stringForKey(QStringLiteral("chatServerKey")).value_or(QString()).isEmpty());
    if (!deviceToken.isEmpty()) {
        m_registering = true;
        UserManager::defaultManager().setDelegate(this);
        UserManager::defaultManager().registerForNotificationWith(userId, accountName, deviceToken);
        return;
    }
    continueAfterRegistration();
}

void LoginViewController::registerForNotificationSuccessfully()
{
    continueAfterRegistration();
}

void LoginViewController::registerForNotificationError(const QString &error)
{
    qCInfo(lcShell).noquote() << "device registration failed:" << error;
    continueAfterRegistration();
}

void LoginViewController::continueAfterRegistration()
{
    const bool afterRegistration = m_registering;
    m_registering = false;
    Settings &settings = Settings::standard();
    const QString chatServerKey = settings.stringForKey(QStringLiteral("chatServerKey")).value_or(QString());
    const QString secret = SecretStore::shared().value(SecretStore::ChatServerSecret).value_or(QString());
    const qint32 userId = qint32(settings.integerForKey(QStringLiteral("userID")));
    if (SessionState::shared().isMailModuleExisted) {
        openShell();
        setFacebookButtonEnabled(true);
        return;
    }
    auto *auth = new Auth(this);
    auth->setDelegate(this);
    auth->getChatMessageKeyWithChatServerKey(chatServerKey, userId, secret);
    if (afterRegistration)
        setFacebookButtonEnabled(false);
}

void LoginViewController::getChatMessageKeySuccessfullyWithMessageKey(const std::optional<QString> &)
{
    if (SessionState::shared().isMailModuleExisted)
        return;
    ChatSocket::open();
    SessionState::shared().isSocketOpened = true;
    openShell();
    setFacebookButtonEnabled(true);
}

void LoginViewController::getChatMessageKeyError(const QString &error)
{
    qCInfo(lcShell).noquote() << "chat key failed, conversations go through mail:" << error;
    setMailMode(true);
    openShell();
    setFacebookButtonEnabled(true);
}

void LoginViewController::getChatMessageKeyUnreachable(const QString &error)
{
    // Chat stays on: the chat screens say it is offline until a later try brings the key.
    qCInfo(lcShell).noquote() << "chat key not registered yet, tried again:" << error;
    if (SessionState::shared().isMailModuleExisted)
        return;
    ChatKeyRegistration::shared().retry();
    openShell();
    setFacebookButtonEnabled(true);
}

void LoginViewController::failedLoggingIn(const QString &message)
{
    m_activityIndicator->stopAnimating();
    Alert::show(SignInFailedTitle, message, this);
    setFacebookButtonEnabled(true);
    signInEnded();
}

void LoginViewController::setMailMode(bool mail)
{
    SessionState::shared().isMailModuleExisted = mail;
    // Kept for later launches: one after a failed chat key has no message key to chat with.
    Settings &settings = Settings::standard();
    settings.setBool(SessionState::MailModeSettingKey, mail);
    settings.synchronize();
}

void LoginViewController::signInEnded()
{
    m_signingIn = false;
}

void LoginViewController::openShell()
{
    signInEnded();
    NavigationController *navigation = navigationController();
    if (!navigation) {
        qCWarning(lcShell) << "the sign-in screen is not in a navigation stack: no shell to open";
        return;
    }
    if (m_shell && navigation->viewControllers().contains(m_shell.data())) {
        qCWarning(lcShell) << "a shell is open already: no second one";
        return;
    }
    emit shellOpening();
    SidePanelShell shell = SidePanelShell::build();
    navigation->pushViewController(shell.container, true);
    m_shell = shell.container;
    emit shellOpened();
}

void LoginViewController::setFacebookButtonEnabled(bool enabled)
{
    // Touches are ignored, as on the phone; the button keeps its look.
    m_faceLoginButton->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

bool LoginViewController::isFacebookButtonEnabled() const
{
    return !m_faceLoginButton->testAttribute(Qt::WA_TransparentForMouseEvents);
}

void LoginViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    if (std::exchange(m_leftForPage, false))
        return;
    giveKeys();
}

void LoginViewController::giveKeys()
{
    // As a form pushed on a stack opens, however the screen came on top (put back under the
    // shell by Logout, or the window's first screen).
    FocusRing::openForm(this);
    // Into the field the member types next: the password when the address is kept, so that
    // Return after it signs in with the address, never through a button the member did not see.
    QLineEdit *field = m_usernameField->text().isEmpty() ? m_usernameField : m_passwordField;
    if (!field->hasFocus())
        field->setFocus(Qt::OtherFocusReason);
}

void LoginViewController::viewWillDisappear(bool animated)
{
    m_activityIndicator->stopAnimating();
    BaseViewController::viewWillDisappear(animated);
}

void LoginViewController::viewDidDisappear(bool animated)
{
    m_passwordField->clear();
    BaseViewController::viewDidDisappear(animated);
}
