#pragma once

#include "core/settingmanager.h"
#include "platform/ui/viewcontroller.h"

#include <QPointer>

class Button;
class ImageView;
class QLabel;
class QTimer;

// The first screen of a start without a signed-in member: the launch picture with three bouncing
// dots while the site's settings load; 3 seconds after they arrive it pushes the sign-in screen.
// When the site cannot be reached it says so and asks again (after 2, 4 and 8 seconds, then every
// 30 seconds) for as long as it is shown; when an earlier run left a phrase file, it also offers to
// go on with the settings stored then.
class SplashViewController : public ViewController, public SettingManagerDelegate
{
    Q_OBJECT
public:
    static constexpr int LoginDelayMs = 3000;
    static constexpr int DotIntervalMs = 1200;

    explicit SplashViewController(QWidget *parent = nullptr);

    void animateDots();
    void pushToLogin();
    QImage imageDependOnDeviceWithImageName(const QString &name) const;

    void getSettingDictSuccessfullyWithDict(const QVariantMap &settings) override;
    void getSettingDictError(const QString &error) override;
    // Goes on to the sign-in screen with the settings of an earlier run.
    void continueWithStoredSettings();

    // The launch picture's name for a device: phones whose screen is at least 1136 pixels high
    // take the tall-screen name ("Default" -> "Default-568h@2x", "a.png" -> "a-568h@2x.png").
    static QString launchImageName(const QString &name, bool phoneIdiom, qreal screenHeightPoints, qreal scale);
    // Wait before the next settings request after `failures` failed ones in a row.
    static int retryDelayMs(int failures);

    ImageView *splashImageView() const { return m_splashImageView; }
    QWidget *dotAnimationView() const { return m_dotAnimationView; }
    QLabel *unreachableLabel() const { return m_unreachableLabel; }
    Button *continueButton() const { return m_continueButton; }
    int failedRequests() const { return m_failures; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void requestSettings();

    ImageView *m_splashImageView = nullptr;
    QPointer<QWidget> m_dotAnimationView;
    QPointer<ImageView> m_dotImage1;
    QPointer<ImageView> m_dotImage2;
    QPointer<ImageView> m_dotImage3;
    QTimer *m_timer = nullptr;
    QTimer *m_retryTimer = nullptr;
    QLabel *m_unreachableLabel = nullptr;
    Button *m_continueButton = nullptr;
    int m_failures = 0;
    bool m_retryWhenShown = false;
    bool m_loginScheduled = false;
};
