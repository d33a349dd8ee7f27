#pragma once

#include <optional>

// The shape of the photo viewer's comment table, one section of one row per comment, led by the
// previous-comments section while the viewer shows that row.
namespace PhotoCommentTable {

int sectionCount(int comments, bool previousRow);
bool isPreviousCommentsSection(bool previousRow, int section);
// The index of the comment a section shows; absent for the previous-comments section or a section
// out of range.
std::optional<int> commentIndex(int comments, bool previousRow, int section);

}
