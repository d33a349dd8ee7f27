/*
 * Draws and drives a push button whose title, title colour, image and background image can differ
 * per state, each state falling back to the normal value. Pictures given by name are rendered on
 * first use by named() and cached in the mutable image maps. Painting picks the state from the
 * enabled, down and selected flags, fits the title into the room the image and insets leave
 * through the cached fitTitle(), then lays image and title side by side. Keyboard activation holds
 * the button down on press and clicks it on the matching release, with the focus ring painted over
 * everything.
 */
#include "platform/ui/button.h"

#include "platform/ui/animations.h"
#include "platform/ui/clickguard.h"
#include "platform/ui/pictures.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

Button::Button(QWidget *parent)
    : QAbstractButton(parent)
{
    // Tab reaches the button; a mouse click gives it no focus.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Every other state falls back to this white until it gets a colour of its own.
    m_titleColors.insert(Normal, Qt::white);
}

// Without a normal entry QHash::value() gives T's default: an empty string, a null image or an
// invalid colour.
template<typename T> T Button::forState(const QHash<int, T> &values, State state) const
{
    // A state without its own value falls back to the normal one, as on the phone.
    auto it = values.constFind(state);
    if (it != values.constEnd())
        return *it;
    return values.value(Normal);
}

QString Button::literalText(const QString &title)
{
    // Example: "Fish & Chips" becomes "Fish && Chips".
    return QString(title).replace(QLatin1Char('&'), QLatin1String("&&"));
}

void Button::setTitle(const QString &title, State state)
{
    m_titles.insert(state, title);
    // Only the normal title goes to QAbstractButton's text; other states' titles live in m_titles
    // and are drawn by paintEvent().
    if (state == Normal)
        setText(literalText(title));
    updateGeometry();
    update();
}

void Button::setActive(bool active)
{
    // Being disabled also makes currentState() report Disabled.
    Animations::setAlpha(this, active ? 1.0 : 0.5);
    setAttribute(Qt::WA_TransparentForMouseEvents, !active);
    setEnabled(active);
}

QString Button::title(State state) const
{
    return forState(m_titles, state);
}

void Button::setTitleColor(const QColor &color, State state)
{
    m_titleColors.insert(state, color);
    update();
}

// Tries the state, then Normal, stopping at the first that has an image. A pending name is
// rendered once, stored as an image and its name dropped, so later calls find the image. Example:
// Highlighted set by name and Normal by image; the first highlighted paint renders that picture,
// while a state with neither gets Normal's image.
QImage Button::named(QHash<int, QImage> &images, QHash<int, QString> &names, State state) const
{
    // The state's own picture, else the normal one, as forState() falls back.
    for (const int wanted : {int(state), int(Normal)}) {
        if (const auto name = names.constFind(wanted); name != names.constEnd()) {
            images.insert(wanted, Pictures::image(*name));
            names.erase(name);
        }
        if (images.contains(wanted))
            break;
    }
    return forState(images, state);
}

void Button::setImage(const QImage &image, State state)
{
    // Each image setter clears the other kind's entry for the state, so named() never holds both.
    m_imageNames.remove(state);
    m_images.insert(state, image);
    updateGeometry();
    update();
}

void Button::setImage(const QString &pictureName, State state)
{
    m_images.remove(state);
    m_imageNames.insert(state, pictureName);
    updateGeometry();
    update();
}

QImage Button::image(State state) const
{
    return named(m_images, m_imageNames, state);
}

void Button::setBackgroundImage(const QImage &image, State state)
{
    m_backgroundNames.remove(state);
    m_backgrounds.insert(state, image);
    update();
}

void Button::setBackgroundImage(const QString &pictureName, State state)
{
    m_backgrounds.remove(state);
    m_backgroundNames.insert(state, pictureName);
    update();
}

QImage Button::backgroundImage(State state) const
{
    return named(m_backgrounds, m_backgroundNames, state);
}

void Button::setTitleEdgeInsets(const QMargins &insets)
{
    m_titleInsets = insets;
    update();
}

void Button::setImageEdgeInsets(const QMargins &insets)
{
    m_imageInsets = insets;
    update();
}

void Button::setContentEdgeInsets(const QMargins &insets)
{
    m_contentInsets = insets;
    update();
}

void Button::setContentAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void Button::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void Button::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

void Button::setShowsTouchWhenHighlighted(bool shows)
{
    m_showsTouch = shows;
}

void Button::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    m_adjustsFont = adjusts;
    update();
}

void Button::setTitleWraps(bool wraps)
{
    m_wrapsTitle = wraps;
    update();
}

void Button::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

