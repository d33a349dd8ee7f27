#pragma once

#include "platform/ui/tapgesture.h"

#include <QColor>
#include <QStaticText>
#include <QString>
#include <QWidget>

// A plain-text label whose text is laid out once, when its text, font or width changes, and only
// drawn afterwards: scrolling a list of them never shapes or measures text. Site text is never
// read as markup. A label that does not wrap is cut off with "…" at its width.
class TextLabel : public QWidget
{
    Q_OBJECT
public:
    // Words wraps between words only, as QFontMetrics measures with Qt::TextWordWrap; Anywhere
    // wraps between words too, and inside a word only when it is longer than the line, as
    // TextMeasure measures.
    enum class Wrap { None, Words, Anywhere };

    explicit TextLabel(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setTextColor(const QColor &color);
    void setAlignment(Qt::Alignment alignment);
    void setWrap(Wrap wrap);
    // A wrapping label shows at most `lines` lines (0: no limit); a longer text ends the last in
    // an ellipsis, and lines break as TextMeasure cuts them.
    void setMaximumLines(int lines);
    void setBackgroundColor(const QColor &color);

    // The size the text takes at the label's width (after layout).
    QSizeF textSize();
    // The text as drawn at the label's size: cut with an ellipsis where it does not fit.
    QString shownText();

    // With taps on, a click (or Return or Space once Tab reached it) emits tapped() and is not
    // passed on to the row.
    void setTapEnabled(bool enabled) { m_tap.setEnabled(enabled); }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void invalidate();
    void prepare();

    QString m_text;
    QColor m_color = Qt::black;
    QColor m_background;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Wrap m_wrap = Wrap::None;
    int m_maximumLines = 0;
    QStaticText m_static;
    QPointF m_origin;
    bool m_prepared = false;
    TapGesture m_tap{this};
};
