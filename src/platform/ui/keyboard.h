#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QWidget;

// The on-screen keyboard as the screens know it. A desktop has a physical keyboard, so by default
// the stand-in takes no room and nothing is posted. Given a height (the phone's 216 points, as
// tests and screenshots set it to exercise the keyboard-driven layouts), it "rises" when the focus
// enters an editable text field and "falls" when it leaves; each change posts the will- and then
// the did- notification through the notification centre, with the frames, duration and curve in
// the user info.
class Keyboard : public QObject
{
    Q_OBJECT
public:
    // The phone keyboard's height, for setHeight().
    static constexpr int Height = 216;
    static constexpr int AnimationDuration = 250; // ms

    static inline const QString WillShowNotification = QStringLiteral("KeyboardWillShowNotification");
    static inline const QString DidShowNotification = QStringLiteral("KeyboardDidShowNotification");
    static inline const QString WillHideNotification = QStringLiteral("KeyboardWillHideNotification");
    static inline const QString DidHideNotification = QStringLiteral("KeyboardDidHideNotification");
    // User-info keys: frames as QRect in window coordinates, duration in seconds, curve as an int.
    static inline const QString FrameBeginKey = QStringLiteral("frameBegin");
    static inline const QString FrameEndKey = QStringLiteral("frameEnd");
    static inline const QString DurationKey = QStringLiteral("duration");
    static inline const QString CurveKey = QStringLiteral("curve");

    static Keyboard &shared();

    bool isVisible() const { return m_visible; }
    // The room the stand-in takes (0 by default: none). Changing it lowers a raised keyboard first.
    int height() const { return m_height; }
    void setHeight(int height);
    // Whether the keyboard follows the focus (on by default).
    void setFollowsFocus(bool follows);
    // Takes the focus out of the text field, so the keyboard goes.
    static void dismiss(QWidget *within = nullptr);
    static bool isTextInput(const QWidget *widget);

    // Test hooks: raise or lower the keyboard over `window` (the active window when null).
    void show(QWidget *window = nullptr);
    void hide();

private:
    // The size of the phone's screen in the window the keyboard shows in.
    QSize phoneSize() const;
    Keyboard();
    void onFocusChanged(QWidget *old, QWidget *now);
    void post(const QString &name, const QRect &begin, const QRect &end);

    bool m_visible = false;
    bool m_followsFocus = true;
    int m_height = 0;
    QPointer<QWidget> m_window;
};

// The keyboard manager switch of the phone (a toolbar over the keyboard, moving fields into view).
// Launch turns it off and form screens turn it on; the desktop keeps only the switch.
class KeyboardManager
{
public:
    static KeyboardManager &sharedManager();
    void setEnable(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    void setEnableAutoToolbar(bool enabled) { m_autoToolbar = enabled; }
    bool isAutoToolbarEnabled() const { return m_autoToolbar; }
    void setShouldToolbarUsesTextFieldTintColor(bool uses) { m_tintFromField = uses; }
    bool shouldToolbarUsesTextFieldTintColor() const { return m_tintFromField; }

private:
    bool m_enabled = true;
    bool m_autoToolbar = true;
    bool m_tintFromField = false;
};
