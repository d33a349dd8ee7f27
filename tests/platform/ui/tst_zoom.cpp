// The member's zoom: the keys step a remembered setting and say so at once; the next start applies
// it through Qt's scale variable unless the member's environment sets a scale itself.
#include "support/testsupport.h"

#include "platform/settings.h"
#include "platform/ui/notice.h"
#include "platform/ui/zoom.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// One key with its modifiers, as a table cell holds it.
using Keys = QList<int>;

// Packs a key and its modifiers into one int so that a `Keys` cell can hold a whole combination,
// and the test can unpack it with `QKeyCombination::fromCombined`. Modifiers default to Ctrl, so
// `combined(Qt::Key_Plus)` means Ctrl+plus.
int combined(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    return QKeyCombination(modifiers, key).toCombined();
}

// Stores `percent` as the remembered zoom; a negative one removes it.
void remember(int percent)
{
    Settings &settings = Settings::standard();
    // A negative percent removes the key, so a row with `before` of -1 starts with nothing
    // remembered instead of a stored -1.
    if (percent < 0)
        settings.removeObject(Zoom::SettingsKey);
    else
        settings.setInteger(Zoom::SettingsKey, percent);
}

}

// Each test stores the zoom it starts from in the shared standard settings, and `cleanup` removes
// it again after each run.
class TestZoom : public QObject
{
    Q_OBJECT

private slots:
    void keysChangeTheRememberedZoom_data()
    {
        QTest::addColumn<int>("before"); // negative: nothing remembered
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<int>("after"); // negative: still nothing remembered
        QTest::addColumn<bool>("told"); // a notice says what the next start brings

        // The rows show the steps as they are seen: three pluses from 100 go 110, 125, 150, and
        // 125 minus one goes to 110. 67 minus three times stops at 50, and 175 plus three times
        // stops at 200.
        const int plus = combined(Qt::Key_Plus);
        const int minus = combined(Qt::Key_Minus);
        QTest::addRow("nothing remembered, Ctrl+plus") << -1 << Keys{plus} << 110 << true;
        QTest::addRow("Ctrl+Shift+plus, as plus is typed on many keyboards")
            << 100 << Keys{combined(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier)} << 110 << true;
        QTest::addRow("Ctrl+=, the plus key unshifted") << 100 << Keys{combined(Qt::Key_Equal)} << 110 << true;
        QTest::addRow("keypad plus") << 100 << Keys{combined(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier)}
                                     << 110 << true;
        QTest::addRow("three steps up") << 100 << Keys{plus, plus, plus} << 150 << true;
        QTest::addRow("Ctrl+minus") << 100 << Keys{minus} << 90 << true;
        QTest::addRow("keypad minus") << 125 << Keys{combined(Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier)}
                                      << 110 << true;
        QTest::addRow("up and down again") << 100 << Keys{plus, minus} << 100 << true;
        QTest::addRow("held at the smallest") << 67 << Keys{minus, minus, minus} << 50 << true;
        QTest::addRow("held at the largest") << 175 << Keys{plus, plus, plus} << 200 << true;
        QTest::addRow("Ctrl+0 goes back to 100") << 150 << Keys{combined(Qt::Key_0)} << 100 << true;
        QTest::addRow("Ctrl+0 after steps") << 100 << Keys{minus, minus, combined(Qt::Key_0)} << 100 << true;
        // 123 is not a step, so it is read as its nearest step, 125, and one plus gives 150. A
        // value of 400 reads as 200, so one minus gives 175.
        QTest::addRow("a value off the steps moves from the nearest one") << 123 << Keys{plus} << 150 << true;
        QTest::addRow("a value past the largest reads as the largest") << 400 << Keys{minus} << 175 << true;
        QTest::addRow("a value below the smallest reads as the smallest") << 10 << Keys{plus} << 67 << true;
        // In rows whose keys are no zoom, the setting stays as `before` and no notice appears.
        // With `before` at -1, the key must still be absent, not stored as the default.
        QTest::addRow("plus without Ctrl is no zoom")
            << -1 << Keys{combined(Qt::Key_Plus, Qt::NoModifier)} << -1 << false;
        QTest::addRow("Alt+plus is no zoom") << 100 << Keys{combined(Qt::Key_Plus, Qt::AltModifier)} << 100 << false;
        QTest::addRow("Ctrl+1 is no zoom") << 125 << Keys{combined(Qt::Key_1)} << 125 << false;
    }

