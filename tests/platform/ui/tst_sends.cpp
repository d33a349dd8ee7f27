// A form being sent is no draft: every way off it leaves without the draft question and the send
// goes on; the screen lives on out of sight until its answer, which reaches it wherever the member
// went. Success lets it go; a failure is told with a notice whose click shows the form again with
// what was typed. And a window asks one draft question at a time.
#include "support/testsupport.h"

#include "platform/membersession.h"
#include "platform/ui/alert.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/drafts.h"
#include "platform/ui/keptpictures.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/notice.h"
#include "platform/ui/sidepanelcontroller.h"
#include "platform/ui/viewcontroller.h"

#include <QApplication>
#include <QImage>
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

// A form screen holding photos taken (no file: kept as their pixels).
class PhotoFormScreen : public FormScreen
{
public:
    using FormScreen::FormScreen;
    QList<QImage> photos;
    void formKept(bool kept) override
    {
        KeptPictures::follow(this, kept, photos, [this](const QList<QImage> &shown) { photos = shown; });
    }
};

// A form: a field and a Back button that Escape presses, asking first when the form holds a draft.
struct Form
{
    QPointer<ViewController> screen;
    QPointer<QLineEdit> field;
    QPointer<Button> back;

    explicit Form(NavigationController *navigation, const QString &subject = {}, FormScreen *made = nullptr)
    {
        screen = made ? made : new FormScreen(subject);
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

    // Every drop of a kept form is told, by count and by bytes: the notice of the form that
    // leaves the set full says the next failure drops the oldest, the notice of the one that drops
    // says how many went; one past the byte ceiling alone keeps its text, says its pictures could not
    // be kept, and pushes no other form out.
    void everyDropIsTold_data()
    {
        QTest::addColumn<QList<qint64>>("photoBytes");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<QList<bool>>("stays");
        const auto photoOf = [](int width, int height) { return qint64(width) * height * 4; };
        const qint64 oneAndHalf = photoOf(512, 768);
        QList<qint64> none(Drafts::KeptFormsCeiling + 1, 0);
        QStringList byCount(Drafts::KeptFormsCeiling - 1);
        byCount << Drafts::KeptFullNote << Drafts::DroppedNote;
        QList<bool> countStays(Drafts::KeptFormsCeiling + 1, true);
        countStays[0] = false;
        QTest::addRow("by count") << none << byCount << countStays;
        QTest::addRow("by bytes") << QList<qint64>{oneAndHalf, oneAndHalf, oneAndHalf}
                                  << QStringList{QString(), Drafts::KeptBytesFullNote, Drafts::DroppedNote}
                                  << QList<bool>{false, true, true};
        const qint64 one = photoOf(512, 512);
        QTest::addRow("two by bytes at once")
            << QList<qint64>{one, one, one, photoOf(640, 1024)}
            << QStringList{QString(), QString(), Drafts::KeptBytesFullNote, Drafts::droppedNote(2)}
            << QList<bool>{false, false, true, true};
        // A 1080p photo taken: 8.3 MB of pixels.
        QTest::addRow("one past the ceiling alone")
            << QList<qint64>{0, photoOf(1920, 1080)} << QStringList{QString(), Drafts::PicturesNotKeptNote}
            << QList<bool>{true, true};
    }
    void everyDropIsTold()
    {
        QFETCH(QList<qint64>, photoBytes);
        QFETCH(QStringList, notes);
        QFETCH(QList<bool>, stays);
        const QString why = QStringLiteral("Please try again.");
        Window window;
        NavigationController &navigation = window.navigation;
        QList<QPointer<ViewController>> failed;
        QList<QPointer<Notice>> notices;
        for (qsizetype i = 0; i < photoBytes.size(); ++i) {
            auto *screen = new PhotoFormScreen(QStringLiteral("item %1").arg(i));
            if (photoBytes.at(i) > 0)
                screen->photos = {QImage(1024, int(photoBytes.at(i) / 4 / 1024), QImage::Format_RGB32)};
            Form form(&navigation, {}, screen);
            form.type();
            Drafts::sendStarted(form.screen);
            navigation.popViewController(false);
            QVERIFY(!Drafts::sendEnded(form.screen, false, why));
            failed.append(form.screen);
            notices.append(Notice::current(&navigation));
            QVERIFY(notices.last() && notices.last()->isKept());
            // Told with the failure that drops, or beforehand: never after the form went.
            const QString note = notes.at(i);
            QCOMPARE(notices.last()->text(),
                     Drafts::notSentText(why) + (note.isEmpty() ? QString() : QLatin1Char(' ') + note));
            QVERIFY(Drafts::keptFormsBytes() <= Drafts::KeptFormsBytesCeiling);
        }
        for (qsizetype i = 0; i < stays.size(); ++i) {
            QTRY_COMPARE(bool(failed.at(i)), stays.at(i));
            QTRY_COMPARE(bool(notices.at(i)), stays.at(i));
        }
        // The last one comes back with its text, and its pictures when they could be kept.
        auto *last = static_cast<PhotoFormScreen *>(failed.last().data());
        QTest::mouseClick(notices.last(), Qt::LeftButton);
        navigation.finishTransition();
        QCOMPARE(navigation.topViewController(), last);
        QCOMPARE(last->findChild<QLineEdit *>()->text(), Typed);
        const bool picturesKept = notes.last() != Drafts::PicturesNotKeptNote;
        QTRY_COMPARE(last->photos.size(), picturesKept && photoBytes.last() > 0 ? 1 : 0);
    }

    // A kept form belongs to the member's session, not to the stack it was left from: the centre
    // replaced (a menu choice, a push's new shell) lets go of neither the form nor its notice,
    // which stays over what the window shows and brings the form back on top of the new centre.
    // The session's end lets go of both.
    void aKeptFormOutlivesItsStack()
    {
        SidePanelController panels;
        panels.resize(ViewController::DefaultSize);
        auto *centre = new NavigationController(new ViewController);
        panels.setCenterPanel(centre);
        activate(&panels);
        Form form(centre, QStringLiteral("item 7"));
        form.type();
        Drafts::sendStarted(form.screen);
        centre->popViewController(false);
        QVERIFY(!Drafts::sendEnded(form.screen, false));
        QPointer<Notice> notice = Notice::current(&panels);
        QVERIFY(notice && notice->isKept());

        auto *next = new NavigationController(new ViewController);
        panels.setCenterPanel(next);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(form.screen, "the form went with the centre");
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(Drafts::keptForms(), QList<ViewController *>{form.screen.data()});
        QCOMPARE(Drafts::unsentForms(), 1);

        QTest::mouseClick(notice, Qt::LeftButton);
        next->finishTransition();
        QCOMPARE(next->topViewController(), form.screen.data());
        QCOMPARE(form.field->text(), Typed);

        // Left again while being sent, then the session ends: the form and its notice go.
        Drafts::sendStarted(form.screen);
        next->popViewController(false);
        QVERIFY(!Drafts::sendEnded(form.screen, false));
        notice = Notice::current(&panels);
        QVERIFY(notice && notice->isKept());
        MemberSession::end();
        QTRY_VERIFY(!form.screen);
        QTRY_VERIFY(!notice);
    }

    // Ending the session or the window with unsent forms kept asks the draft question, naming how
    // many go: Keep keeps them, Discard throws them away before it goes on.
    void endingAsksForTheUnsentForms()
    {
        RecordingAlertPresenter alerts;
        Window window;
        NavigationController &navigation = window.navigation;
        for (int i = 0; i < 2; ++i) {
            Form form(&navigation, QStringLiteral("item %1").arg(i));
            form.type();
            Drafts::sendStarted(form.screen);
            navigation.popViewController(false);
            QVERIFY(!Drafts::sendEnded(form.screen, false));
        }
        const QList<QPointer<ViewController>> kept{Drafts::keptForms().at(0), Drafts::keptForms().at(1)};
        int ended = 0;
        QVERIFY(!Drafts::confirmEnding(&navigation, [&ended] { ++ended; }));
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().title, Drafts::DiscardTitle);
        QCOMPARE(alerts.last().message, Drafts::endingMessage(false, 2));
        QVERIFY(alerts.last().message.contains(QStringLiteral("2 unsent forms")));
        alerts.tapButton(Drafts::KeepButton);
        QCOMPARE(ended, 0);
        QCOMPARE(Drafts::unsentForms(), 2);

        // With a draft open as well, one question names both.
        Form open(&navigation);
        open.type();
        QVERIFY(!Drafts::confirmEnding(&navigation, [&ended] { ++ended; }));
        QCOMPARE(alerts.count(), 2);
        QCOMPARE(alerts.last().message, Drafts::endingMessage(true, 2));
        alerts.tapButton(Drafts::DiscardButton);
        QCOMPARE(ended, 1);
        QCOMPARE(Drafts::unsentForms(), 0);
        QTRY_VERIFY(!kept.at(0) && !kept.at(1));
        QTRY_VERIFY(Notice::allOver(&navigation).isEmpty());
    }

