#pragma once

namespace BlogsScreens {
// The blog list, its category panel, a category's entries and the entry screen.
void registerScreens();
}
