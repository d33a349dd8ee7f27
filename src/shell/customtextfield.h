#pragma once

#include <QLabel>
#include <QLineEdit>

// A text field whose text keeps 10 points from the sides and 5 from the top and bottom.
class CustomTextField : public QLineEdit
{
    Q_OBJECT
public:
    static constexpr QMargins TextInsets{10, 5, 10, 5};

    explicit CustomTextField(QWidget *parent = nullptr);

    // Where the text (and the text being edited) is laid out within `bounds`.
    static QRect textRectForBounds(const QRect &bounds);
    static QRect editingRectForBounds(const QRect &bounds) { return textRectForBounds(bounds); }

    // The look of a field placed by a form layout: no border, system font 13, white background.
    // A field made in code keeps the plain look.
    void awakeFromNib();
};

// A label whose text keeps 5 points from every edge.
class CustomLabel : public QLabel
{
    Q_OBJECT
public:
    static constexpr int TextInset = 5;

    explicit CustomLabel(QWidget *parent = nullptr);
    explicit CustomLabel(const QString &text, QWidget *parent = nullptr);

    // The rectangle the text is drawn in for a given one.
    static QRect textRectForRect(const QRect &rect);
};
