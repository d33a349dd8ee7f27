#pragma once

#include <optional>

// The shape of the photo viewer's comment table, one section of one row per comment: two or more
// comments are led by the previous-comments section, one comment stands alone.
namespace PhotoCommentTable {

int sectionCount(int comments);
bool isPreviousCommentsSection(int comments, int section);
// The index of the comment a section shows; absent for the previous-comments section or a section
// out of range.
std::optional<int> commentIndex(int comments, int section);

}
