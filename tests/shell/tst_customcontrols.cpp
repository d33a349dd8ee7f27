/*
 * Qt Test cases that drive the shell's custom controls directly and check the geometry, signals,
 * pixels and focus behaviour they produce. Most cases are about the sliding on/off switch: its
 * layout, taps, pans, mouse drags, keys and colour blending. The others cover the placeholder text
 * view, text field and label insets, the scroll view container's hit testing, the busy overlay,
 * tags, the prompt text view and the choice list. initTestCase sets animation durations to zero
 * before any case runs, and each case builds its own widgets on the stack. The helpers give a
 * paint counter, a pixel bounding box for placeholder ink and an 80x30 switch with fixed colours.
 */
#include "support/testsupport.h"

#include "platform/ui/activityindicator.h"
#include "platform/ui/alert.h"
#include "platform/ui/animations.h"
#include "platform/ui/drafts.h"
#include "platform/ui/focusring.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/choicelist.h"
#include "shell/custombutton.h"
#include "shell/customtextfield.h"
#include "shell/customtextview.h"
#include "shell/customuiswitch.h"
#include "shell/prompttextview.h"
#include "shell/qvactivityindicatorviewcontroller.h"
#include "shell/scrollviewcontainer.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// Counts the redraws of its text area.
class CountingTextView : public CustomTextView
{
public:
    // Counts every paintEvent, including those caused by showing the view, so tests read it only
    // as a difference between two moments.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        CustomTextView::paintEvent(event);
    }
};

// The bounding box of the light grey pixels (placeholder ink; the black text cursor is left out).
QRect inkBox(const QImage &image)
{
    // A default QRect is null, so the first union yields just that pixel and later unions grow the
    // box.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int v = image.pixelColor(x, y).value();
            // The band excludes the white background (value 255) and the black cursor (value 0),
            // while the 0.702 placeholder grey, about 179, falls inside it.
            if (v > 100 && v < 250)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// At the default 80x30 the travel is width minus height, 50, the figure the pan and geometry cases
// compute from.
CustomUISwitch *makeSwitch(QWidget *parent, QSize size = {80, 30})
{
    auto *control = new CustomUISwitch(parent);
    control->setOnBackgroundColor(QColor(0, 128, 0));
    control->setOffBackgroundColor(QColor(200, 200, 200));
    control->setOnColor(Qt::white);
    control->setOffColor(Qt::white);
    control->resize(size);
    return control;
}

}

class TestCustomControls : public QObject
{
    Q_OBJECT

private slots:
    // With durations at zero, tests can read final offsets and positions right after a call
    // instead of waiting for an animation.
    void initTestCase() { Animations::setDurationScale(0); }

    void switchGeometry();
    void switchTapAndSetOn();
    void switchPanDecidesOnRelease_data();
    void switchPanDecidesOnRelease();
    void switchWithoutTravelSnaps();
    void switchMouseDrivesIt();
    void switchAnswersToKeys_data();
    void switchAnswersToKeys();
    void blend_data();
    void blend();
    void highlightClearsBackgroundUntilNextUpdate();
    void placeholderDrawsAtItsInset();
    void placeholderRedrawsOnlyOnChange();
    void textFieldAndLabelInsets();
    void containerHandsTouchesToItsScrollView();
    void busyOverlayLayout();
    void tagsStartAtZero();
    void promptComesAndGoesWithTheMembersEdits();
    void choiceListChecksTheChosenRow();
    void escapeClosesAnOpenChoiceListFirst();
};

void TestCustomControls::switchGeometry()
{
    QWidget parent;
    CustomUISwitch *s = makeSwitch(&parent);
    parent.show();
    // 130 is the 80 width plus the 50 travel: on label, thumb and off label sit side by side in a
    // container that slides under the control.
    QCOMPARE(s->contentWidth(), 130.0);
    QCOMPARE(s->internalContainer()->size(), QSize(130, 30));
    // The thumb is the 30 height minus 4 on each side, a 22 square whose left is 80 - 4 - 22 = 54,
    // so the on label spans 0..54 and the off label spans 76..130.
    QCOMPARE(s->thumbView()->geometry(), QRect(54, 4, 22, 22));
    QCOMPARE(s->onLabel()->geometry(), QRect(0, 0, 54, 30));
    QCOMPARE(s->offLabel()->geometry(), QRect(76, 0, 54, 30));
    QCOMPARE(s->contentOffset(), 0.0);
    QCOMPARE(s->internalContainer()->x(), 0);
    s->setOn(false);
    // Turning off slides the container by the whole travel: offset 50, x -50, thumb left 54 - 50 =
    // 4.
    QCOMPARE(s->contentOffset(), 50.0);
    QCOMPARE(s->internalContainer()->x(), -50);
    // The knob is always fully inside the control, at its right end when on, left when off.
    QCOMPARE(s->thumbView()->geometry().translated(s->internalContainer()->pos()).left(), 4);
    // A new layout snaps to the state.
    s->setPercentOn(0.5);
    // Resizing to the unchanged 80x30 may deliver no resize event, so the step to 81 forces a
    // layout, which drops the half percent and snaps to the off state, 0.0.
    s->resize(80, 30);
    s->resize(81, 30);
    QCOMPARE(s->percentOn(), 0.0);
}