    // A send refused while the member was on its screen, shown there to send again, is unsent too:
    // ending asks about it.
    void aSendRefusedWhileShownIsAskedAboutOnEnding()
    {
        RecordingAlertPresenter alerts;
        Window window;
        Form form(&window.navigation, QStringLiteral("thread 15"));
        Drafts::sendStarted(form.screen, Typed);
        QVERIFY(Drafts::sendEnded(form.screen, false));
        Drafts::failedWhileShown(form.screen, Typed, QStringLiteral("Please try again."));
        QCOMPARE(Drafts::unsentForms(&window.navigation), 1);
        int ended = 0;
        QVERIFY(!Drafts::confirmEnding(&window.navigation, [&ended] { ++ended; }));
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().message, Drafts::endingMessage(false, 1));
        alerts.tapButton(Drafts::KeepButton);
        QCOMPARE(ended, 0);
        QVERIFY(form.screen);
        // Thrown away: the way off goes on, and asked again it asks nothing.
        QVERIFY(!Drafts::confirmEnding(&window.navigation, [&ended] { ++ended; }));
        alerts.tapButton(Drafts::DiscardButton);
        QCOMPARE(ended, 1);
        QVERIFY(Drafts::confirmEnding(&window.navigation, [&ended] { ++ended; }));
        QCOMPARE(ended, 2);
        QCOMPARE(alerts.count(), 2);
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
