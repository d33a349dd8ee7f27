/*
 * Builds the player screen when its view loads: a dark bar under the status bar holding a Done
 * button and the video's title, and below it a web view in an isolated profile that opens the
 * stored address. The address and the title must be set before the view loads, because viewDidLoad
 * reads each of them only once. The Done button and the back keys both go through
 * doneButtonPressed, which stops any load in progress and removes the screen from its parent.
 */
#include "videos/videoplayerviewcontroller.h"

#include "platform/ui/button.h"
#include "platform/ui/heightanchors.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/webview.h"
#include "shell/shellstyle.h"
#include "videos/logging.h"

#include <QLabel>
#include <QUrl>

VideoPlayerViewController::VideoPlayerViewController(QWidget *parent)
    : ViewController(parent)
{
}

void VideoPlayerViewController::viewDidLoad()
{
    ShellStyle::setBackgroundColor(this, Qt::black);
    auto *bar = new QWidget(this);
    bar->setGeometry(0, StatusBarHeight, width(), BarHeight);
    ShellStyle::setBackgroundColor(bar, ShellStyle::color(QStringLiteral("272727")));
    m_doneButton = new Button(bar);
    m_doneButton->setGeometry(5, 7, 70, 30);
    m_doneButton->setTitle(QStringLiteral("Done"));
    m_doneButton->setTitleColor(Qt::white);
    m_doneButton->setFont(ShellStyle::boldSystemFont(15));
    connect(m_doneButton, &Button::clicked, this, &VideoPlayerViewController::doneButtonPressed);
    // Laid over the video screen, whose Back it covers: Escape and Alt+Left close it.
    KeyActions::backKeysClose(this, [this] { doneButtonPressed(); });
    // The video's name beside Done, whatever the player page calls itself.
    m_titleLabel = ShellStyle::plainLabel(bar, ShellStyle::boldSystemFont(16), Qt::white, QRect());
    // The title starts just past Done's right edge. QRect::right() is left + width - 1, so for
    // Done at x 5 with width 70 it is 74, and the title starts at x 75.
    ShellStyle::setBarTitle(m_titleLabel, title(), m_doneButton->geometry().right() + 1);

    // The player page comes from outside the site: it runs apart from the member's session.
    m_playerView = new WebView(this, WebProfile::Isolated);
    m_playerView->setGeometry(0, StatusBarHeight + BarHeight, width(), height() - StatusBarHeight - BarHeight);
    HeightAnchors::of(this).add({m_playerView}, HeightAnchors::Anchor::Stretch);
    connect(m_playerView, &WebView::didStartLoad, this, [] { qCDebug(lcVideos) << "Load State: loading"; });
    connect(m_playerView, &WebView::didFinishLoad, this, [] { qCDebug(lcVideos) << "Load State: Playable"; });
    connect(m_playerView, &WebView::didFailLoad, this,
            [](const QString &error) { qCDebug(lcVideos).noquote() << "Finish Reason: Playback Error" << error; });
    m_playerView->loadRequest(QUrl(m_link));
}

void VideoPlayerViewController::doneButtonPressed()
{
    qCDebug(lcVideos) << "Finish Reason: User Exited";
    // doneButtonPressed is public and may run before viewDidLoad, while m_playerView is still
    // null.
    if (m_playerView)
        m_playerView->stopLoading();
    removeFromParentViewController();
}
