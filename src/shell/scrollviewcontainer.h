#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <QWidget>

// A view whose own empty area drives the scroll view inside it (a strip narrower than its box
// still scrolls from anywhere in the box). Buttons and other children keep their own touches.
class ScrollViewContainer : public QWidget
{
    Q_OBJECT
public:
    explicit ScrollViewContainer(QWidget *parent = nullptr);

    void setScrollView(QAbstractScrollArea *scrollView) { m_scrollView = scrollView; }
    QAbstractScrollArea *scrollView() const { return m_scrollView; }

    // The widget a touch at `point` reaches: a child when one is there, the scroll view on the
    // container's own area, nothing outside.
    QWidget *hitTest(const QPoint &point) const;

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool forward(QEvent *event);
    QPointer<QAbstractScrollArea> m_scrollView;
};
