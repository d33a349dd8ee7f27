#pragma once

// Registers the photo viewer with the screen registry under "PhotoViewerController", so every
// opener (feed rows, the item screen, profiles, pages, the photo grid) lays it over itself.
// Calling it again changes nothing.
//
// Values the viewer takes:
//   "imageLinks" (QStringList), "imageIndex" (int), "photoInfos" (std::vector<std::shared_ptr<Photo>>
//   or a QVariantList of std::shared_ptr<Photo>, in the order of the links), "currentFeed"
//   (std::shared_ptr<Feed>), "photoViewerActionDelegate" (QObject *, a PhotoViewerActionDelegate),
//   and, from openers that show an item's totals, "numberLikes" and "numberComments" (int), which
//   the bar shows until the first page change or like.
namespace PhotoScreens {
void registerScreens();
}
