#pragma once

// Registers the videos' screens with the ScreenFactory: the list, the category panel, a
// category's videos, the video screen and the player.
namespace VideosScreens {
void registerScreens();
}
