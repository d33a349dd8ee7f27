/*
 * Maps each AtCeiling value to a fixed short phrase, one case for each of its eight values.
 */
#include "platform/sessionbounds.h"

QString SessionBounds::describe(AtCeiling atCeiling)
{
    switch (atCeiling) {
    case AtCeiling::TrimOldest:
        return QStringLiteral("trim oldest");
    case AtCeiling::PageOut:
        return QStringLiteral("page out, reload on scroll");
    case AtCeiling::CutWithEllipsis:
        return QStringLiteral("cut with \u2026");
    case AtCeiling::WriteNow:
        return QStringLiteral("write now");
    case AtCeiling::StopReading:
        return QStringLiteral("stop reading");
    case AtCeiling::RefuseNewest:
        return QStringLiteral("refuse the newest");
    case AtCeiling::DropOldestTold:
        return QStringLiteral("drop oldest, told before");
    case AtCeiling::KeepFirst:
        return QStringLiteral("keep the first");
    }
    // Reached only by a value outside the eight named ones, such as one cast from an integer,
    // which reads as an empty string.
    return {};
}
