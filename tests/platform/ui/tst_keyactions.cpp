// The desktop's keys for taps: Return presses a field's send button (Shift+Return starts a line
// in a multi-line field), Return answers an alert with its default button, and Escape or Alt+Left
// presses the Back button of the screen on top, once.
#include "support/testsupport.h"

#include "platform/ui/alert.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/clickguard.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "platform/ui/viewcontroller.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <utility>

namespace {

void activate(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window, testsupport::EventTimeoutMs));
}

// A window with a field and its send button.
struct SendBar
{
    QWidget window;
    QWidget *field = nullptr;
    Button *send = nullptr;

    explicit SendBar(bool multiLine)
    {
        window.resize(320, 100);
        field = multiLine ? static_cast<QWidget *>(new QPlainTextEdit(&window))
                          : static_cast<QWidget *>(new QLineEdit(&window));
        field->setGeometry(10, 10, 240, 35);
        send = new Button(&window);
        send->setGeometry(250, 10, 65, 35);
        KeyActions::returnPresses(field, send);
    }

    QString text() const
    {
        if (auto *line = qobject_cast<QLineEdit *>(field))
            return line->text();
        return static_cast<QPlainTextEdit *>(field)->toPlainText();
    }
};

// A screen that may hold a draft or have a small list open; Escape closes the list.
class DraftScreen : public ViewController
{
public:
    bool draft = false;
    bool listOpen = false;

protected:
    bool holdsDraft() const override { return draft; }
    bool closeOpenList() override { return std::exchange(listOpen, false); }
};

// A stack of two screens whose top one has a Back button on its own bar.
struct TwoScreens
{
    std::unique_ptr<NavigationController> navigation;
    DraftScreen *pushed = nullptr;
    Button *back = nullptr;
    QLineEdit *field = nullptr;

    TwoScreens()
    {
        navigation = std::make_unique<NavigationController>(new ViewController);
        navigation->setNavigationBarHidden(true);
        navigation->resize(ViewController::DefaultSize);
        pushed = new DraftScreen;
        back = new Button(pushed);
        back->setTitle(QStringLiteral("Back"));
        back->setGeometry(0, 20, 90, 44);
        field = new QLineEdit(pushed);
        field->setGeometry(10, 100, 200, 30);
        QObject::connect(back, &Button::clicked, navigation.get(), [this] { navigation->popViewController(true); });
        KeyActions::backKeysPress(back);
        navigation->pushViewController(pushed, false);
    }
};

}

class TestKeyActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Animations::setDurationScale(0); }

    void returnPressesTheSendButton_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("buttonOn");
        QTest::addColumn<int>("sent");
        QTest::addColumn<QString>("text");
        QTest::newRow("line: Return") << false << Qt::KeyboardModifiers() << true << 1 << "Hi";
        QTest::newRow("line: keypad Enter") << false << Qt::KeyboardModifiers(Qt::KeypadModifier) << true << 1 << "Hi";
        QTest::newRow("line: button off") << false << Qt::KeyboardModifiers() << false << 0 << "Hi";
        QTest::newRow("lines: Return") << true << Qt::KeyboardModifiers() << true << 1 << "Hi";
        QTest::newRow("lines: Shift+Return starts a line")
            << true << Qt::KeyboardModifiers(Qt::ShiftModifier) << true << 0 << "Hi\n";
        // A send under way: Return neither sends again nor breaks the line.
        QTest::newRow("lines: button off") << true << Qt::KeyboardModifiers() << false << 0 << "Hi";
    }

    void returnPressesTheSendButton()
    {
        QFETCH(bool, multiLine);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, buttonOn);
        QFETCH(int, sent);
        QFETCH(QString, text);
        SendBar bar(multiLine);
        activate(&bar.window);
        bar.send->setActive(buttonOn);
        QSignalSpy clicks(bar.send, &QAbstractButton::clicked);
        bar.field->setFocus();
        QTest::keyClicks(bar.field, QStringLiteral("Hi"));
        const Qt::Key key = modifiers.testFlag(Qt::KeypadModifier) ? Qt::Key_Enter : Qt::Key_Return;
        QTest::keyClick(bar.field, key, modifiers);
        QCOMPARE(clicks.size(), sent);
        QCOMPARE(bar.text(), text);
    }

    void alertReturnAnswersWithTheDefaultButton_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::addColumn<QString>("cancel");
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QStringList>("destructive");
        QTest::addColumn<int>("answer");
        QTest::newRow("one button") << false << "OK" << QStringList() << QStringList() << 0;
        QTest::newRow("cancel and an action") << false << "Cancel" << QStringList{"Delete"} << QStringList() << 1;
        QTest::newRow("actions without cancel") << false << "" << QStringList{"Yes", "No"} << QStringList() << 0;
        // A sheet opens on its first button that destroys nothing: Return picks it at once.
        QTest::newRow("sheet") << true << "Cancel" << QStringList{"Choose from library", "Take photo"} << QStringList()
                               << 0;
        QTest::newRow("sheet, a delete first")
            << true << "Cancel" << QStringList{"Delete", "Report"} << QStringList{"Delete"} << 1;
        QTest::newRow("sheet, only a delete")
            << true << "Cancel" << QStringList{"Delete"} << QStringList{"Delete"} << 1;
    }

    void alertReturnAnswersWithTheDefaultButton()
    {
        QFETCH(bool, sheet);
        QFETCH(QString, cancel);
        QFETCH(QStringList, others);
        QFETCH(QStringList, destructive);
        QFETCH(int, answer);
        QWidget window;
        window.resize(320, 568);
        activate(&window);
        int answered = -1;
        const auto done = [&answered](int i) { answered = i; };
        if (sheet)
            Alert::showActionSheet(QString(), cancel, others, &window, done, destructive);
        else
            Alert::show(QStringLiteral("Title"), QStringLiteral("Message"), &window, cancel, others, done);
        auto *overlay = window.findChild<AlertOverlay *>();
        QVERIFY(overlay);
        QTest::keyClick(overlay, Qt::Key_Return);
        QCOMPARE(answered, answer);
        if (answer >= 0)
            QTRY_VERIFY(window.findChildren<AlertOverlay *>().isEmpty());
    }

    // An alert keeps the keyboard while it asks: a field that takes the focus meanwhile (a form
    // opening in its first field) hands it back at once and gets it once the alert is answered; a
    // second alert takes it from the first and gives it back as it is answered; no key reaches the
    // field meanwhile.
    void anAlertKeepsTheKeyboardUntilAnswered()
    {
        QWidget window;
        window.resize(320, 568);
        auto *field = new QLineEdit(&window);
        field->setGeometry(10, 10, 200, 30);
        activate(&window);
        const auto holder = [] {
            for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
                if (auto *alert = qobject_cast<AlertOverlay *>(w))
                    return alert;
            }
            return static_cast<AlertOverlay *>(nullptr);
        };
        QList<int> answers;
        Alert::show(QStringLiteral("First"), QString(), &window, QStringLiteral("OK"), {},
                    [&answers](int) { answers.append(1); });
        AlertOverlay *first = AlertOverlay::askingIn(&window);
        QVERIFY(first);
        field->setFocus(Qt::OtherFocusReason);
        QCOMPARE(holder(), first);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(holder(), first);
        QCOMPARE(field->text(), QString());

        Alert::show(QStringLiteral("Second"), QString(), &window, QStringLiteral("OK"), {},
                    [&answers](int) { answers.append(2); });
        AlertOverlay *second = AlertOverlay::askingIn(&window);
        QVERIFY(second && second != first);
        QCOMPARE(holder(), second);
        field->setFocus(Qt::OtherFocusReason);
        QCOMPARE(holder(), second);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(answers, QList<int>{2});
        QCOMPARE(holder(), first);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(answers, (QList<int>{2, 1}));
        QCOMPARE(QApplication::focusWidget(), field);
        QTest::keyClicks(field, QStringLiteral("abc"));
        QCOMPARE(field->text(), QStringLiteral("abc"));
    }

    void returnOnAButtonMovedToAnswersWithIt()
    {
        QWidget window;
        window.resize(320, 568);
        activate(&window);
        int answered = -1;
        Alert::show(QString(), QStringLiteral("Delete?"), &window, QStringLiteral("Cancel"), {QStringLiteral("Delete")},
                    [&answered](int i) { answered = i; });
        auto *overlay = window.findChild<AlertOverlay *>();
        const QList<QPushButton *> buttons = overlay->findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 2);
        buttons.at(0)->setFocus();
        QTest::keyClick(buttons.at(0), Qt::Key_Return);
        QCOMPARE(answered, 0);
    }

    // A title with "&" (a site's "Fish & Chips") is text: the member reads it whole, and the letter
    // after it is no Alt shortcut that presses the button.
    void anAmpersandInATitleIsText_data()
    {
        QTest::addColumn<bool>("inAlert");
        QTest::addRow("alert button") << true;
        QTest::addRow("button") << false;
    }

    void anAmpersandInATitleIsText()
    {
        QFETCH(bool, inAlert);
        const QString title = QStringLiteral("Fish &Chips");
        QWidget window;
        window.resize(320, 568);
        QAbstractButton *button = nullptr;
        if (inAlert) {
            activate(&window);
            Alert::show(QString(), QStringLiteral("Lunch?"), &window, QStringLiteral("Cancel"), {title});
            const QList<QPushButton *> buttons = window.findChild<AlertOverlay *>()->findChildren<QPushButton *>();
            QCOMPARE(buttons.size(), 2);
            button = buttons.at(1); // the cancel button comes first
        } else {
            auto *own = new Button(&window);
            own->setTitle(title);
            own->setGeometry(10, 10, 200, 40);
            activate(&window);
            button = own;
        }
        QAccessibleInterface *reading = QAccessible::queryAccessibleInterface(button);
        QVERIFY(reading);
        QCOMPARE(reading->text(QAccessible::Name), title);
        QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);
        QVERIFY(!button->isDown());
    }

    void backKeysPressTheBackButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers();
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::AltModifier);
    }

    void backKeysPressTheBackButton()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        TwoScreens screens;
        activate(screens.navigation.get());
        // Typed in a field or not: a field does not use these keys.
        screens.field->setFocus();
        QTest::keyClick(screens.field, Qt::Key(key), modifiers);
        QCOMPARE(screens.navigation->viewControllers().size(), 1);
        // The screen left has gone; the root has no Back button, so a second key does nothing.
        QTest::keyClick(screens.navigation.get(), Qt::Key(key), modifiers);
        QCOMPARE(screens.navigation->viewControllers().size(), 1);
    }

    // Escape first closes an open list; a screen holding a draft asks before a key or a click on
    // its Back button leaves it, and only Discard goes back.
    void backKeysAskBeforeLeavingADraft_data()
    {
        QTest::addColumn<int>("key"); // 0: a click on the Back button
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("closesList");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers() << true;
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::AltModifier) << false;
        QTest::newRow("Back button") << 0 << Qt::KeyboardModifiers() << false;
        QTest::newRow("Space on the Back button") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << false;
    }

    void backKeysAskBeforeLeavingADraft()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, closesList);
        RecordingAlertPresenter alerts;
        TwoScreens screens;
        activate(screens.navigation.get());
        QSignalSpy clicks(screens.back, &QAbstractButton::clicked);
        screens.pushed->draft = true;
        screens.pushed->listOpen = true;
        screens.field->setFocus();
        const auto leave = [&] {
            if (key == 0)
                QTest::mouseClick(screens.back, Qt::LeftButton);
            else if (key == Qt::Key_Space)
                QTest::keyClick(screens.back, Qt::Key_Space);
            else
                QTest::keyClick(screens.field, Qt::Key(key), modifiers);
        };

        leave();
        if (closesList) {
            // The list closed, nothing asked, nothing left.
            QVERIFY(!screens.pushed->listOpen);
            QCOMPARE(alerts.count(), 0);
            QCOMPARE(clicks.size(), 0);
            leave();
        }
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().title, KeyActions::DiscardTitle);
        QCOMPARE(alerts.last().buttonTitles(), (QStringList{KeyActions::KeepButton, KeyActions::DiscardButton}));
        QCOMPARE(clicks.size(), 0);

        // Keep stays with the draft.
        alerts.tap(0);
        QCOMPARE(clicks.size(), 0);
        QCOMPARE(screens.navigation->viewControllers().size(), 2);
        QVERIFY(!screens.back->isDown());

        leave();
        QCOMPARE(alerts.count(), 2);
        alerts.tap(1);
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(screens.navigation->viewControllers().size(), 1);
    }

    // The question over a draft, as drawn: Return keeps the draft, and the keyboard goes back to
    // the field, where typing goes on and a back key asks again; Discard leaves.
    void theDraftQuestionKeepsTheDraftAndTheKeyboard()
    {
        TwoScreens screens;
        activate(screens.navigation.get());
        QSignalSpy clicks(screens.back, &QAbstractButton::clicked);
        screens.pushed->draft = true;
        screens.field->setText(QStringLiteral("Draft"));
        screens.field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), screens.field);

        QTest::keyClick(screens.field, Qt::Key_Escape);
        QTRY_VERIFY(screens.navigation->findChild<AlertOverlay *>());
        QTest::keyClick(screens.navigation->findChild<AlertOverlay *>(), Qt::Key_Return);
        QTRY_VERIFY(!screens.navigation->findChild<AlertOverlay *>());
        QCOMPARE(clicks.size(), 0);
        QCOMPARE(screens.navigation->viewControllers().size(), 2);
        QTRY_COMPARE(QApplication::focusWidget(), screens.field);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" more"));
        QCOMPARE(screens.field->text(), QStringLiteral("Draft more"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
        QTRY_VERIFY(screens.navigation->findChild<AlertOverlay *>());
        const QList<QPushButton *> buttons =
            screens.navigation->findChild<AlertOverlay *>()->findChildren<QPushButton *>();
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons.at(1)->text(), KeyActions::DiscardButton);
        QTest::mouseClick(buttons.at(1), Qt::LeftButton);
        QTRY_COMPARE(clicks.size(), 1);
        QTRY_COMPARE(screens.navigation->viewControllers().size(), 1);
    }

    // A side panel slid open (the menu, the chat list) closes on a back key before anything goes
    // back; a Back button on the open panel itself goes back as usual.
    void backKeysCloseAnOpenSidePanel_data() { backKeysPressTheBackButton_data(); }
    void backKeysCloseAnOpenSidePanel()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        SidePanelController panels;
        panels.resize(ViewController::DefaultSize);
        auto *center = new ViewController;
        auto *right = new ViewController;
        panels.setCenterPanel(center);
        panels.setLeftPanel(new ViewController);
        panels.setRightPanel(right);
        auto *back = new Button(center);
        back->setGeometry(0, 20, 90, 44);
        KeyActions::backKeysPress(back);
        QSignalSpy clicks(back, &QAbstractButton::clicked);
        activate(&panels);

        panels.showLeftPanel(false);
        QCOMPARE(panels.visiblePanel(), SidePanelController::Visible::Left);
        QTest::keyClick(&panels, Qt::Key(key), modifiers);
        QTRY_COMPARE(panels.visiblePanel(), SidePanelController::Visible::Center);
        QCOMPARE(clicks.size(), 0);
        panels.finishTransition();
        QTest::keyClick(&panels, Qt::Key(key), modifiers);
        QTRY_COMPARE(clicks.size(), 1);

        // The chat list's own Back button is the one a click reaches while it is open.
        auto *panelBack = new Button(right);
        panelBack->setGeometry(right->width() - 100, 20, 90, 44);
        KeyActions::backKeysPress(panelBack);
        QSignalSpy panelClicks(panelBack, &QAbstractButton::clicked);
        panels.showRightPanel(false);
        panels.finishTransition();
        QCOMPARE(panels.visiblePanel(), SidePanelController::Visible::Right);
        QTest::keyClick(&panels, Qt::Key(key), modifiers);
        QTRY_COMPARE(panelClicks.size(), 1);
        QCOMPARE(panels.visiblePanel(), SidePanelController::Visible::Right);
    }

    void backKeysGoBackOnlyWhereAClickWould()
    {
        TwoScreens screens;
        activate(screens.navigation.get());
        QSignalSpy clicks(screens.back, &QAbstractButton::clicked);

        // An alert over the screen takes Escape for itself.
        int answered = -1;
        Alert::show(QString(), QStringLiteral("Sure?"), screens.pushed, QStringLiteral("Cancel"),
                    {QStringLiteral("OK")}, [&answered](int i) { answered = i; });
        auto *overlay = screens.navigation->findChild<AlertOverlay *>();
        QVERIFY(overlay);
        QTest::keyClick(overlay, Qt::Key_Escape);
        QCOMPARE(answered, 0);
        QCOMPARE(clicks.size(), 0);
        QTRY_VERIFY(!screens.navigation->findChild<AlertOverlay *>());

        // A screen laid over it (a viewer) is on top: Escape closes that one, not this one.
        auto *viewer = new ViewController;
        int closes = 0;
        KeyActions::backKeysClose(viewer, [&closes, viewer] {
            ++closes;
            viewer->removeFromParentViewController();
        });
        screens.pushed->addChildViewController(viewer);
        viewer->setGeometry(screens.pushed->rect());
        QCOMPARE(KeyActions::screenOnTop(screens.navigation.get()).screen, viewer);
        QTest::keyClick(screens.navigation.get(), Qt::Key_Escape);
        QCOMPARE(closes, 1);
        QCOMPARE(clicks.size(), 0);
        QCOMPARE(KeyActions::screenOnTop(screens.navigation.get()).screen, screens.pushed);

        // While the screen slides away it takes no clicks, and no second key either.
        ClickGuard::hold(screens.pushed);
        QTest::keyClick(screens.navigation.get(), Qt::Key_Escape);
        QCOMPARE(clicks.size(), 0);
        ClickGuard::release(screens.pushed);

        // Uncovered and at rest, it goes back.
        QTest::keyClick(screens.navigation.get(), Qt::Key_Escape);
        QCOMPARE(clicks.size(), 1);
    }
};

QUORVIA_TEST_MAIN(TestKeyActions)
#include "tst_keyactions.moc"