void TestCustomControls::switchTapAndSetOn()
{
    QWidget parent;
    CustomUISwitch *s = makeSwitch(&parent);
    QSignalSpy changed(s, &CustomUISwitch::valueChanged);
    // tapped is the user path: it toggles the switch and emits valueChanged once.
    s->tapped();
    QVERIFY(!s->isOn());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(s->contentOffset(), 50.0);
    // Turning the switch back on from code emits nothing, so the count stays at the one from the
    // tap.
    s->setOn(true);
    s->setOn(true, true);
    QVERIFY(s->isOn());
    QCOMPARE(changed.size(), 1);
    // Sending an event only happens on a change.
    s->setOn(true, true, true);
    QCOMPARE(changed.size(), 1);
}

void TestCustomControls::switchPanDecidesOnRelease_data()
{
    // moves are successive finger deltas, not positions; the loop below sends the first as Began,
    // the last as Ended and any others as Changed.
    QTest::addColumn<QList<qreal>>("moves");
    QTest::addColumn<bool>("endsOn");
    QTest::addColumn<int>("events");
    // Travel is 50: moving the finger left by 25 is exactly half way.
    QTest::addRow("exactly half stays on") << QList<qreal>{-10, -15, 0} << true << 0;
    // -20 - 6 = -26 puts the offset at 26, past the 25 half, so release turns it off and emits
    // once; -25 in the row above stays on.
    QTest::addRow("one past half turns off") << QList<qreal>{-20, -6, 0} << false << 1;
    QTest::addRow("back to the start") << QList<qreal>{-30, 30, 0} << true << 0;
    // A move far past the end still ends off, with the offset snapped to the full 50.
    QTest::addRow("far beyond the end") << QList<qreal>{-500, 0} << false << 1;
    // Here the Ended event carries -10, so the offset reaches 30 only if the release's own delta
    // is applied before deciding.
    QTest::addRow("release carries the last move") << QList<qreal>{-20, -10} << false << 1;
}

void TestCustomControls::switchPanDecidesOnRelease()
{
    QFETCH(QList<qreal>, moves);
    QFETCH(bool, endsOn);
    QFETCH(int, events);
    QWidget parent;
    CustomUISwitch *s = makeSwitch(&parent);
    QSignalSpy changed(s, &CustomUISwitch::valueChanged);
    for (int i = 0; i < moves.size(); ++i) {
        const auto state = i == 0   ? CustomUISwitch::PanState::Began
            : i == moves.size() - 1 ? CustomUISwitch::PanState::Ended
                                    : CustomUISwitch::PanState::Changed;
        s->panned(state, moves.at(i));
        // While the finger is down, percentOn must track the offset linearly: offset 10 gives 1 -
        // 10/50 = 0.8.
        if (state == CustomUISwitch::PanState::Began || state == CustomUISwitch::PanState::Changed)
            QCOMPARE(s->percentOn(), 1.0 - s->contentOffset() / 50.0);
    }
    QCOMPARE(s->isOn(), endsOn);
    QCOMPARE(changed.size(), events);
    // After release the offset snaps to 0 for on or the full travel for off.
    QCOMPARE(s->contentOffset(), endsOn ? 0.0 : 50.0);
}

