#pragma once

#include "core/entities.h"

#include <memory>

// What the full-screen photo viewer reports to the screen that opened it. Every method is
// optional. The viewer's maker receives the opener as a QObject* under "photoViewerActionDelegate"
// (see Routes::photoViewer) and reaches it with dynamic_cast.
class PhotoViewerActionDelegate
{
public:
    virtual ~PhotoViewerActionDelegate() = default;
    // The like word was tapped: the item's like state changed.
    virtual void likeLabelTappedAtFeed(const std::shared_ptr<Feed> &feed) { Q_UNUSED(feed) }
    // The comment word was tapped: open the item with its comments.
    virtual void commentLabelTappedAtFeed(const std::shared_ptr<Feed> &feed) { Q_UNUSED(feed) }
};
