#pragma once

#include "core/auth.h"
#include "core/usermanager.h"
#include "shell/baseviewcontroller.h"

#include <QPointer>

class QVActivityIndicatorViewController;
class Button;
class ImageView;
class QLabel;
class QLineEdit;

// The sign-in screen: e-mail and password, or a Facebook account. After a sign-in it registers
// the device for pushes (when it has a device token), gets the chat key and opens the chat socket
// when the site names a chat server (mail mode otherwise), then pushes the side-panel shell.
class LoginViewController : public BaseViewController, public AuthDelegate, public UserDelegate
{
    Q_OBJECT
public:
    static inline const QString SignInFailedTitle = QStringLiteral("Error when logging in");
    explicit LoginViewController(QWidget *parent = nullptr);
    ~LoginViewController() override;

    void checkLogin();
    void loginByFacebook();
    void forgetPassLabelTapped();
    void signUpButtonPressed();
    // The site's pages that "Forgot password?" and "Sign Up" open.
    static QString passwordRequestLink();
    static QString signUpLink();
    void tapOutsideLoginView();

    // Sign-in, chat key.
    void loggedIn(Auth *auth) override;
    void failedLoggingIn(const QString &message) override;
    void getChatMessageKeySuccessfullyWithMessageKey(const std::optional<QString> &messageKey) override;
    void getChatMessageKeyError(const QString &error) override;
    void getChatMessageKeyUnreachable(const QString &error) override;
    // Device registration: either outcome goes on with the chat key.
    void registerForNotificationSuccessfully() override;
    void registerForNotificationError(const QString &error) override;

    QLineEdit *usernameField() const { return m_usernameField; }
    QLineEdit *passwordField() const { return m_passwordField; }
    Button *faceLoginButton() const { return m_faceLoginButton; }
    Button *loginButton() const { return m_loginButton; }
    Button *signUpButton() const { return m_signUpButton; }
    Button *forgotPasswordButton() const { return m_forgotButton; }
    QLabel *orLabel() const { return m_orLabel; }
    ImageView *loginPanel() const { return m_panel; }
    QWidget *maskView() const { return m_maskView; }
    QVActivityIndicatorViewController *activityIndicator() const { return m_activityIndicator; }
    bool isFacebookButtonEnabled() const;
    bool isSigningIn() const { return m_signingIn; }

signals:
    // The shell is about to be built and pushed over this screen.
    void shellOpening();
    // The shell was pushed over this screen.
    void shellOpened();

protected:
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildScreen();
    void placeOnScreen();
    void sessionStateChanged();
    void continueAfterRegistration();
    void openShell();
    void pushSitePage(const QString &link);
    void setFacebookButtonEnabled(bool enabled);
    void signInEnded();
    void setMailMode(bool mail);
    // The keyboard to the field the member types next.
    void giveKeys();

    ImageView *m_background = nullptr;
    ImageView *m_panel = nullptr;
    ImageView *m_logo = nullptr;
    Button *m_faceLoginButton = nullptr;
    QLabel *m_orLabel = nullptr;
    QLineEdit *m_usernameField = nullptr;
    QLineEdit *m_passwordField = nullptr;
    Button *m_loginButton = nullptr;
    Button *m_forgotButton = nullptr;
    Button *m_signUpButton = nullptr;
    QVActivityIndicatorViewController *m_activityIndicator = nullptr;
    QWidget *m_maskView = nullptr;

    bool m_facebookPending = false;
    bool m_registering = false;
    // A sign-in is on its way (e-mail or Facebook): further presses of LOGIN, Return or the
    // Facebook button are ignored until it failed or opened the shell.
    bool m_signingIn = false;
    // A site page was pushed over the screen: coming back, the keyboard is where it was.
    bool m_leftForPage = false;
    // The shell this screen pushed, while it exists: a late answer never pushes a second one.
    QPointer<ViewController> m_shell;
};
