#pragma once

#include "platform/ui/button.h"
#include "platform/ui/imageview.h"

// A button that carries an integer of its owner's choosing (a row index, a sticker number).
class CustomButton : public Button
{
    Q_OBJECT
public:
    using Button::Button;
    void setCustomTag(qint32 tag) { m_customTag = tag; }
    qint32 customTag() const { return m_customTag; }

private:
    qint32 m_customTag = 0;
};

// An image view that carries an integer of its owner's choosing (the index of a photo).
class CustomImageView : public ImageView
{
    Q_OBJECT
public:
    using ImageView::ImageView;
    void setCustomTag(qint32 tag) { m_customTag = tag; }
    qint32 customTag() const { return m_customTag; }

private:
    qint32 m_customTag = 0;
};
