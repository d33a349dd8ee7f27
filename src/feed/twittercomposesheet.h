#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class Button;
class QLabel;
class QPlainTextEdit;

// The Twitter compose sheet. The desktop has no Twitter service of its own, so the sheet lets the
// member edit the text and, on "Post", opens the service's web intent address (text and link
// percent-encoded) in the system browser. It reports Done after posting and Cancelled otherwise.
class TwitterComposeSheet : public QWidget
{
    Q_OBJECT
public:
    enum class Result { Cancelled, Done };
    using CompletionHandler = std::function<void(Result result)>;

    // Settings key of the intent address; set to "" when the service is not offered.
    static inline const QString IntentUrlKey = QStringLiteral("twitterIntentUrl");
    static inline const QString DefaultIntentUrl = QStringLiteral("https://twitter.com/intent/tweet");

    // Whether the service is offered: the intent address is not switched off.
    static bool isAvailable();
    // The intent address for a text and an optional link.
    static QUrl intentUrl(const QString &text, const QUrl &link = {});

    // Lays itself over `window`'s whole area once presented.
    explicit TwitterComposeSheet(QWidget *window);

    void setInitialText(const QString &text);
    QString text() const;
    void addURL(const QUrl &url)
    {
        m_url = url;
        updateLink();
    }
    QUrl url() const { return m_url; }
    void setCompletionHandler(CompletionHandler handler) { m_completion = std::move(handler); }

    void present();
    // The sheet's two buttons.
    void post();
    void cancel();

    QPlainTextEdit *textView() const { return m_textView; }
    Button *cancelButton() const { return m_cancelButton; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void finish(Result result);
    void updateLink();
    void layoutBox();

    QWidget *m_box;
    QPlainTextEdit *m_textView;
    QLabel *m_linkLabel;
    QLabel *m_countLabel;
    Button *m_postButton;
    Button *m_cancelButton;
    QUrl m_url;
    CompletionHandler m_completion;
    // Where the keyboard was before the sheet took it, to give it back.
    QPointer<QWidget> m_focusBefore;
    bool m_finished = false;
};
