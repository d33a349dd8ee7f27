// A form being sent is no draft: every way off it leaves without the draft question and the send
// goes on; the screen lives on out of sight until its answer, which reaches it wherever the member
// went. Success lets it go; a failure is told with a notice whose click shows the form again with
// what was typed. And a window asks one draft question at a time.
#include "support/testsupport.h"

#include "platform/ui/alert.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/drafts.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/notice.h"
#include "platform/ui/sidepanelcontroller.h"
#include "platform/ui/viewcontroller.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

const QString Typed = QStringLiteral("Lamp for sale");

// A form screen about `subject` (a null subject: one not offered back on opening).
class FormScreen : public ViewController
{
    Q_OBJECT
public:
    explicit FormScreen(const QString &subject)
        : m_subject(subject)
    {
    }
    QString formSubject() const override { return m_subject; }

private:
    QString m_subject;
};

// A form: a field and a Back button that Escape presses, asking first when the form holds a draft.
struct Form
{
    QPointer<ViewController> screen;
    QPointer<QLineEdit> field;
    QPointer<Button> back;

    explicit Form(NavigationController *navigation, const QString &subject = {})
    {
        screen = new FormScreen(subject);
        back = new Button(screen);
        back->setTitle(QStringLiteral("Back"));
        back->setGeometry(0, 20, 90, 44);
        field = new QLineEdit(screen);
        field->setGeometry(10, 100, 200, 30);
        QObject::connect(back, &Button::clicked, navigation, [navigation] { navigation->popViewController(true); });
        KeyActions::backKeysPress(back);
        navigation->pushViewController(screen, false);
        navigation->finishTransition();
    }

    void type()
    {
        field->setFocus();
        QTest::keyClicks(field, Typed);
    }
};

void activate(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window, testsupport::EventTimeoutMs));
}

// A bar-less stack as the active window.
struct Window
{
    NavigationController navigation{new ViewController};

    Window()
    {
        navigation.setNavigationBarHidden(true);
        navigation.resize(ViewController::DefaultSize);
        activate(&navigation);
    }
};

}

