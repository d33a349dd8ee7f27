/*
 * Shows the launch picture with bouncing dots, asks the site for its settings, and moves on to the
 * sign-in screen once they arrive or the user chooses the stored ones. viewDidLoad builds the
 * hidden notice, the hidden button and both timers, then sends the first request. viewWillAppear
 * builds the dot container that animateDots needs, so the dots only move once the view has
 * appeared. SettingManager answers through the two delegate methods: a success stores the settings
 * and phrases and schedules pushToLogin, while a failure shows the notice and arms the single-shot
 * retry timer. m_loginScheduled keeps the sign-in screen from being pushed more than once.
 */
#include "shell/splashviewcontroller.h"

#include "core/phrases.h"
#include "platform/settings.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/pictures.h"
#include "shell/logging.h"
#include "shell/loginviewcontroller.h"
#include "shell/shellresources.h"

#include <QFileInfo>
#include <QLabel>
#include <QTimer>

// The white background shows wherever the launch picture does not cover the view.
SplashViewController::SplashViewController(QWidget *parent)
    : ViewController(parent)
{
    initShellPictures();
    resize(DefaultSize);
    setAutoFillBackground(true);
    setPalette(QPalette(Qt::white));
}

QString SplashViewController::launchImageName(const QString &name, bool phoneIdiom, qreal screenHeightPoints,
                                              qreal scale)
{
    // The tall name is chosen only when a phone's height in pixels reaches 1136. For example, 568
    // points at scale 2 gives exactly 1136 and takes it, while 480 points at scale 2 gives 960 and
    // keeps the plain name.
    if (!phoneIdiom || screenHeightPoints * scale < 1136)
        return name;
    const QString extension = QFileInfo(name).suffix();
    // A name without an extension gets the suffix appended; otherwise the suffix goes in before
    // the dot of the extension.
    if (extension.isEmpty())
        return name + QStringLiteral("-568h@2x");
    QString tall = name;
    return tall.replace(QStringLiteral(".") + extension, QStringLiteral("-568h@2x.") + extension);
}

QImage SplashViewController::imageDependOnDeviceWithImageName(const QString &name) const
{
    // The client window is a phone screen as tall as the window (568 points at least) drawn at
    // scale 2.
    return Pictures::image(launchImageName(name, true, qMax(height(), DefaultSize.height()), 2.0));
}

// Callers increase m_failures before asking, so the first failure waits 2 seconds, the second 4,
// the third 8 and every later one 30. A count of 0 also gives 2 seconds, and any count below 0
// gives 30.
int SplashViewController::retryDelayMs(int failures)
{
    switch (failures) {
    case 0:
    case 1:
        return 2000;
    case 2:
        return 4000;
    case 3:
        return 8000;
    default:
        return 30000;
    }
}

void SplashViewController::viewDidLoad()
{
    m_splashImageView = new ImageView(this);
    m_splashImageView->setGeometry(0, 0, width(), height());
    m_splashImageView->setImage(imageDependOnDeviceWithImageName(QStringLiteral("Default")));

    m_unreachableLabel = new QLabel(this);
    m_unreachableLabel->setTextFormat(Qt::PlainText);
    m_unreachableLabel->setAlignment(Qt::AlignCenter);
    m_unreachableLabel->setWordWrap(true);
    QPalette palette = m_unreachableLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_unreachableLabel->setPalette(palette);
    QFont font = m_unreachableLabel->font();
    font.setPixelSize(13);
    m_unreachableLabel->setFont(font);
    m_unreachableLabel->setGeometry(20, height() - 110, width() - 40, 50);
    m_unreachableLabel->hide();

    m_continueButton = new Button(this);
    m_continueButton->setTitle(QStringLiteral("Continue with saved settings"));
    m_continueButton->setTitleColor(Qt::white);
    m_continueButton->setBackgroundImage(QStringLiteral("login_btn"));
    m_continueButton->setAdjustsFontSizeToFitWidth(true);
    m_continueButton->setGeometry((width() - 200) / 2, height() - 56, 200, 36);
    m_continueButton->hide();
    connect(m_continueButton, &QAbstractButton::clicked, this, &SplashViewController::continueWithStoredSettings);

    // The dot timer restarts the bounce every DotIntervalMs. The direct call right after does
    // nothing until viewWillAppear has built the dot container.
    m_timer = new QTimer(this);
    m_timer->setInterval(DotIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &SplashViewController::animateDots);
    m_timer->start();
    animateDots();

    m_retryTimer = new QTimer(this);
    m_retryTimer->setSingleShot(true);
    // A retry that fires while the splash is covered only sets m_retryWhenShown, and
    // viewWillAppear sends the request once the screen shows again. No request goes out while the
    // splash is hidden.
    connect(m_retryTimer, &QTimer::timeout, this, [this] {
        if (isOnScreen())
            requestSettings();
        else
            m_retryWhenShown = true;
    });
    requestSettings();
}

void SplashViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    // Before viewDidLoad none of the placed widgets exist. The continue button is the last of them
    // created, so its presence means all of them do.
    if (!m_continueButton)
        return;
    // The picture fills the screen, the dots keep to its middle and the notice to its bottom.
    m_splashImageView->setGeometry(rect());
    m_unreachableLabel->setGeometry(20, height() - 110, width() - 40, 50);
    m_continueButton->setGeometry((width() - 200) / 2, height() - 56, 200, 36);
    // Uses the same centring as viewWillAppear. For a 320 by 568 view: x = 139 and y =
    // qRound(276.5) - 40 = 237.
    if (m_dotAnimationView)
        m_dotAnimationView->move(qRound((width() - 42) * 0.5), qRound((height() - 15) * 0.5) - 40);
}

// Each call starts another request and makes this view the delegate that receives its answer.
void SplashViewController::requestSettings()
{
    SettingManager::defaultManager().getSettingDictFromServer();
    SettingManager::defaultManager().setSettingManagerDelegate(this);
}

void SplashViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    const int W = width();
    const int H = height();
    auto *container = new QWidget(this);
    // The container is centred 40 pixels above the middle of the view and stays hidden until
    // animateDots first shows it.
    container->setGeometry(qRound((W - 42) * 0.5), qRound((H - 15) * 0.5) - 40, 42, 15);
    container->hide();
    const auto makeDot = [container](int x) {
        auto *dot = new ImageView(container);
        dot->setImage(QStringLiteral("dot.png"));
        dot->setGeometry(x, 140, 10, 10);
        return dot;
    };
    // The dots lie below the container's own height; it must not clip them.
    container->resize(42, 150);
    // Three 10-pixel dots sit at x 0, 15 and 30 across the 42-pixel width, 140 pixels below the
    // container's top.
    m_dotImage1 = makeDot(0);
    m_dotImage2 = makeDot(15);
    m_dotImage3 = makeDot(30);
    m_dotAnimationView = container;
    // Sends the retry that came due while the screen was covered.
    if (m_retryWhenShown) {
        m_retryWhenShown = false;
        requestSettings();
    }
}

void SplashViewController::animateDots()
{
    if (!m_dotAnimationView)
        return;
    m_dotAnimationView->show();
    struct Bounce
    {
        QPointer<ImageView> dot;
        int delay;
        int firstHalf;
        int secondHalf;
    };
    // The dots start 150 ms apart. Each one rises 10 pixels while fading out over its first half,
    // then jumps 10 pixels below its rest place and returns fully visible over its second half.
    // Only the delays go through Animations::scaled; the third dot's 300 + 300 + 400 = 1000 ms
    // ends before the next 1200 ms tick.
    const Bounce bounces[] = {{m_dotImage1, 0, 300, 300}, {m_dotImage2, 150, 300, 300}, {m_dotImage3, 300, 300, 400}};
    for (const Bounce &bounce : bounces) {
        QTimer::singleShot(Animations::scaled(bounce.delay), this, [bounce] {
            // A dot deleted before its delay ran is skipped, because the QPointer copied into the
            // lambda has turned null.
            if (!bounce.dot)
                return;
            ImageView *dot = bounce.dot;
            // The rest place is read when the delay fires, and both halves of the bounce are
            // measured from it.
            const QRect rest = dot->geometry();
            Animations::ViewState up = Animations::ViewState::frame(rest.translated(0, -10));
            up.alpha = 0;
            Animations::animate(QStringLiteral("dot up"), dot, {}, up, bounce.firstHalf, [dot, rest, bounce] {
                dot->setGeometry(rest.translated(0, 10));
                Animations::ViewState back = Animations::ViewState::frame(rest);
                back.alpha = 1;
                Animations::animate(QStringLiteral("dot down"), dot, {}, back, bounce.secondHalf);
            });
        });
    }
}