void TestCustomControls::switchWithoutTravelSnaps()
{
    // A square switch has no travel: no division by zero, the pan decides by its direction.
    QWidget parent;
    CustomUISwitch *s = makeSwitch(&parent, QSize(30, 30));
    QCOMPARE(s->travel(), 0.0);
    QSignalSpy changed(s, &CustomUISwitch::valueChanged);
    // With zero travel the offset cannot move, so only the direction of the moves is left to
    // decide.
    s->panned(CustomUISwitch::PanState::Began, -5);
    s->panned(CustomUISwitch::PanState::Changed, -5);
    QVERIFY(s->isOn());
    QCOMPARE(s->contentOffset(), 0.0);
    // The leftward moves total -10, so releasing with 0 turns it off once while the offset stays
    // 0.
    s->panned(CustomUISwitch::PanState::Ended, 0);
    QVERIFY(!s->isOn());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(s->contentOffset(), 0.0);
    // +3 then -3 sum to zero: no direction, so it stays off and emits nothing.
    s->panned(CustomUISwitch::PanState::Began, 3);
    s->panned(CustomUISwitch::PanState::Ended, -3);
    QVERIFY(!s->isOn());
    QCOMPARE(changed.size(), 1);
    s->tapped();
    QVERIFY(s->isOn());
}

void TestCustomControls::switchMouseDrivesIt()
{
    QWidget parent;
    parent.resize(200, 100);
    CustomUISwitch *s = makeSwitch(&parent);
    parent.show();
    QSignalSpy changed(s, &CustomUISwitch::valueChanged);
    // A press and release at one point counts as a tap, the first change, to off.
    QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(40, 15));
    QVERIFY(!s->isOn());
    // Drag right by 40: from off (offset 50) to offset 10, past half towards on.
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(20, 15));
    // The offset follows the mouse: 20 to 60 is 40 right, so the offset goes 50 - 40 = 10, past
    // half towards on, and release makes the second change.
    QTest::mouseMove(s, QPoint(30, 15));
    QTest::mouseMove(s, QPoint(60, 15));
    QCOMPARE(s->contentOffset(), 10.0);
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(60, 15));
    QVERIFY(s->isOn());
    QCOMPARE(changed.size(), 2);
}

// Tab reaches the switch, which shows the ring while it has the keyboard, and Space or Return
// toggles it once however long the key is held.
void TestCustomControls::switchAnswersToKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addRow("Space") << int(Qt::Key_Space);
    QTest::addRow("Return") << int(Qt::Key_Return);
}

void TestCustomControls::switchAnswersToKeys()
{
    QFETCH(int, key);
    QWidget parent;
    parent.resize(200, 100);
    auto *field = new QLineEdit(&parent);
    field->setGeometry(0, 0, 100, 30);
    CustomUISwitch *s = makeSwitch(&parent);
    s->move(0, 40);
    parent.show();
    // The window must be active for Tab to move focus and for the focus ring to be drawn.
    QApplication::setActiveWindow(&parent);
    QVERIFY(QTest::qWaitForWindowActive(&parent));
    field->setFocus();
    // Tab moves the keyboard from the line edit to the switch, the next widget in the focus chain.
    QTest::keyClick(field, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), s);
    const QImage shot = s->grab().toImage();
    // Counts pixels whose RGB matches the focus ring colour, masking off alpha on both sides.
    int ring = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x)
            ring += (shot.pixel(x, y) & 0xffffff) == (FocusRing::color().rgb() & 0xffffff) ? 1 : 0;
    }
    // At least width + height = 110 ring pixels must be found.
    QVERIFY2(ring >= s->width() + s->height(), "the switch with the keyboard shows no ring");

    QSignalSpy changed(s, &CustomUISwitch::valueChanged);
    const bool was = s->isOn();
    // Events are built by hand so the repeat flag can be set on the held-key presses and releases.
    const auto send = [s, key](QEvent::Type type, bool repeat) {
        QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QString(), repeat);
        QApplication::sendEvent(s, &event);
    };
    // Held: the desktop repeats the key while it is down.
    send(QEvent::KeyPress, false);
    // Three release/press pairs flagged as repeats model a held key; the test expects only one
    // change across the whole sequence.
    for (int i = 0; i < 3; ++i) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    send(QEvent::KeyRelease, false);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(s->isOn(), !was);
}

