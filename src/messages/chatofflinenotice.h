#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>

class SocketClient;
class TableView;

// A strip that tells the member live chat is offline while the chat connection waits to be tried
// again (or its key was refused), and that it is back once a connection is up again. Put on the
// conversation and on the chat friend list; it follows one SocketClient (the default one unless
// told) by itself. Laid over the top of a list, it moves the list's rows down while it shows, so
// it covers none of them.
class ChatOfflineNotice : public QLabel
{
    Q_OBJECT
public:
    static inline const QString OfflineText = QStringLiteral("Chat is offline. Reconnecting\u2026");
    static inline const QString BackText = QStringLiteral("Chat is back online");
    // How long the "back" text stays.
    static constexpr int BackShownMs = 3000;
    static constexpr int Height = 24;

    explicit ChatOfflineNotice(QWidget *parent, TableView *over = nullptr, SocketClient *socket = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void follow(bool offline);

    QTimer m_backTimer;
    QPointer<TableView> m_over;
    // The list's own inset, the notice's height added to it while the notice shows.
    qreal m_overInset = 0;
};
