#pragma once

// Registers the photo viewer with the screen registry under "PhotoViewerController", so every
// opener (feed rows, the item screen, profiles, pages, the photo grid) lays it over itself.
// Calling it again changes nothing.
//
// Values the viewer takes (RouteKeys, as Routes::photoViewer() sets them): ImageLinks, ImageIndex,
// PhotoInfos (in the order of the links; it may be shorter), CurrentFeed, PhotoViewerActionDelegate
// and, from openers that show an item's totals, NumberLikes and NumberComments, which the bar shows
// until the first page change or like.
namespace PhotoScreens {
void registerScreens();
}
