#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// Keeps the parts a screen placed in code once, for the height it had then, placed against its
// height as the window changes it: a part against the bottom (a bar, an input bar, a panel waiting
// below the screen) moves with the bottom, a part that reaches down to it (a list) grows with it,
// a part in the middle (a spinner, a failure text) keeps to the middle, and a screen laid over
// the whole of another takes all of it. Parts a screen places again in its own resize event need
// none of this.
class HeightAnchors : public QObject
{
    Q_OBJECT
public:
    enum class Anchor { Bottom, Stretch, Middle, Fill };

    // The anchors of `screen`, made on first use; they count from the height it has then.
    static HeightAnchors &of(QWidget *screen);
    void add(std::initializer_list<QWidget *> parts, Anchor anchor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit HeightAnchors(QWidget *screen);
    void follow();

    struct Part
    {
        QPointer<QWidget> widget;
        Anchor anchor;
    };
    QPointer<QWidget> m_screen;
    // The height the parts are placed for.
    int m_height;
    QList<Part> m_parts;
};