void SplashViewController::getSettingDictSuccessfullyWithDict(const QVariantMap &settings)
{
    // A success resets the backoff, so a later failure starts again at 2 seconds. It also cancels
    // any pending retry.
    m_failures = 0;
    m_retryTimer->stop();
    m_unreachableLabel->hide();
    m_continueButton->hide();
    Settings &defaults = Settings::standard();
    // A missing display_fb is stored as false. app_id is removed when the answer has none, so an
    // id from an earlier answer does not stay in the settings.
    defaults.setBool(QStringLiteral("display_fb"), settings.value(QStringLiteral("display_fb")).toBool());
    if (settings.contains(QStringLiteral("app_id")))
        defaults.setString(QStringLiteral("app_id"), settings.value(QStringLiteral("app_id")).toString());
    else
        defaults.removeObject(QStringLiteral("app_id"));
    defaults.synchronize();

    // Without a phrases key, an empty optional goes both to the phrase table and to the phrase
    // file.
    std::optional<QVariantMap> phrases;
    if (settings.contains(QStringLiteral("phrases")))
        phrases = settings.value(QStringLiteral("phrases")).toMap();
    Phrases::setPhraseDict(phrases);
    MultiLanguage::saveMultiLanguagePhraseToFile(MultiLanguage::FileName, phrases);

    // A second answer, or an answer after the continue button was pressed, schedules no second
    // push.
    if (m_loginScheduled)
        return;
    m_loginScheduled = true;
    QTimer::singleShot(LoginDelayMs, this, &SplashViewController::pushToLogin);
}

void SplashViewController::getSettingDictError(const QString &error)
{
    qCWarning(lcShell).noquote() << "settings request failed:" << error;
    // The count rises before the delay is read, so the first failure's notice reads "2 seconds"
    // and matches the timer armed below.
    ++m_failures;
    m_unreachableLabel->setText(
        QStringLiteral("The site cannot be reached. Trying again in %1 seconds.").arg(retryDelayMs(m_failures) / 1000));
    m_unreachableLabel->show();
    m_unreachableLabel->raise();
    // The phrases of an earlier run make the sign-in screen usable without the site's answer.
    if (MultiLanguage::readMultiLanguagePhraseFromFile(MultiLanguage::FileName)) {
        m_continueButton->show();
        m_continueButton->raise();
    }
    // The timer is single-shot, so each failure arms exactly one next request.
    m_retryTimer->start(retryDelayMs(m_failures));
}

void SplashViewController::continueWithStoredSettings()
{
    // Once a push is scheduled, a press does nothing. Otherwise it stops further retries and
    // pushes at once, without LoginDelayMs, with the phrases read from the file.
    if (m_loginScheduled)
        return;
    m_loginScheduled = true;
    m_retryTimer->stop();
    m_unreachableLabel->hide();
    m_continueButton->hide();
    Phrases::setPhraseDict(MultiLanguage::readMultiLanguagePhraseFromFile(MultiLanguage::FileName));
    pushToLogin();
}

void SplashViewController::pushToLogin()
{
    // Without a navigation controller nothing is pushed. m_loginScheduled is already set, though,
    // so neither a later answer nor the button tries again.
    if (NavigationController *navigation = navigationController())
        navigation->pushViewController(new LoginViewController, true);
}
