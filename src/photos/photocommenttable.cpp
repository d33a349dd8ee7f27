#include "photos/photocommenttable.h"

int PhotoCommentTable::sectionCount(int comments)
{
    return comments < 2 ? comments : comments + 1;
}

bool PhotoCommentTable::isPreviousCommentsSection(int comments, int section)
{
    return comments >= 2 && section == 0;
}

std::optional<int> PhotoCommentTable::commentIndex(int comments, int section)
{
    const int index = comments >= 2 ? section - 1 : section;
    if (index < 0 || index >= comments)
        return std::nullopt;
    return index;
}
