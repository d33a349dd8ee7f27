/*
 * Maps sections of the viewer's comment table to comments. Example: with 3 comments and the
 * previous row shown, there are 4 sections, section 0 holds no comment and section 1 holds comment
 * 0.
 */
#include "photos/photocommenttable.h"

int PhotoCommentTable::sectionCount(int comments, bool previousRow)
{
    return comments + (previousRow ? 1 : 0);
}

bool PhotoCommentTable::isPreviousCommentsSection(bool previousRow, int section)
{
    return previousRow && section == 0;
}

std::optional<int> PhotoCommentTable::commentIndex(int comments, bool previousRow, int section)
{
    const int index = previousRow ? section - 1 : section;
    if (index < 0 || index >= comments)
        return std::nullopt;
    return index;
}
