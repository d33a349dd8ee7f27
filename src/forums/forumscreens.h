#pragma once

// Registers the forum screens with the ScreenFactory, so every route that names them opens them.
namespace ForumScreens {
void registerScreens();
}