void TestCustomControls::blend_data()
{
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<double>("share");
    QTest::addColumn<QColor>("expected");
    // share weights the foreground: red over white at 0.25 gives green 0 * 0.25 + 1 * 0.75 = 0.75,
    // while red stays 1.
    QTest::addRow("red over white") << QColor(Qt::red) << QColor(Qt::white) << 0.25
                                    << QColor::fromRgbF(1.0f, 0.75f, 0.75f, 1.0f);
    QTest::addRow("grey level") << QColor::fromRgbF(0.5f, 0.5f, 0.5f) << QColor(Qt::black) << 1.0
                                << QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f);
    // Input alpha is ignored: blue and red each at 0.5 alpha blend at half to (0.5, 0, 0.5), fully
    // opaque.
    QTest::addRow("half transparent stays opaque") << QColor::fromRgbF(0, 0, 1, 0.5f) << QColor::fromRgbF(1, 0, 0, 0.5f)
                                                   << 0.5 << QColor::fromRgbF(0.5f, 0, 0.5f, 1.0f);
    // An invalid QColor blends as black: 0 * 0.5 + 1 * 0.5 = 0.5 per channel.
    QTest::addRow("unset colour counts as black")
        << QColor() << QColor(Qt::white) << 0.5 << QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f);
}

void TestCustomControls::blend()
{
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);
    QFETCH(double, share);
    QFETCH(QColor, expected);
    const QColor c = CustomUISwitch::blendedColor(foreground, background, share);
    // The result must be opaque, and each channel within 0.01 to allow for 8-bit rounding.
    QCOMPARE(c.alphaF(), 1.0f);
    QVERIFY(qAbs(c.redF() - expected.redF()) < 0.01);
    QVERIFY(qAbs(c.greenF() - expected.greenF()) < 0.01);
    QVERIFY(qAbs(c.blueF() - expected.blueF()) < 0.01);
}

void TestCustomControls::highlightClearsBackgroundUntilNextUpdate()
{
    QWidget parent;
    CustomUISwitch *s = makeSwitch(&parent);
    const QColor on = s->currentBackgroundColor();
    // With no highlighted colour set, highlighting leaves the current background invalid.
    s->setHighlighted(true);
    QVERIFY(!s->currentBackgroundColor().isValid());
    s->setHighlightedColor(Qt::blue);
    s->setHighlighted(true);
    QCOMPARE(s->currentBackgroundColor(), QColor(Qt::blue));
    // Unhighlighting does not restore the old colour; only the next state update through setOn
    // brings back the on colour.
    s->setHighlighted(false);
    QCOMPARE(s->currentBackgroundColor(), QColor(Qt::blue));
    s->setOn(true);
    QCOMPARE(s->currentBackgroundColor(), on);
}

void TestCustomControls::placeholderDrawsAtItsInset()
{
    CustomTextView view;
    view.resize(200, 80);
    view.setStyleSheet(QStringLiteral("background: white;"));
    view.setContentInset(QMargins(4, 6, 0, 0));
    view.setPlaceholder(QStringLiteral("Message"));
    view.show();
    // The draw rect is the content inset (4, 6) plus a fixed (5, 10), giving (9, 16).
    QCOMPARE(view.placeholderDrawRect().topLeft(), QPointF(4 + 5, 6 + 10));
    QCOMPARE(view.placeholderTextColor(), QColor::fromRgbF(0.702f, 0.702f, 0.702f));

    const auto grab = [&view] {
        QApplication::processEvents();
        return view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    QRect ink = inkBox(grab());
    QVERIFY(!ink.isEmpty());
    // The range allows for the glyph's side bearing and the space above the letters' ink.
    QVERIFY2(ink.left() >= 9 && ink.left() <= 12 && ink.top() >= 16 && ink.top() <= 22,
             qPrintable(QStringLiteral("%1,%2").arg(ink.left()).arg(ink.top())));
    // Typing hides it; deleting the text shows it again.
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_A);
    // Only the typed letter's edges are left, not the word.
    QVERIFY(inkBox(grab()).width() < ink.width() / 3);
    QTest::keyClick(&view, Qt::Key_Backspace);
    // Backspace empties the text, and the placeholder ink returns to exactly the same box.
    QCOMPARE(inkBox(grab()), ink);
}

void TestCustomControls::placeholderRedrawsOnlyOnChange()
{
    CountingTextView view;
    view.resize(200, 80);
    view.show();
    // Waiting for exposure lets the first paints happen before anything is counted.
    QVERIFY(QTest::qWaitForWindowExposed(&view, testsupport::EventTimeoutMs));
    view.setPlaceholder(QStringLiteral("Message"));
    QTRY_VERIFY(view.paints > 0);
    // The 50 ms pause lets queued paints land before the baseline is taken.
    QTest::qWait(50);
    const int before = view.paints;
    view.setPlaceholder(QStringLiteral("Message"));
    view.setPlaceholderTextColor(Qt::red);
    QTest::qWait(50);
    // The test expects neither setting the same text nor a new colour to repaint; only a different
    // text does.
    QCOMPARE(view.paints, before);
    view.setPlaceholder(QStringLiteral("Write"));
    QTRY_VERIFY(view.paints > before);
}

