#pragma once

#include "platform/ui/focusring.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QMargins>

// A button as the phone draws one: per-state title, title colour, image and background image,
// edge insets that move the title and the image, an optional background colour and corner radius.
// Image and title sit side by side, centred (or aligned) in the content rectangle. Tab reaches a
// shown button (a click gives it no focus) and rings it; Return or Space then presses it once.
class Button : public QAbstractButton
{
    Q_OBJECT
public:
    enum State { Normal, Highlighted, Selected, Disabled };

    explicit Button(QWidget *parent = nullptr);

    // What QAbstractButton::setText() takes to show `title` as written: its "&" doubled, since a
    // single one marks the next letter as an Alt shortcut and is not shown ("Fish & Chips", a
    // site's word, would show without it and be pressed by Alt+Space).
    static QString literalText(const QString &title);

    void setTitle(const QString &title, State state = Normal);
    QString title(State state = Normal) const;
    void setTitleColor(const QColor &color, State state = Normal);
    void setImage(const QImage &image, State state = Normal);
    // A named picture.
    void setImage(const QString &pictureName, State state = Normal);
    QImage image(State state = Normal) const;
    void setBackgroundImage(const QImage &image, State state = Normal);
    void setBackgroundImage(const QString &pictureName, State state = Normal);
    QImage backgroundImage(State state = Normal) const;

    void setTitleEdgeInsets(const QMargins &insets);
    void setImageEdgeInsets(const QMargins &insets);
    void setContentEdgeInsets(const QMargins &insets);
    void setContentAlignment(Qt::Alignment alignment);
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setCornerRadius(qreal radius);
    void setShowsTouchWhenHighlighted(bool shows);
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    // A title longer than its room wraps between words onto more lines, each centred, instead of
    // ending in "…".
    void setTitleWraps(bool wraps);
    // The font the normal title is drawn with (shrunk to fit when the button adjusts it).
    QFont shownTitleFont();
    // The normal title as drawn: whole, or ending in "…" when it is cut.
    QString shownTitle();
    // An inactive button shows at half strength and takes no touches (nor clicks, nor focus).
    void setActive(bool active);
    // Selected is a state of its own, as on the phone (not Qt's checkable).
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // An integer of the owner's choosing.
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }

    State currentState() const;
    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    template<typename T> T forState(const QHash<int, T> &values, State state) const;

    // How a title is drawn in the room it has: its font (shrunk when the button adjusts it), its
    // width and height, and the text after eliding. Kept for the last title, font and room, so a
    // repaint (a press, a scroll) measures nothing.
    struct TitleFit
    {
        QString text;
        QFont baseFont;
        qreal room = -1;
        bool adjusts = false;
        bool wraps = false;
        bool wrapped = false; // drawn on more than one line
        QFont font;
        qreal width = 0;
        qreal height = 0;
        QString shown;
    };
    const TitleFit &fitTitle(const QString &text, qreal room);
    qreal roomForTitle(const QSizeF &imageSize) const;

    QHash<int, QString> m_titles;
    QHash<int, QColor> m_titleColors;
    // A picture given by name is rendered when it is first drawn or measured: a state the member
    // never brings about (pressed, selected) or a button never shown costs nothing.
    QImage named(QHash<int, QImage> &images, QHash<int, QString> &names, State state) const;

    mutable QHash<int, QImage> m_images;
    mutable QHash<int, QImage> m_backgrounds;
    mutable QHash<int, QString> m_imageNames;
    mutable QHash<int, QString> m_backgroundNames;
    QMargins m_titleInsets, m_imageInsets, m_contentInsets;
    Qt::Alignment m_alignment = Qt::AlignCenter;
    QColor m_backgroundColor;
    qreal m_cornerRadius = 0;
    bool m_showsTouch = false;
    bool m_adjustsFont = false;
    bool m_wrapsTitle = false;
    bool m_selected = false;
    int m_tag = 0;
    TitleFit m_fit;
    // The key holding the button down, pressed from the keyboard.
    int m_downKey = 0;
    FocusRing::KeyActivation m_keyActivation;
};
