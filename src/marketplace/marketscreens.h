#pragma once

// Registers the marketplace's screens with the screen registry under their class names, so
// routes that name them open them. Calling it again changes nothing.
//
// Values each screen takes (setter names without "set"):
//   ChooseOptionVC: "typeOption" (int), "indexPathSelected" (the row, an int; absent: none).
//   CreateListtingViewController: none (Routes::newListing()).
//   MarketPlaceViewController: none (the menu's "marketplace").
//   MarketItemViewController: "listtingID" (int).
namespace MarketScreens {
void registerScreens();
}