// The order sets precedence: disabled over pressed, pressed over selected.
Button::State Button::currentState() const
{
    if (!isEnabled())
        return Disabled;
    if (isDown())
        return Highlighted;
    if (m_selected)
        return Selected;
    return Normal;
}

QSize Button::sizeHint() const
{
    // Normal image and title side by side plus 8 pixels each way; insets are not counted.
    const QImage img = image(Normal);
    const QSizeF imageSize = img.isNull() ? QSizeF() : img.deviceIndependentSize();
    const int textWidth = fontMetrics().horizontalAdvance(title(Normal));
    return QSize(int(imageSize.width()) + textWidth + 8, qMax(int(imageSize.height()), fontMetrics().height()) + 8);
}

// Example: width 120 with content insets 10 and 10, an image 24 wide and title insets 4 and 4
// leaves 100 - 24 - 8 = 68. Never negative.
qreal Button::roomForTitle(const QSizeF &imageSize) const
{
    const QRectF content = QRectF(rect()).marginsRemoved(m_contentInsets.toMarginsF());
    return qMax<qreal>(0, content.width() - imageSize.width() - m_titleInsets.left() - m_titleInsets.right());
}

QFont Button::shownTitleFont()
{
    const QImage img = image(Normal);
    return fitTitle(title(Normal), roomForTitle(img.isNull() ? QSizeF() : img.deviceIndependentSize())).font;
}

QString Button::shownTitle()
{
    const QImage img = image(Normal);
    return fitTitle(title(Normal), roomForTitle(img.isNull() ? QSizeF() : img.deviceIndependentSize())).shown;
}

// Returns the cached fit when the text, base font, room and both flags are unchanged, else
// measures again. Wrapping is tried before shrinking, and shrinking before eliding. The reference
// points into m_fit and changes at the next call with other inputs.
const Button::TitleFit &Button::fitTitle(const QString &text, qreal room)
{
    const QFont base = font();
    if (m_fit.room == room && m_fit.adjusts == m_adjustsFont && m_fit.wraps == m_wrapsTitle && m_fit.text == text &&
        m_fit.baseFont == base)
        return m_fit;
    m_fit.text = text;
    m_fit.baseFont = base;
    m_fit.room = room;
    m_fit.adjusts = m_adjustsFont;
    m_fit.wraps = m_wrapsTitle;
    m_fit.wrapped = false;
    m_fit.font = base;
    if (text.isEmpty()) {
        m_fit.width = m_fit.height = 0;
        m_fit.shown.clear();
        return m_fit;
    }
    QFontMetricsF metrics(m_fit.font);
    qreal width = metrics.horizontalAdvance(text);
    // A room of 0 skips wrapping and shrinking, so the title is elided to nothing.
    if (m_wrapsTitle && width > room && room > 0) {
        const QRectF box = metrics.boundingRect(QRectF(0, 0, room, 1e6), Qt::AlignHCenter | Qt::TextWordWrap, text);
        m_fit.width = room;
        m_fit.height = box.height();
        m_fit.shown = text;
        m_fit.wrapped = true;
        return m_fit;
    }
    // The font shrinks by room/width, not below 6. Example: a title 200 wide in a room of 100 at
    // 14 pixels gets a 7-pixel font.
    if (m_adjustsFont && width > room && room > 0) {
        // Screens size their fonts in pixels: a pixel font has no point size to scale.
        if (m_fit.font.pixelSize() > 0)
            m_fit.font.setPixelSize(qMax(6, int(m_fit.font.pixelSize() * room / width)));
        else
            m_fit.font.setPointSizeF(qMax<qreal>(6, m_fit.font.pointSizeF() * room / width));
        metrics = QFontMetricsF(m_fit.font);
        width = metrics.horizontalAdvance(text);
    }
    // Width is capped at the room; elidedText() allows half a pixel past it before cutting the
    // text.
    m_fit.width = qMin(width, room);
    m_fit.height = metrics.height();
    m_fit.shown = metrics.elidedText(text, Qt::ElideRight, m_fit.width + 0.5);
    return m_fit;
}

