/*
 * Shows the Facebook pages in the web library's redirect window and makes that the default
 * presenter for Facebook sessions. present() passes the address, the redirect prefix and the
 * completion on to that window. When the web engine cannot be loaded, it logs a warning, shows an
 * alert and completes at once with no address.
 */
#include "platform/ui/facebookdialog.h"

#include "platform/ui/alert.h"
#include "platform/ui/uilogging.h"
#include "platform/ui/weblibrary.h"

namespace {

class WebViewPresenter : public FacebookDialogPresenter
{
public:
    void present(const QUrl &url, const QUrl &redirectPrefix,
                 std::function<void(const std::optional<QUrl> &)> finished) override
    {
        WebLibrary *web = WebLibrary::instance();
        if (!web) {
            qCWarning(lcUi) << "the Facebook pages cannot be shown without the web engine";
            Alert::show(QStringLiteral("Facebook"),
                        QStringLiteral("The Facebook pages cannot be shown: the web engine could not be loaded."));
            // The completion runs on this path too, with no address.
            finished(std::nullopt);
            return;
        }
        web->presentRedirectWindow(QStringLiteral("Facebook"), url, redirectPrefix, std::move(finished));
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