void TestCustomControls::textFieldAndLabelInsets()
{
    // The text field insets 10 horizontally and 5 vertically: 200x40 becomes 180x30 at (10, 5),
    // and the editing rect applies the same insets to (5, 5, 100, 30).
    QCOMPARE(CustomTextField::textRectForBounds(QRect(0, 0, 200, 40)), QRect(10, 5, 180, 30));
    QCOMPARE(CustomTextField::editingRectForBounds(QRect(5, 5, 100, 30)), QRect(15, 10, 80, 20));
    CustomTextField field;
    const QFont before = field.font();
    QVERIFY(field.hasFrame());
    // awakeFromNib restyles the field: no frame and a 13 px font.
    field.awakeFromNib();
    QVERIFY(!field.hasFrame());
    QCOMPARE(field.font().pixelSize(), 13);
    // The label insets 5 on every side, and plain text format shows the markup literally.
    QCOMPARE(CustomLabel::textRectForRect(QRect(0, 0, 100, 30)), QRect(5, 5, 90, 20));
    CustomLabel label(QStringLiteral("<b>not bold</b>"));
    label.resize(100, 30);
    QCOMPARE(label.contentsRect(), QRect(5, 5, 90, 20));
    QCOMPARE(label.textFormat(), Qt::PlainText);
    Q_UNUSED(before);
}

