#pragma once

#include <QLabel>
#include <QString>

// A label of plain text that ends a line too long for it in "…", where a QLabel would cut it at
// its edge, mid-word. The text stays whole (text() and the label's tip of a screen reader); only
// the drawing ends early. A label set to wrap, or text of several lines, draws as a QLabel does.
class PlainLabel : public QLabel
{
    Q_OBJECT
public:
    explicit PlainLabel(QWidget *parent = nullptr);

    // The text as drawn at the label's width: whole, or ending in "…".
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int textWidth() const;

    // Measured once per text, width and font, not at every paint of a list that scrolls.
    mutable QString m_shown;
    mutable QString m_shownFor;
    mutable int m_shownWidth = -1;
};
