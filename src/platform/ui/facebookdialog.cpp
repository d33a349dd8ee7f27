#include "platform/ui/facebookdialog.h"

#include <QCloseEvent>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace {

// Stops every request under the redirect address and hands the first one over.
class RedirectCatcher : public QWebEngineUrlRequestInterceptor
{
public:
    RedirectCatcher(QUrl prefix, std::function<void(const QUrl &)> caught, QObject *parent)
        : QWebEngineUrlRequestInterceptor(parent)
        , m_prefix(std::move(prefix))
        , m_caught(std::move(caught))
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        if (url.scheme() == m_prefix.scheme() && url.host() == m_prefix.host() && url.port() == m_prefix.port() &&
            url.path().startsWith(m_prefix.path())) {
            info.block(true);
            // Leave the engine's callback before the window goes away.
            QTimer::singleShot(0, this, [this, url] { m_caught(url); });
        }
    }

private:
    QUrl m_prefix;
    std::function<void(const QUrl &)> m_caught;
};

class DialogWindow : public QWebEngineView
{
public:
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (onClose)
            std::exchange(onClose, nullptr)();
        QWebEngineView::closeEvent(event);
    }
};

class WebViewPresenter : public FacebookDialogPresenter
{
public:
    void present(const QUrl &url, const QUrl &redirectPrefix,
                 std::function<void(const std::optional<QUrl> &)> finished) override
    {
        // A private profile: nothing of the Facebook pages is kept on disk.
        auto *window = new DialogWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        // The profile must outlive its page, which goes with the window.
        auto *profile = new QWebEngineProfile;
        QObject::connect(window, &QObject::destroyed, profile, &QObject::deleteLater);
        auto *page = new QWebEnginePage(profile, window);
        window->setPage(page);
        auto done = std::make_shared<std::function<void(const std::optional<QUrl> &)>>(std::move(finished));
        auto finish = [done](const std::optional<QUrl> &result) {
            if (*done)
                std::exchange(*done, nullptr)(result);
        };
        window->onClose = [finish] { finish(std::nullopt); };
        profile->setUrlRequestInterceptor(new RedirectCatcher(
            redirectPrefix,
            [window, finish](const QUrl &caught) {
                window->onClose = nullptr;
                finish(caught);
                window->close();
            },
            profile));
        window->resize(480, 640);
        window->setWindowTitle(QStringLiteral("Facebook"));
        window->load(url);
        window->show();
    }
};

}

std::shared_ptr<FacebookDialogPresenter> FacebookDialog::webViewPresenter()
{
    return std::make_shared<WebViewPresenter>();
}

void FacebookDialog::install()
{
    FacebookSession::setDefaultDialogPresenter(webViewPresenter());
}
