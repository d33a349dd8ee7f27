#pragma once

#include <QHash>
#include <QList>

#include <functional>

class ImageView;
class QWidget;

// The pictures of a long row (a strip of thumbnails, pages side by side) with a view only for those
// in view and next to it. A view is made, or taken from those that went out of view, as its picture
// comes near, and put aside as it goes: an answer with thousands of pictures makes and loads a
// screenful, and scrolling along makes no more.
class PictureSlots
{
public:
    // `made(view)` sets up a view once, as it is made; `show(view, index)` places it and asks for
    // picture `index` each time the view takes that picture.
    PictureSlots(QWidget *content, std::function<void(ImageView *)> made, std::function<void(ImageView *, int)> show);
    PictureSlots(const PictureSlots &) = delete;
    PictureSlots &operator=(const PictureSlots &) = delete;

    // A new set of `count` pictures: every view is put aside until showRange.
    void reset(int count);
    // The pictures from `first` to `last` have views (clamped to the set), the others none.
    void showRange(int first, int last);
    // Shows every view's picture again (after the views' sizes changed).
    void showAgain();

    int count() const { return m_count; }
    // The view of picture `index`, or null while it is not near the view.
    ImageView *viewAt(int index) const { return m_shown.value(index); }
    // The views shown, in the pictures' order.
    QList<ImageView *> shown() const;

private:
    QWidget *m_content;
    std::function<void(ImageView *)> m_made;
    std::function<void(ImageView *, int)> m_show;
    int m_count = 0;
    QHash<int, ImageView *> m_shown;
    QList<ImageView *> m_spare;
};
