/*
 * Keeps a view only for the pictures in a range of a long row. showRange first hides the shown
 * views outside the range and sets them aside in m_spare. It then gives each index in the range a
 * view, reusing a spare before making one on the content widget, and calls show for it. reset
 * empties the range so that every view goes to m_spare.
 */
#include "platform/ui/pictureslots.h"

#include "platform/ui/imageview.h"

#include <algorithm>

PictureSlots::PictureSlots(QWidget *content, std::function<void(ImageView *)> made,
                           std::function<void(ImageView *, int)> show)
    : m_content(content)
    , m_made(std::move(made))
    , m_show(std::move(show))
{
}

void PictureSlots::reset(int count)
{
    m_count = std::max(0, count);
    // An empty range (0 to -1) puts every shown view aside. The views are kept for the next range,
    // not deleted.
    showRange(0, -1);
}

void PictureSlots::showRange(int first, int last)
{
    // Clamped to 0..count-1. For example, showRange(-3, 10) over 5 pictures covers 0..4, and with
    // a count of 0 the last index is -1, so nothing is shown.
    first = std::max(first, 0);
    last = std::min(last, m_count - 1);
    // Views leave before any arrive, so the ones put aside here serve the new indexes below before
    // any view is made.
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (it.key() >= first && it.key() <= last) {
            ++it;
            continue;
        }
        it.value()->hide();
        m_spare.append(it.value());
        it = m_shown.erase(it);
    }
    for (int index = first; index <= last; ++index) {
        if (m_shown.contains(index))
            continue;
        ImageView *view = nullptr;
        if (m_spare.isEmpty()) {
            view = new ImageView(m_content);
            // made runs once per view, only here. A reused view keeps its setup and only gets
            // show.
            m_made(view);
        } else {
            view = m_spare.takeLast();
        }
        m_shown.insert(index, view);
        m_show(view, index);
        view->show();
    }
}

void PictureSlots::showAgain()
{
    for (auto it = m_shown.cbegin(); it != m_shown.cend(); ++it)
        m_show(it.value(), it.key());
}

QList<ImageView *> PictureSlots::shown() const
{
    QList<int> indexes = m_shown.keys();
    // QHash keys come in no fixed order, hence the sort.
    std::sort(indexes.begin(), indexes.end());
    QList<ImageView *> views;
    views.reserve(indexes.size());
    for (int index : indexes)
        views.append(m_shown.value(index));
    return views;
}
