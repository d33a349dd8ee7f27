#pragma once

// Registers the photo screens with the screen registry under their class names: the viewer
// ("PhotoViewerController"), which every opener (feed rows, the item screen, profiles, pages, the
// photo grid) lays over itself, the album list ("ListAlbumViewController": SuperViewName,
// CurrentUserID, CurrentPageID), the photo grid ("ListPhotoViewController": ParentView,
// CurrentAlbumID, CurrentAlbumName, CurrentUserId, CurrentPageId), the photo posting screen
// ("PostPhotoController": ParentViewString, CurrentUser, CurrentPage, CurrentPageId, CurrentEventOwnerID,
// CurrentEventID) and the album picker ("ListWorldAlbumViewController", no values), which posts
// "SelectAlbumCompletely". Calling it again changes nothing.
//
// Values the viewer takes (RouteKeys, as Routes::photoViewer() sets them): ImageLinks, ImageIndex,
// PhotoInfos (in the order of the links; it may be shorter), CurrentFeed, PhotoViewerActionDelegate
// and, from openers that show an item's totals, NumberLikes and NumberComments, which the bar shows
// until the first page change or like.
namespace PhotoScreens {
void registerScreens();
}
