#pragma once

// The search overlay, registered with the ScreenFactory under its class name.
namespace SearchScreens {
void registerScreens();
}
