#pragma once

#include "platform/facebooksession.h"

#include <memory>

// The Facebook pages in a window with a web view: the client's dialog presenter.
namespace FacebookDialog {
// A window with a private web profile that closes itself once the page reaches the redirect
// address (needs a QApplication).
std::shared_ptr<FacebookDialogPresenter> webViewPresenter();
// Makes it the presenter of every Facebook session that has none of its own.
void install();
}
