#pragma once

// Registers the item-and-comments screen, the status composer and the share screen with the
// screen registry, so routes that name them ("CommentViewController", "StatusViewController",
// "ShareViewController") open them. Calling it again changes nothing.
//
// Values each screen takes (setter names without "set"):
//   CommentViewController: "currentFeed" (std::shared_ptr<Feed>), or "itemID" (int) and "itemType".
//   StatusViewController:  "parentViewString", "currentUser" (std::shared_ptr<User>), "currentPage"
//                          (std::shared_ptr<Page>), "currentPageId", "currentEventID", and
//                          "currentEventOwnerID" (int).
//   ShareViewController:   "currentFeed", or "currentPostObj" (a map of "pPostID", "pTypeForReport",
//                          "pThreadID"), and "autoPopView" (bool).
namespace FeedScreens {
void registerScreens();
}