    // Each key reaches the window from a widget inside it that does not take it.
    void keysChangeTheRememberedZoom()
    {
        QFETCH(int, before);
        QFETCH(Keys, keys);
        QFETCH(int, after);
        QFETCH(bool, told);
        // The zoom is stored before the window exists, and `keysChangeZoom` is attached before the
        // window is shown and made active. The key clicks are only delivered once the window is
        // active, which is why the test waits for it.
        remember(before);
        QWidget window;
        window.resize(320, 568);
        // A plain `QWidget` does not accept key presses, so a key clicked on it passes up to the
        // window that `keysChangeZoom` was given.
        auto *inside = new QWidget(&window);
        inside->setGeometry(0, 20, 320, 548);
        Zoom::keysChangeZoom(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window, testsupport::EventTimeoutMs));
        for (const int key : keys) {
            const QKeyCombination combination = QKeyCombination::fromCombined(key);
            QTest::keyClick(inside, combination.key(), combination.keyboardModifiers());
        }
        Settings &settings = Settings::standard();
        if (after < 0)
            QVERIFY(!settings.contains(Zoom::SettingsKey));
        else
            QCOMPARE(settings.integerForKey(Zoom::SettingsKey), after);
        // `stored()` reads `DefaultPercent` when no key is remembered, so it is checked with the
        // same fallback.
        QCOMPARE(Zoom::stored(), after < 0 ? Zoom::DefaultPercent : after);
        // Told at once, and that the size comes with the next start.
        Notice *notice = Notice::current(&window);
        QCOMPARE(notice != nullptr, told);
        // The text is checked only when a notice exists. The rows where `told` is false have no
        // notice, so their `after` value is never formatted into it.
        if (notice)
            QCOMPARE(notice->text(), QStringLiteral("Zoom %1% from the next start").arg(after));
    }

    // A field that takes the key keeps it: the minus typed into a text field is no zoom.
    void aFieldKeepsItsKeys()
    {
        // The field has the focus and takes the minus as text. The test proves three things: the
        // character landed, the remembered 100 is unchanged, and no notice was raised.
        remember(100);
        QWidget window;
        auto *field = new QLineEdit(&window);
        Zoom::keysChangeZoom(&window);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window, testsupport::EventTimeoutMs));
        QTest::keyClick(field, Qt::Key_Minus);
        QCOMPARE(field->text(), QStringLiteral("-"));
        QCOMPARE(Zoom::stored(), 100);
        QVERIFY(!Notice::current(&window));
    }

    void scaleAtStart_data()
    {
        QTest::addColumn<int>("remembered"); // negative: nothing remembered
        QTest::addColumn<QStringList>("environment"); // NAME=value
        // The factor is the percent over 100 with no trailing zeros, for example 125 gives "1.25"
        // and 200 gives "2". An empty factor means no variable is set. That covers 100 percent,
        // nothing remembered, and any row whose environment already has one of the listed Qt scale
        // variables.
        QTest::addColumn<QByteArray>("factor"); // empty: none set

        QTest::addRow("nothing remembered") << -1 << QStringList{} << QByteArray();
        QTest::addRow("100 percent") << 100 << QStringList{} << QByteArray();
        QTest::addRow("125 percent") << 125 << QStringList{} << QByteArray("1.25");
        QTest::addRow("smallest") << 50 << QStringList{} << QByteArray("0.5");
        QTest::addRow("67 percent") << 67 << QStringList{} << QByteArray("0.67");
        QTest::addRow("largest") << 200 << QStringList{} << QByteArray("2");
        QTest::addRow("off the steps: the nearest") << 130 << QStringList{} << QByteArray("1.25");
        QTest::addRow("past the largest") << 900 << QStringList{} << QByteArray("2");
        QTest::addRow("other variables set")
            << 150 << QStringList{"LANG=C", "QT_QPA_PLATFORM=xcb"} << QByteArray("1.5");
        QTest::addRow("the member's QT_SCALE_FACTOR") << 150 << QStringList{"QT_SCALE_FACTOR=2"} << QByteArray();
        QTest::addRow("the member's QT_SCREEN_SCALE_FACTORS")
            << 150 << QStringList{"QT_SCREEN_SCALE_FACTORS=DP-1=2;HDMI-1=1"} << QByteArray();
        QTest::addRow("the member's QT_ENABLE_HIGHDPI_SCALING")
            << 150 << QStringList{"QT_ENABLE_HIGHDPI_SCALING=0"} << QByteArray();
        QTest::addRow("the member's QT_AUTO_SCREEN_SCALE_FACTOR")
            << 150 << QStringList{"QT_AUTO_SCREEN_SCALE_FACTOR=1"} << QByteArray();
        QTest::addRow("the member's QT_USE_PHYSICAL_DPI") << 75 << QStringList{"QT_USE_PHYSICAL_DPI=1"} << QByteArray();
        // An empty QT_SCALE_FACTOR does not count as the member's own setting, so the remembered
        // 150 still yields "1.5".
        QTest::addRow("an empty QT_SCALE_FACTOR is unset")
            << 150 << QStringList{"QT_SCALE_FACTOR="} << QByteArray("1.5");
    }

    void scaleAtStart()
    {
        QFETCH(int, remembered);
        QFETCH(QStringList, environment);
        QFETCH(QByteArray, factor);
        remember(remembered);
        // A default-built `QProcessEnvironment` is empty, so only the row's variables are seen.
        // `section` splits at the first '=' only, which keeps values like "DP-1=2;HDMI-1=1" whole
        // and gives "QT_SCALE_FACTOR=" an empty value.
        QProcessEnvironment variables;
        for (const QString &variable : environment)
            variables.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        const std::optional<QByteArray> set = Zoom::scaleFactorForStart(variables);
        // Comparing the value alone cannot tell an absent result from an empty one. The
        // `has_value` check below ties an empty `factor` to no value at all.
        QCOMPARE(set.value_or(QByteArray()), factor);
        QCOMPARE(set.has_value(), !factor.isEmpty());
    }

    // Runs after every data row, so one row's remembered zoom never becomes the next row's
    // starting point.
    void cleanup() { remember(-1); }
};

QUORVIA_TEST_MAIN(TestZoom)
#include "tst_zoom.moc"