void TestCustomControls::containerHandsTouchesToItsScrollView()
{
    ScrollViewContainer container;
    container.resize(320, 100);
    auto *scroll = new QScrollArea(&container);
    scroll->setGeometry(40, 0, 240, 100);
    auto *button = new QPushButton(&container);
    button->setGeometry(0, 0, 30, 30);
    container.setScrollView(scroll);
    // (10, 10) lands on the button; (10, 80) is container margin below the button and (300, 50) is
    // right margin, both handed to the scroll area.
    QCOMPARE(container.hitTest(QPoint(10, 10)), button);
    QCOMPARE(container.hitTest(QPoint(10, 80)), static_cast<QWidget *>(scroll));
    QCOMPARE(container.hitTest(QPoint(300, 50)), static_cast<QWidget *>(scroll));
    // Inside the scroll area a child such as its viewport may answer, so the test only requires a
    // widget.
    QVERIFY(container.hitTest(QPoint(100, 50)) != nullptr);
    // Points outside the container on either side hit nothing.
    QCOMPARE(container.hitTest(QPoint(400, 50)), nullptr);
    QCOMPARE(container.hitTest(QPoint(-1, 50)), nullptr);

    // A wheel turned over the container's own margin scrolls the strip.
    auto *content = new QWidget;
    content->resize(240, 1000);
    scroll->setWidget(content);
    container.show();
    // A -120 angle delta is one wheel notch towards the bottom, sent at the right margin outside
    // the scroll area.
    QWheelEvent wheel(QPointF(300, 50), container.mapToGlobal(QPointF(300, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&container, &wheel);
    QVERIFY(scroll->verticalScrollBar()->value() > 0);
}

void TestCustomControls::busyOverlayLayout()
{
    QWidget covered;
    covered.resize(320, 568);
    covered.show();
    auto *host = new ViewController(&covered);
    host->show();
    auto *overlay = new QVActivityIndicatorViewController;
    overlay->resize(320, 568);
    host->addChildViewController(overlay);
    // Built hidden, with the default text.
    QVERIFY(overlay->isHidden());
    QCOMPARE(overlay->loadingLabel()->text(), QStringLiteral("Log in ..."));
    // The 100x100 box is centred: (320 - 100) / 2 = 110 and (568 - 100) / 2 = 234.
    QCOMPARE(overlay->loadingView()->geometry(), QRect(110, 234, 100, 100));
    QCOMPARE(overlay->maskView()->geometry(), QRect(0, 0, 320, 568));
    QCOMPARE(Animations::alpha(overlay->maskView()), 0.8);
    // The 37 px indicator is centred in the box, (100 - 37) / 2 = 31.5 giving 31, with its top at
    // 10; the label starts at 10 + 37 + 10 = 57.
    QCOMPARE(overlay->activityIndicator()->geometry(), QRect(31, 10, 37, 37));
    QCOMPARE(overlay->loadingLabel()->geometry(), QRect(0, 57, 100, 30));
    overlay->loadingLabel()->setText(QStringLiteral("Log out ..."));
    // Starting shows the overlay over the host's full area at full opacity.
    overlay->startAnimating();
    QVERIFY(overlay->isVisible());
    QVERIFY(overlay->activityIndicator()->isAnimating());
    QCOMPARE(overlay->geometry(), QRect(0, 0, 320, 568));
    QCOMPARE(Animations::alpha(overlay), 1.0);
    overlay->stopAnimating();
    QVERIFY(!overlay->isVisible());
    // Stopping hides the overlay, yet the indicator still reports that it is animating.
    QVERIFY(overlay->activityIndicator()->isAnimating());
    overlay->updateLoadingLabelWithString(QStringLiteral("Adding... "));
    QCOMPARE(overlay->loadingLabel()->text(), QStringLiteral("Adding... "));
    QCOMPARE(overlay->loadingView()->geometry(), QRect(110, 234, 100, 100));
    // A longer text widens the box around it instead of being cut at both ends.
    overlay->updateLoadingLabelWithString(QStringLiteral("Preparing photos... 3/4"));
    QLabel *label = overlay->loadingLabel();
    // The label must be at least as wide as its text measured in its own font.
    QVERIFY(QFontMetricsF(label->font()).horizontalAdvance(label->text()) <= label->width());
    const QRect box = overlay->loadingView()->geometry();
    QCOMPARE(box.height(), 100);
    QVERIFY(box.width() > 100);
    QCOMPARE(box.center().x(), overlay->rect().center().x());
    QVERIFY(overlay->rect().contains(box));
    // The indicator is re-centred in the widened box, to within a pixel for odd widths.
    QVERIFY(qAbs(overlay->activityIndicator()->geometry().center().x() - box.width() / 2) <= 1);
}

void TestCustomControls::tagsStartAtZero()
{
    CustomButton button;
    CustomImageView image;
    QCOMPARE(button.customTag(), 0);
    QCOMPARE(image.customTag(), 0);
    // Tags keep negative values as given.
    button.setCustomTag(-7);
    QCOMPARE(button.customTag(), -7);
}

void TestCustomControls::promptComesAndGoesWithTheMembersEdits()
{
    QWidget window;
    window.resize(320, 200);
    auto *other = new QLineEdit(&window);
    auto *view = new PromptTextView(&window);
    view->setGeometry(0, 40, 320, 100);
    view->setPrompt(QStringLiteral("What's on your mind?"));
    QSignalSpy began(view, &PromptTextView::editingBegan);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window, testsupport::EventTimeoutMs));

    // The prompt is drawn, never part of the text, and reads as a hint.
    QVERIFY(view->showsPrompt());
    QVERIFY(view->text().isEmpty());
    QCOMPARE(view->placeholderText(), QStringLiteral("What's on your mind?"));
    QVERIFY(view->palette().color(QPalette::PlaceholderText) != view->palette().color(QPalette::Text));

    // The window coming back to the front is not an edit.
    view->setFocus(Qt::ActiveWindowFocusReason);
    // Focus that comes with the window becoming active must not count as the start of an edit.
    QCOMPARE(began.size(), 0);

    // Focused and still empty, it keeps the prompt: the member sees it while about to type.
    other->setFocus(Qt::OtherFocusReason);
    // Focus is moved away first, so the mouse focus is a real new focus-in, and only that one
    // counts.
    view->setFocus(Qt::MouseFocusReason);
    QCOMPARE(began.size(), 1);
    QVERIFY(view->showsPrompt());
    QTest::keyClicks(view, QStringLiteral("Hello"));
    QCOMPARE(view->text(), QStringLiteral("Hello"));
    QVERIFY(!view->showsPrompt());

    // Text kept when editing ends; the prompt back as soon as the text is gone.
    other->setFocus(Qt::TabFocusReason);
    // Losing focus keeps the typed text.
    QCOMPARE(view->text(), QStringLiteral("Hello"));
    view->setFocus(Qt::MouseFocusReason);
    // Clearing brings the prompt back even while the view still has focus.
    view->clear();
    QVERIFY(view->showsPrompt());
    QVERIFY(view->text().isEmpty());

    // A text set by the screen counts as text.
    view->setText(QStringLiteral("Admin add a few photos"));
    QCOMPARE(view->text(), QStringLiteral("Admin add a few photos"));
}

