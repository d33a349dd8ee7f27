#include "messages/chatofflinenotice.h"

#include "messages/socketclient.h"
#include "platform/ui/tableview.h"
#include "platform/ui/textmeasure.h"
#include "shell/shellstyle.h"

ChatOfflineNotice::ChatOfflineNotice(QWidget *parent, TableView *over, SocketClient *socket)
    : QLabel(parent)
    , m_over(over)
    , m_overInset(over ? over->contentInsetTop() : 0)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setFont(TextMeasure::systemFont(11));
    setAutoFillBackground(true);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    m_backTimer.setSingleShot(true);
    m_backTimer.setInterval(BackShownMs);
    connect(&m_backTimer, &QTimer::timeout, this, &QWidget::hide);
    SocketClient &followed = socket ? *socket : SocketClient::defaultManager();
    connect(&followed, &SocketClient::offlineChanged, this, &ChatOfflineNotice::follow);
    if (followed.isOffline())
        follow(true);
}

void ChatOfflineNotice::follow(bool offline)
{
    ShellStyle::setLabelColors(this, Qt::white,
                               ShellStyle::color(offline ? QStringLiteral("d93a2b") : QStringLiteral("3b9c4a")));
    if (offline) {
        m_backTimer.stop();
        setText(OfflineText);
        show();
        raise();
    } else if (!isHidden()) {
        // Said only where the offline notice was up (a screen not on top keeps its notice too).
        setText(BackText);
        raise();
        m_backTimer.start();
    }
}

void ChatOfflineNotice::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    if (m_over)
        m_over->setContentInsetTop(m_overInset + Height);
}

void ChatOfflineNotice::hideEvent(QHideEvent *event)
{
    QLabel::hideEvent(event);
    // Only when it goes by itself: hidden with its screen (or as the screen goes), the list keeps
    // its place.
    if (m_over && isHidden())
        m_over->setContentInsetTop(m_overInset);
}
