/*
 * Shows a compose sheet over a window: a translucent layer that dims the whole window and a
 * centred box with Cancel and Post buttons, a text field, a link line and a count of characters
 * left. present() lays the sheet out over its window, shows it and moves focus into the text.
 * Posting turns the text and link into an intent address and hands it to the desktop browser;
 * posting and cancelling both end in finish(). finish() closes the sheet, returns focus to where
 * it was and calls the completion handler once with the result. A filter on the window keeps the
 * sheet covering the window as it is resized.
 */
#include "feed/twittercomposesheet.h"

#include "feed/feedtopbar.h"
#include "feed/logging.h"
#include "platform/settings.h"
#include "platform/ui/button.h"
#include "platform/ui/focusring.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>

namespace {
// The limit that updateLink counts the remaining characters down from.
constexpr int TweetLength = 140;
}

bool TwitterComposeSheet::isAvailable()
{
    // An unset key means the default address is used, so the sheet is available; a key set to
    // blank or whitespace turns it off.
    const std::optional<QString> configured = Settings::standard().stringForKey(IntentUrlKey);
    return !configured || !configured->trimmed().isEmpty();
}

QUrl TwitterComposeSheet::intentUrl(const QString &text, const QUrl &link)
{
    const QString base = Settings::standard().stringForKey(IntentUrlKey).value_or(DefaultIntentUrl);
    // Any query or fragment on the base address is dropped, so text and url are the only
    // parameters.
    QByteArray encoded = QUrl(base).toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
    encoded += "?text=" + QUrl::toPercentEncoding(text);
    if (!link.isEmpty())
        encoded += "&url=" + QUrl::toPercentEncoding(link.toString(QUrl::FullyEncoded));
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

TwitterComposeSheet::TwitterComposeSheet(QWidget *window)
    : QWidget(window)
{
    // close() in finish() then disposes of the sheet, so callers must not use it after it
    // finishes.
    setAttribute(Qt::WA_DeleteOnClose);
    hide();

    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("tweetBox"));
    m_box->setAttribute(Qt::WA_StyledBackground, true);
    m_box->setStyleSheet(QStringLiteral("#tweetBox { background: #f7f7f7; border-radius: 8px; }"));

    auto *title = new QLabel(QStringLiteral("Twitter"), m_box);
    title->setObjectName(QStringLiteral("tweetTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(FeedTopBar::systemFont(16, true));
    title->setGeometry(70, 8, 140, 28);

    m_cancelButton = new Button(m_box);
    m_cancelButton->setTitle(QStringLiteral("Cancel"));
    m_cancelButton->setTitleColor(QColor(0x1d, 0x9b, 0xf0));
    m_cancelButton->setFont(FeedTopBar::systemFont(15));
    m_cancelButton->setGeometry(6, 8, 64, 28);
    connect(m_cancelButton, &Button::clicked, this, &TwitterComposeSheet::cancel);

    m_postButton = new Button(m_box);
    m_postButton->setTitle(QStringLiteral("Post"));
    m_postButton->setTitleColor(QColor(0x1d, 0x9b, 0xf0));
    m_postButton->setFont(FeedTopBar::systemFont(15, true));
    m_postButton->setGeometry(210, 8, 64, 28);
    connect(m_postButton, &Button::clicked, this, &TwitterComposeSheet::post);

    m_textView = new QPlainTextEdit(m_box);
    m_textView->setFont(FeedTopBar::systemFont(15));
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setGeometry(10, 44, 260, 96);
    m_textView->setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; border-radius: 4px; }"));
    m_textView->setTabChangesFocus(true);
    connect(m_textView, &QPlainTextEdit::textChanged, this, &TwitterComposeSheet::updateLink);

    m_linkLabel = new QLabel(m_box);
    m_linkLabel->setTextFormat(Qt::PlainText);
    m_linkLabel->setFont(FeedTopBar::systemFont(11));
    m_linkLabel->setStyleSheet(QStringLiteral("color: #1d9bf0;"));
    m_linkLabel->setGeometry(12, 146, 200, 18);

    m_countLabel = new QLabel(m_box);
    m_countLabel->setFont(FeedTopBar::systemFont(11));
    m_countLabel->setStyleSheet(QStringLiteral("color: #8a8a8a;"));
    m_countLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_countLabel->setGeometry(214, 146, 56, 18);

    m_box->resize(280, 172);
    // The sheet covers the whole window, so the window's resizes must lay it out again.
    window->installEventFilter(this);
    // Tab goes round the sheet's controls, never to the screen under it.
    FocusRing::keepTabWithin(this);
    // Fills the labels once at the start, so the count reads 140 before anything is typed.
    updateLink();
}

void TwitterComposeSheet::setInitialText(const QString &text)
{
    m_textView->setPlainText(text);
}

QString TwitterComposeSheet::text() const
{
    return m_textView->toPlainText();
}

void TwitterComposeSheet::updateLink()
{
    const QString link = m_url.toDisplayString();
    m_linkLabel->setText(m_linkLabel->fontMetrics().elidedText(link, Qt::ElideMiddle, m_linkLabel->width()));
    // A link always counts as a short address on the service.
    const int used = int(text().size()) + (m_url.isEmpty() ? 0 : 23);
    m_countLabel->setText(QString::number(TweetLength - used));
}

void TwitterComposeSheet::present()
{
    layoutBox();
    show();
    raise();
    // Taken before the text gets focus, so finish() can give focus back to the widget the user was
    // in.
    m_focusBefore = QApplication::focusWidget();
    m_textView->setFocus();
}

bool TwitterComposeSheet::focusNextPrevChild(bool next)
{
    return FocusRing::tabWithin(this, next);
}

void TwitterComposeSheet::post()
{
    const QUrl intent = intentUrl(text(), m_url);
    if (!QDesktopServices::openUrl(intent))
        qCWarning(lcFeed) << "no browser took the Twitter intent";
    finish(Result::Done);
}

void TwitterComposeSheet::cancel()
{
    finish(Result::Cancelled);
}

void TwitterComposeSheet::finish(Result result)
{
    // Guards against a second call; the handler is moved out first so it can never run twice.
    if (m_finished)
        return;
    m_finished = true;
    CompletionHandler completion = std::move(m_completion);
    close();
    if (m_focusBefore)
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    if (completion)
        completion(result);
}

void TwitterComposeSheet::layoutBox()
{
    if (QWidget *window = parentWidget())
        setGeometry(window->rect());
    // Centred across; down, the box's bottom sits at the middle but its top stays at least 40
    // down. A 480-high window with the 172-high box gives max(40, 68) = 68.
    m_box->move((width() - m_box->width()) / 2, qMax(40, height() / 2 - m_box->height()));
}

void TwitterComposeSheet::resizeEvent(QResizeEvent *)
{
    layoutBox();
}

bool TwitterComposeSheet::eventFilter(QObject *watched, QEvent *event)
{
    // Only the window's resizes count, and the event still goes on to the window.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        layoutBox();
    return QWidget::eventFilter(watched, event);
}

void TwitterComposeSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Dims the window under the sheet; the box draws its own background through its style sheet.
    painter.fillRect(rect(), QColor(0, 0, 0, 110));
}