class TestSends : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Animations::setDurationScale(0); }

    // Typed, sent, then left by Escape: no question, the screen stays alive out of sight, and
    // its answer decides what becomes of it. A member who stays is told by the form itself.
    void leavingAFormBeingSent_data()
    {
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<bool>("succeeds");
        QTest::addRow("stays, taken") << false << true;
        QTest::addRow("stays, refused") << false << false;
        QTest::addRow("leaves, taken") << true << true;
        QTest::addRow("leaves, refused") << true << false;
    }
    void leavingAFormBeingSent()
    {
        QFETCH(bool, leaves);
        QFETCH(bool, succeeds);
        RecordingAlertPresenter alerts;
        Window window;
        NavigationController &navigation = window.navigation;
        Form form(&navigation);
        form.type();
        QVERIFY(Drafts::heldIn(&navigation));

        Drafts::sendStarted(form.screen);
        QVERIFY(!Drafts::heldIn(&navigation));
        if (leaves) {
            QTest::keyClick(form.field, Qt::Key_Escape);
            navigation.finishTransition();
            QCOMPARE(alerts.count(), 0);
            QCOMPARE(navigation.viewControllers().size(), 1);
            QTest::qWait(50); // wait-ok: the stack let go of it; it must not be deleted meanwhile
            QVERIFY2(form.screen, "the stack deleted a form being sent");
            QVERIFY(!form.screen->isVisible());
            // Out of sight, it is in nobody's way: nothing else asks about it.
            QVERIFY(!Drafts::heldIn(&navigation));
        }

        const bool stillThere = Drafts::sendEnded(form.screen, succeeds);
        QCOMPARE(stillThere, !leaves);
        QVERIFY(!Drafts::isSending(form.screen));
        if (!leaves) {
            // The form tells its outcome itself; its text is a draft again until it goes.
            QVERIFY(!Notice::current(&navigation));
            QCOMPARE(Drafts::heldIn(&navigation), true);
            return;
        }
        if (succeeds) {
            QTRY_VERIFY2(!form.screen, "a form sent and left stayed");
            QVERIFY(!Notice::current(&navigation));
            return;
        }
        Notice *notice = Notice::current(&navigation);
        QVERIFY(notice);
        QCOMPARE(notice->text(), Drafts::NotSentNotice);
        QVERIFY(notice->isVisible());
        QVERIFY(notice->isKept());
        QVERIFY(form.screen);
        QTest::mouseClick(notice, Qt::LeftButton);
        navigation.finishTransition();
        QCOMPARE(navigation.topViewController(), form.screen.data());
        QVERIFY(form.screen->isVisible());
        QCOMPARE(form.field->text(), Typed);
        // Shown again, what it holds is the member's draft once more.
        QTest::keyClick(form.field, Qt::Key_Escape);
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().title, Drafts::DiscardTitle);
    }

    // The stack holding a form being sent goes (a menu entry replaced the centre): the form lives
    // on in the screen that held the stack, and a failure shows it again on the stack in view.
    void aFormOutlivesItsStack()
    {
        SidePanelController panels;
        panels.resize(ViewController::DefaultSize);
        auto *first = new NavigationController(new ViewController);
        first->setNavigationBarHidden(true);
        panels.setCenterPanel(first);
        activate(&panels);
        Form form(first);
        form.type();
        Drafts::sendStarted(form.screen);

        auto *second = new NavigationController(new ViewController);
        second->setNavigationBarHidden(true);
        QPointer<NavigationController> gone(first);
        panels.setCenterPanel(second);
        QTRY_VERIFY(!gone);
        QVERIFY2(form.screen, "a form being sent went with its stack");
        QVERIFY(!form.screen->isVisible());

        QVERIFY(!Drafts::sendEnded(form.screen, false));
        Notice *notice = Notice::current(&panels);
        QVERIFY(notice);
        QTest::mouseClick(notice, Qt::LeftButton);
        second->finishTransition();
        QCOMPARE(second->topViewController(), form.screen.data());
        QCOMPARE(form.field->text(), Typed);
    }

    // The question over a form whose send began (asked about what was typed since) goes when the
    // form closes itself on its answer: nothing is left over the list to discard.
    void aQuestionGoesWithItsForm()
    {
        Window window;
        Form form(&window.navigation);
        form.type();
        Drafts::sendStarted(form.screen);
        QTest::keyClicks(form.field, QStringLiteral(", barely used"));
        QTest::keyClick(form.field, Qt::Key_Escape);
        QTRY_VERIFY(window.navigation.findChild<AlertOverlay *>());
        QVERIFY(Drafts::sendEnded(form.screen, true));
        window.navigation.removeViewController(form.screen, false);
        QTRY_VERIFY(!form.screen);
        QTRY_VERIFY(!window.navigation.findChild<AlertOverlay *>());
    }

    // A sign-out lets go of the forms kept out of sight, sent or failed: their answers reach
    // nobody, and what was typed in them goes with them.
    void aSignOutForgetsTheFormsLeft()
    {
        Window window;
        Form sending(&window.navigation);
        Drafts::sendStarted(sending.screen);
        window.navigation.popViewController(false);
        Form failed(&window.navigation);
        Drafts::sendStarted(failed.screen);
        window.navigation.popViewController(false);
        QVERIFY(!Drafts::sendEnded(failed.screen, false));
        QVERIFY(sending.screen && failed.screen);
        Drafts::forgetLeft();
        QTRY_VERIFY(!sending.screen && !failed.screen);
    }

    // Several sends of one screen (the messages of a conversation): it is being sent until the
    // last answer, and a failure among them is told once they are all in.
    void severalSendsEndWithTheLast()
    {
        Window window;
        NavigationController &navigation = window.navigation;
        Form form(&navigation);
        Drafts::sendStarted(form.screen);
        Drafts::sendStarted(form.screen);
        navigation.popViewController(false);
        QVERIFY(!Drafts::sendEnded(form.screen, false));
        QVERIFY(Drafts::isSending(form.screen));
        QVERIFY(!Notice::current(&navigation));
        QVERIFY(!Drafts::sendEnded(form.screen, true));
        QVERIFY(!Drafts::isSending(form.screen));
        QVERIFY(form.screen);
        QVERIFY(Notice::current(&navigation));
    }

    // Text typed after the send began is the member's again: leaving asks.
    void textTypedDuringTheSendIsADraft()
    {
        RecordingAlertPresenter alerts;
        Window window;
        NavigationController &navigation = window.navigation;
        Form form(&navigation);
        form.type();
        Drafts::sendStarted(form.screen);
        QTest::keyClicks(form.field, QStringLiteral(", barely used"));
        QTest::keyClick(form.field, Qt::Key_Escape);
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(navigation.viewControllers().size(), 2);
    }

    // Two ways off at once (Escape on the screen, then the window's close button, or a second
    // key): one question, and Discard takes the latest way off.
    void twoWaysOffAskOnce_data()
    {
        QTest::addColumn<bool>("closeWindow");
        QTest::addRow("Escape, then the window's close button") << true;
        QTest::addRow("Escape twice") << false;
    }
    void twoWaysOffAskOnce()
    {
        QFETCH(bool, closeWindow);
        RecordingAlertPresenter alerts;
        Window window;
        NavigationController &navigation = window.navigation;
        Form form(&navigation);
        form.type();
        int windowLeaves = 0;
        QTest::keyClick(form.field, Qt::Key_Escape);
        QCOMPARE(alerts.count(), 1);
        if (closeWindow)
            QVERIFY(!Drafts::confirmLeaving(&navigation, [&windowLeaves] { ++windowLeaves; }));
        else
            Drafts::confirmLeaving(form.screen, [&windowLeaves] { ++windowLeaves; });
        QCOMPARE(alerts.count(), 1);
        alerts.tapButton(Drafts::DiscardButton);
        QCOMPARE(windowLeaves, 1);
        // Only the latest way off was taken: the form is still on the stack.
        QCOMPARE(navigation.viewControllers().size(), 2);
    }

    // A failed send is never lost: its notice says why, stays while later notices come and go,
    // and the form is brought back by its notice or by opening the same form again (not another
    // one: another subject, or a screen that names none), with what was typed. Its × throws it away.
    void aFailedFormStaysWithinReach_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("by its notice") << "notice";
        QTest::addRow("by opening the form again") << "opening";
        QTest::addRow("thrown away by its notice") << "dismiss";
    }
    void aFailedFormStaysWithinReach()
    {
        QFETCH(QString, how);
        const QString why = QStringLiteral("You have already added this recently.");
        RecordingAlertPresenter alerts;
        Window window;
        NavigationController &navigation = window.navigation;
        Form form(&navigation, QStringLiteral("item 7"));
        form.type();
        Drafts::sendStarted(form.screen);
        navigation.popViewController(false);
        QVERIFY(!Drafts::sendEnded(form.screen, false, why));
        QPointer<Notice> notice = Notice::current(&navigation);
        QVERIFY(notice && notice->isKept());
        QCOMPARE(notice->text(), Drafts::notSentText(why));
        QVERIFY(notice->text().contains(why));

        // Two more notices come and go; the failure stays.
        QPointer<Notice> posted = Notice::showOver(QStringLiteral("Posted"), &navigation);
        QPointer<Notice> shared = Notice::showOver(QStringLiteral("Shared"), &navigation);
        QTRY_VERIFY_WITH_TIMEOUT(!posted && !shared, testsupport::EventTimeoutMs);
        QVERIFY(notice && notice->isVisible());
        QVERIFY(form.screen);
        QCOMPARE(Drafts::keptForms(), QList<ViewController *>{form.screen.data()});

        if (how == QLatin1String("dismiss")) {
            QTest::mouseClick(notice, Qt::LeftButton, {}, notice->dismissArea().center());
            QTRY_VERIFY(!form.screen);
            QVERIFY(Drafts::keptForms().isEmpty());
            QCOMPARE(alerts.count(), 0);
            return;
        }
        if (how == QLatin1String("notice")) {
            QTest::mouseClick(notice, Qt::LeftButton);
        } else {
            // Another item's form, and a screen naming no subject, open as themselves.
            Form other(&navigation, QStringLiteral("item 8"));
            QCOMPARE(navigation.topViewController(), other.screen.data());
            navigation.popViewController(false);
            QPointer<ViewController> plain = new ViewController;
            navigation.pushViewController(plain, false);
            QCOMPARE(navigation.topViewController(), plain.data());
            navigation.popViewController(false);
            QVERIFY(notice);
            QPointer<ViewController> fresh = new FormScreen(QStringLiteral("item 7"));
            navigation.pushViewController(fresh, false);
            QTRY_VERIFY(!fresh);
        }
        navigation.finishTransition();
        QCOMPARE(navigation.topViewController(), form.screen.data());
        QVERIFY(form.screen->isVisible());
        QCOMPARE(form.field->text(), Typed);
        QTRY_VERIFY(!notice);
        QVERIFY(Drafts::keptForms().isEmpty());
        // The member's draft once more.
        QVERIFY(Drafts::heldIn(&navigation));
    }

    // Kept forms are bounded: the failure that fills the set says the next one drops the oldest,
    // and the next one drops it and says so.
    void keptFormsAreBounded()
    {
        Window window;
        NavigationController &navigation = window.navigation;
        QList<QPointer<ViewController>> failed;
        QList<QPointer<Notice>> notices;
        for (int i = 0; i <= Drafts::KeptFormsCeiling; ++i) {
            Form form(&navigation, QStringLiteral("item %1").arg(i));
            form.type();
            Drafts::sendStarted(form.screen);
            navigation.popViewController(false);
            QVERIFY(!Drafts::sendEnded(form.screen, false, QStringLiteral("Please try again.")));
            failed.append(form.screen);
            notices.append(Notice::current(&navigation));
        }
        for (int i = 0; i < Drafts::KeptFormsCeiling - 1; ++i)
            QCOMPARE(notices.at(i)->text(), Drafts::notSentText(QStringLiteral("Please try again.")));
        QVERIFY(notices.at(Drafts::KeptFormsCeiling - 1)->text().endsWith(Drafts::KeptFullNote));
        QVERIFY(notices.last()->text().endsWith(Drafts::DroppedNote));
        QTRY_VERIFY(!failed.first());
        QTRY_VERIFY(!notices.first());
        QCOMPARE(Drafts::keptForms().size(), Drafts::KeptFormsCeiling);
        for (int i = 1; i <= Drafts::KeptFormsCeiling; ++i)
            QVERIFY(failed.at(i) && notices.at(i) && notices.at(i)->isVisible());
        Drafts::forgetLeft();
        QTRY_VERIFY(std::none_of(failed.cbegin(), failed.cend(), [](const auto &screen) { return screen; }));
        QTRY_VERIFY(Notice::allOver(&navigation).isEmpty());
    }
};

QUORVIA_TEST_MAIN(TestSends)
#include "tst_sends.moc"
