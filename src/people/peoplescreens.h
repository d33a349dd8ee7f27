#pragma once

// The profile screens and member lists, registered with the ScreenFactory under their class names.
namespace PeopleScreens {
void registerScreens();
}