void Button::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const State state = currentState();
    const QRect bounds = rect();

    QPainterPath clip;
    // The rounded clip also bounds the background image and the touch glow.
    if (m_cornerRadius > 0) {
        clip.addRoundedRect(QRectF(bounds), m_cornerRadius, m_cornerRadius);
        p.setClipPath(clip);
    }
    if (m_backgroundColor.isValid())
        p.fillRect(bounds, m_backgroundColor);
    const QImage background = backgroundImage(state);
    if (!background.isNull())
        p.drawImage(QRectF(bounds), background);

    const QImage img = image(state);
    const QString text = title(state);
    QSizeF imageSize = img.isNull() ? QSizeF() : img.deviceIndependentSize();
    const QRectF content = QRectF(bounds).marginsRemoved(m_contentInsets.toMarginsF());
    const TitleFit &fit = fitTitle(text, roomForTitle(imageSize));
    const qreal textWidth = fit.width;
    const qreal textHeight = fit.height;
    const qreal total = imageSize.width() + textWidth;

    // Places the image-and-title block in the content rectangle. Example: content left 10 and
    // width 100 with a block 60 wide, centred, gives x = 30.
    qreal x = content.left();
    if (m_alignment & Qt::AlignHCenter)
        x = content.left() + (content.width() - total) / 2;
    else if (m_alignment & Qt::AlignRight)
        x = content.right() - total;

    // Insets shrink the element's box on one side and so move it by half of the inset when centred.
    const auto shift = [this](const QMargins &m) {
        // Example: left 8, right 0 moves the element by 4 when centred, else by 8.
        return (m_alignment & Qt::AlignHCenter) ? (m.left() - m.right()) / 2.0 : qreal(m.left() - m.right());
    };
    if (!img.isNull()) {
        QRectF r(x + shift(m_imageInsets),
                 content.top() + (content.height() - imageSize.height()) / 2 +
                     (m_imageInsets.top() - m_imageInsets.bottom()) / 2.0,
                 imageSize.width(), imageSize.height());
        // Dims the image to 60% while pressed, unless the pressed state has its own image or the
        // glow shows instead.
        if (state == Highlighted && !m_images.contains(Highlighted) && !m_imageNames.contains(Highlighted) &&
            !m_showsTouch)
            p.setOpacity(0.6);
        p.drawImage(r, img);
        p.setOpacity(1.0);
    }
    if (!text.isEmpty()) {
        QRectF r(x + imageSize.width() + shift(m_titleInsets),
                 content.top() + (content.height() - textHeight) / 2 +
                     (m_titleInsets.top() - m_titleInsets.bottom()) / 2.0,
                 textWidth, textHeight);
        p.setFont(fit.font);
        QColor color = forState(m_titleColors, state);
        // Dimming is derived only when the state has no colour of its own: 60% while pressed, 50%
        // while disabled.
        if (state == Highlighted && !m_titleColors.contains(Highlighted))
            color.setAlphaF(color.alphaF() * 0.6);
        if (state == Disabled && !m_titleColors.contains(Disabled))
            color.setAlphaF(color.alphaF() * 0.5);
        p.setPen(color);
        p.drawText(r,
                   fit.wrapped ? Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap
                               : Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fit.shown);
    }
    if (m_showsTouch && state == Highlighted) {
        // White glow fading out from the centre, with a radius of half the shorter side.
        QRadialGradient glow(QRectF(bounds).center(), qMin(bounds.width(), bounds.height()) / 2.0);
        glow.setColorAt(0, QColor(255, 255, 255, 150));
        glow.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillRect(bounds, glow);
    }
}

bool Button::event(QEvent *event)
{
    // The base handler runs paintEvent() first; the ring is then painted over it with a second
    // painter.
    const bool handled = QAbstractButton::event(event);
    // After whatever a subclass draws over the button, so nothing covers the ring.
    if (event->type() == QEvent::Paint && hasFocus()) {
        QPainter painter(this);
        FocusRing::paint(painter, QRectF(rect()), m_cornerRadius);
    }
    return handled;
}

void Button::keyPressEvent(QKeyEvent *event)
{
    // Up and Down belong to the list the button sits in (they move its current row); a button
    // would take them as a step to the next button.
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Ignored, so the key goes on to the parent.
        event->ignore();
        return;
    }
    if (!FocusRing::isActivationKey(event)) {
        QAbstractButton::keyPressEvent(event);
        return;
    }
    // Held down by the key and pressed when it is let go, as a click is; a screen sliding away
    // takes no key.
    event->accept();
    // Accepted in every case; a repeat, a button already down or a held widget presses nothing.
    if (event->isAutoRepeat() || isDown() || ClickGuard::isHeld(this))
        return;
    // Only the release of this key clicks.
    m_downKey = event->key();
    setDown(true);
}

void Button::keyReleaseEvent(QKeyEvent *event)
{
    // Non-activation keys go to the base class, unless one is the key holding the button down.
    if (!FocusRing::isActivationKey(event) && event->key() != m_downKey) {
        QAbstractButton::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // Skips repeats, releases of another key, and a button no longer down.
    if (event->isAutoRepeat() || event->key() != m_downKey || !isDown())
        return;
    m_downKey = 0;
    setDown(false);
    // The click happens only when m_keyActivation accepts the release.
    if (m_keyActivation.accept(event))
        click();
}
