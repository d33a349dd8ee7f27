#pragma once

#include "core/rowcache.h"
#include "feed/commentthread.h"
#include "platform/ui/tableview.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class Button;
class QLineEdit;
class ViewController;
struct NamedNotification;

// The comment panel of the item screens (listing, video, song, music album): two sections of the
// screen's table, the "Load more comments" row (only while the thread offers more, and reading
// pageFailedText() after a failed page) and one row per comment of a CommentThread, and the
// black comment bar at the screen's bottom with its field and SUBMIT button, which rides on the
// keyboard. Composed into a screen, like PagedList: the screen forwards the table calls for the
// panel's sections (ownsSection) and keeps its own header above them.
//
// Sending: an empty field gets the alert "Add some text to your comment."; SUBMIT is off while a
// comment is on its way; a comment the site took is echoed at the end with the text sent, the field
// empties if it still holds just that text (what was typed since stays) and the table scrolls to it; the site's
// refusal gets "Please try again.", a failure on the way the screen's own alert (the same text
// unless the screen names another), with the text kept. Row heights are measured once per comment.
class CommentPanel : public QObject
{
    Q_OBJECT
public:
    static constexpr int BarHeight = 55;
    static constexpr int LoadMoreRowHeight = 30;
    static constexpr int SectionCount = 2;
    static inline const QString LoadMoreText = QStringLiteral("Load more comments");
    static inline const QString LoadMoreCellIdentifier = QStringLiteral("LoadMoreCellID");
    static inline const QString FailureText = QStringLiteral("Please try again.");
    // The load-more row while the last comment page asked for has failed; a tap asks it again.
    static QString pageFailedText();

    // An alert's title and message.
    struct AlertText
    {
        QString title;
        QString message;
    };

    // The sections `firstSection` (the load-more row) and `firstSection` + 1 (the comments) of
    // `table` are the panel's; the bar goes into `screen`.
    CommentPanel(ViewController *screen, TableView *table, CommentThread *thread, int firstSection = 0);

    void setLoadMoreText(const QString &text) { m_loadMoreText = text; }
    // Header heights of the two sections (10 and 0 by default).
    void setSectionHeaderHeights(qreal loadMore, qreal comments);
    // What the member is told when a comment got no answer (no connection, a server error); absent:
    // nothing is said and the text stays. The site's refusal always gets FailureText.
    void setNetworkFailureAlert(const std::optional<AlertText> &alert) { m_networkFailureAlert = alert; }

    CommentThread *thread() const { return m_thread; }
    QWidget *commentView() const { return m_commentView; }
    QLineEdit *commentTextField() const { return m_commentTextField; }
    Button *sendButton() const { return m_sendButton; }

    // The table calls for the panel's sections.
    bool ownsSection(int section) const { return section == m_first || section == m_first + 1; }
    int numberOfRows(int section) const;
    qreal heightForRow(const IndexPath &path);
    qreal heightForHeader(int section) const;
    QWidget *viewForHeader(int section) const;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path);
    // Older pages land above the comments: the keyboard's row follows its comment (comments carry
    // no id).
    QVariant identityOfRow(const IndexPath &path) const;
    // The load-more row asks for older comments; a comment row only deselects.
    void didSelectRow(TableView *table, const IndexPath &path);

    // Puts the bar at the bottom of the screen (or over the keyboard while it shows).
    void layout();
    // The header's comment button: the cursor goes into the field.
    void focusField();
    void sendButtonPressed();

signals:
    // A comment was echoed: the screen's count grows by one.
    void commentAdded();

private:
    void moveBar(int y, const NamedNotification &note, const QString &animationName);
    void commentSent(const std::shared_ptr<Comment> &comment);
    void sendFailed(CommentThread::SendFailure failure, const QString &error);

    QPointer<ViewController> m_screen;
    TableView *m_table;
    CommentThread *m_thread;
    int m_first;
    QString m_loadMoreText = LoadMoreText;
    qreal m_loadMoreHeader = 10;
    qreal m_commentsHeader = 0;
    std::optional<AlertText> m_networkFailureAlert = AlertText{QString(), FailureText};
    QWidget *m_commentView = nullptr;
    QLineEdit *m_commentTextField = nullptr;
    Button *m_sendButton = nullptr;
    int m_keyboardHeight = 0;
    RowCache<Comment, qreal> m_heights;
};