void TestCustomControls::choiceListChecksTheChosenRow()
{
    ChoiceList list;
    list.resize(320, 200);
    list.setChoices({QStringLiteral("Everyone"), QStringLiteral("Friends"), QStringLiteral("Only Me")});
    list.show();
    QSignalSpy chosen(&list, &ChoiceList::chosen);
    QCOMPARE(list.numberOfRows(0), 3);
    QCOMPARE(list.heightForRow(&list, IndexPath{0, 0}), qreal(ChoiceList::RowHeight));

    // Collects rows whose cell has a visible check mark label; cells not built yet are null and
    // give no rows, so QTRY retries.
    const auto checkedRows = [&list] {
        QList<int> rows;
        for (int row = 0; row < list.numberOfRows(0); ++row) {
            TableViewCell *cell = list.cellForRow(IndexPath{0, row});
            const QList<QLabel *> labels = cell ? cell->findChildren<QLabel *>() : QList<QLabel *>();
            for (QLabel *label : labels) {
                if (label->text() == QStringLiteral("\u2713") && !label->isHidden())
                    rows << row;
            }
        }
        return rows;
    };
    // With no selection set, row 0 carries the check mark.
    QTRY_COMPARE(checkedRows(), QList<int>{0});

    // didSelectRow is the user path: it emits chosen with the row and moves the selection.
    list.didSelectRow(&list, IndexPath{0, 2});
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().first().toInt(), 2);
    QCOMPARE(list.selectedRow(), 2);
    QTRY_COMPARE(checkedRows(), QList<int>{2});

    // Moving the checkmark from the program is not a choice, and a row outside the list is none.
    list.setSelectedRow(1);
    // With three rows (0..2), choose(3) and choose(-1) are out of range and emit nothing.
    list.choose(3);
    list.choose(-1);
    QCOMPARE(chosen.size(), 1);
    // setSelectedRow moved the check mark to row 1 without a chosen signal.
    QTRY_COMPARE(checkedRows(), QList<int>{1});
}

QUORVIA_TEST_MAIN(TestCustomControls)
// Escape on a screen with a choice list open closes the list first, keeping the choice it shows;
// only the next Escape asks about the text typed before the screen goes.
void TestCustomControls::escapeClosesAnOpenChoiceListFirst()
{
    // The test reads each alert the screen raises through this presenter's count, last and
    // tapButton.
    RecordingAlertPresenter alerts;
    auto *root = new ViewController;
    NavigationController navigation(root);
    navigation.resize(ViewController::DefaultSize);
    navigation.show();
    QApplication::setActiveWindow(&navigation);
    auto *screen = new ViewController;
    auto *field = new QLineEdit(screen);
    field->setGeometry(10, 10, 200, 30);
    auto *list = new ChoiceList(screen);
    list->setGeometry(10, 50, 200, 120);
    list->setChoices({QStringLiteral("Everyone"), QStringLiteral("Friends"), QStringLiteral("Only Me")});
    list->setSelectedRow(1);
    // The screen hides the list once a row is chosen, as the composers do.
    connect(list, &ChoiceList::chosen, list, &QWidget::hide);
    QSignalSpy chosen(list, &ChoiceList::chosen);
    navigation.pushViewController(screen, false);
    // Finishing the transition at once makes the pushed screen the top one before any keys are
    // sent.
    navigation.finishTransition();
    field->setFocus();
    // This typed text is what the second Escape asks about before the screen may go.
    QTest::keyClicks(field, QStringLiteral("my words"));
    QVERIFY(list->isVisible());

    // The first Escape must leave the list hidden and report row 1 once through chosen, with no
    // alert and the screen still on top.
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(list->isHidden());
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().first().toInt(), 1);
    QCOMPARE(alerts.count(), 0);
    QCOMPARE(navigation.topViewController(), screen);

    // With the list closed, the next Escape raises the discard question about the typed text.
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(alerts.count(), 1);
    QCOMPARE(alerts.last().title, Drafts::DiscardTitle);
    // Tapping discard lets the screen go, so the navigation returns to the root.
    alerts.tapButton(Drafts::DiscardButton);
    QTRY_COMPARE(navigation.topViewController(), root);
}

#include "tst_customcontrols.moc"
