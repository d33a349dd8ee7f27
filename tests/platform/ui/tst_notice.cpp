// The short notice that a post or a share went through: it shows over the window of the screen
// that asked, one at a time, the others waiting their turn, never takes a click, and goes by
// itself. A kept notice stays until it is opened or dismissed, by the mouse or by keys.
#include "support/testsupport.h"

#include "platform/ui/alert.h"
#include "platform/ui/focusring.h"
#include "platform/ui/notice.h"
#include "platform/ui/phonelayout.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestNotice : public QObject
{
    Q_OBJECT

private slots:
    void showsOverTheWindowAndGoesByItself()
    {
        QWidget window;
        window.resize(320, 568);
        auto *screen = new QWidget(&window);
        screen->setGeometry(0, 20, 320, 548);
        window.show();

        QPointer<Notice> notice = Notice::showOver(QStringLiteral("Shared"), screen);
        QVERIFY(notice);
        QCOMPARE(notice->parentWidget(), &window);
        QCOMPARE(Notice::current(screen), notice.data());
        QCOMPARE(notice->text(), QStringLiteral("Shared"));
        QVERIFY(notice->isVisible());
        QVERIFY(window.rect().contains(notice->geometry()));
        // Near the bottom, centred.
        QVERIFY(notice->geometry().center().y() > window.height() / 2);
        QVERIFY(qAbs(notice->geometry().center().x() - window.width() / 2) <= 1);

        QTRY_VERIFY_WITH_TIMEOUT(!notice, testsupport::EventTimeoutMs);
        QCOMPARE(Notice::current(screen), nullptr);
    }

    // A second notice waits its turn and shows when the first has gone; a long text stays inside
    // the window; a widget without a window gets none.
    void oneAtATimeAndInside()
    {
        QWidget window;
        window.resize(200, 300);
        window.show();
        QPointer<Notice> first = Notice::showOver(QStringLiteral("Posted"), &window);
        QPointer<Notice> second = Notice::showOver(QString(200, QLatin1Char('w')), &window);
        QVERIFY(first && first->isVisible());
        QVERIFY(second && !second->isVisible());
        QCOMPARE(Notice::current(&window), second.data());
        QTRY_VERIFY_WITH_TIMEOUT(!first, testsupport::EventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(second->isVisible(), testsupport::EventTimeoutMs);
        QVERIFY(window.rect().contains(second->geometry()));
        window.resize(400, 600);
        QVERIFY(window.rect().contains(second->geometry()));
        QVERIFY(second->geometry().bottom() > 300);
        QCOMPARE(Notice::showOver(QStringLiteral("Posted"), nullptr), nullptr);
    }

    // At most WaitingCeiling words wait behind the one showing: past it the oldest waiting goes
    // unsaid, and the newest still comes.
    void theWaitingAreBounded()
    {
        QWidget window;
        window.resize(320, 568);
        window.show();
        QPointer<Notice> showing = Notice::showOver(QStringLiteral("Posted"), &window);
        QList<QPointer<Notice>> waiting;
        for (int i = 0; i < Notice::WaitingCeiling + 2; ++i)
            waiting.append(Notice::showOver(QStringLiteral("Shared %1").arg(i), &window));
        QVERIFY(showing && showing->isVisible());
        QCOMPARE(Notice::allOver(&window).size(), 1 + Notice::WaitingCeiling);
        QVERIFY(!waiting.at(0) && !waiting.at(1));
        QVERIFY(waiting.last());
        QCOMPARE(Notice::current(&window), waiting.last().data());
    }

    // A kept notice stays until opened or dismissed: notices asked for after it show above it in
    // their turn and go, it stays; a click on its text opens it, one on its × dismisses it.
    void aKeptNoticeStaysUntilAnswered_data()
    {
        QTest::addColumn<bool>("dismiss");
        QTest::addRow("opened") << false;
        QTest::addRow("dismissed") << true;
    }
    void aKeptNoticeStaysUntilAnswered()
    {
        QFETCH(bool, dismiss);
        QWidget window;
        window.resize(320, 568);
        window.show();
        int opened = 0;
        int dismissed = 0;
        QPointer<Notice> kept = Notice::keepOver(
            QStringLiteral("Not sent: Please try again. Click here to see it again."), &window, [&opened] { ++opened; },
            [&dismissed] { ++dismissed; });
        QVERIFY(kept && kept->isVisible() && kept->isKept());
        QPointer<Notice> posted = Notice::showOver(QStringLiteral("Posted"), &window);
        QPointer<Notice> shared = Notice::showOver(QStringLiteral("Shared"), &window);
        QVERIFY(posted->isVisible());
        QVERIFY(!shared->isVisible());
        // Above the kept one, not over it.
        QVERIFY(posted->geometry().bottom() < kept->geometry().top());
        QTRY_VERIFY_WITH_TIMEOUT(!posted, testsupport::EventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(shared && shared->isVisible(), testsupport::EventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!shared, testsupport::EventTimeoutMs);
        QVERIFY(kept && kept->isVisible());
        QCOMPARE(opened + dismissed, 0);

        const QPoint at = dismiss ? kept->dismissArea().center() : QPoint(kept->width() / 3, kept->height() / 2);
        QTest::mouseClick(kept, Qt::LeftButton, {}, at);
        QCOMPARE(opened, dismiss ? 0 : 1);
        QCOMPARE(dismissed, dismiss ? 1 : 0);
        QTRY_VERIFY(!kept);
    }

    // The text shows whole inside its dark box, a passing word and a kept notice of two lines
    // alike: grabbed on a black window, no white of the text touches the box's ends.
    void theTextFitsItsBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("kept");
        QTest::addRow("a word") << QStringLiteral("Posted") << false;
        QTest::addRow("a line") << QStringLiteral("Not sent. Click here to see it again.") << false;
        QTest::addRow("kept, long") << QStringLiteral("Not sent: You have already added this recently. Click here to "
                                                      "see it again.")
                                    << true;
    }
    void theTextFitsItsBox()
    {
        QFETCH(QString, text);
        QFETCH(bool, kept);
        QWidget window;
        window.setAutoFillBackground(true);
        QPalette black = window.palette();
        black.setColor(QPalette::Window, Qt::black);
        window.setPalette(black);
        window.resize(320, 568);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Notice *notice = kept ? Notice::keepOver(
                                    text, &window, [] {}, [] {})
                              : Notice::showOver(text, &window);
        QVERIFY(notice && notice->isVisible());
        const QRect box = notice->geometry();
        const QImage shot = window.grab().toImage();
        const auto white = [&shot](int x, int y) {
            const QColor colour = shot.pixelColor(x, y);
            return colour.red() > 150 && colour.green() > 150 && colour.blue() > 150;
        };
        int textPixels = 0;
        constexpr int Edge = 6;
        // Left of the ×, on a kept notice.
        const int textRight = kept ? box.left() + notice->dismissArea().left() : box.right() - Edge;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= textRight; ++x) {
                if (!white(x, y))
                    continue;
                ++textPixels;
                QVERIFY2(x >= box.left() + Edge && x < textRight && y >= box.top() + 2 && y <= box.bottom() - 2,
                         qPrintable(QStringLiteral("text at %1,%2 touches the box %3,%4 %5x%6")
                                        .arg(x)
                                        .arg(y)
                                        .arg(box.x())
                                        .arg(box.y())
                                        .arg(box.width())
                                        .arg(box.height())));
            }
        }
        QVERIFY(textPixels > 20);
        QVERIFY(box.width() <= window.width() - 40);
    }

    // In a window larger than the phone's screen, the notice keeps to the phone's screen (long
    // texts too) and follows it when the window changes size.
    void keepsToThePhonesScreen()
    {
        QWidget window;
        window.resize(320, 568);
        new PhoneLayout(&window, QSize(320, 568), QStringLiteral("noticeTestWindow"));
        window.resize(900, 800);
        window.show();
        const QRect phone(290, 0, 320, 800);
        QCOMPARE(PhoneLayout::rectIn(&window), phone);
        Notice *notice = Notice::showOver(QString(200, QLatin1Char('w')), &window);
        QVERIFY2(phone.contains(notice->geometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(notice->x())
                                .arg(notice->y())
                                .arg(notice->width())
                                .arg(notice->height())));
        QVERIFY(notice->geometry().bottom() > phone.center().y());
        QVERIFY(qAbs(notice->geometry().center().x() - phone.center().x()) <= 1);
        window.resize(1000, 700);
        const QRect moved(340, 0, 320, 700);
        QCOMPARE(PhoneLayout::rectIn(&window), moved);
        QVERIFY(moved.contains(notice->geometry()));
        QVERIFY(qAbs(notice->geometry().center().x() - moved.center().x()) <= 1);
    }

    // A kept notice, which stays until answered, never hides what the member types: over the field
    // with the keyboard near the bottom (a share's message) it shows above the field, over a tall
    // text area above the line with the text cursor; the keyboard gone to a field higher up, it is
    // back at the bottom.
    void aNoticeLeavesTheTypedLineInSight_data()
    {
        QTest::addColumn<bool>("tall");
        QTest::addRow("one-line field at the bottom") << false;
        QTest::addRow("text area, cursor on its last line") << true;
    }
    void aNoticeLeavesTheTypedLineInSight()
    {
        QFETCH(bool, tall);
        QWidget window;
        window.resize(320, 568);
        auto *top = new QLineEdit(&window);
        top->setGeometry(10, 80, 300, 36);
        QWidget *field = nullptr;
        if (tall) {
            auto *area = new QPlainTextEdit(&window);
            area->setGeometry(10, 130, 300, 360);
            area->setPlainText(QStringLiteral("line\n").repeated(30) + QStringLiteral("the last line"));
            area->moveCursor(QTextCursor::End);
            field = area;
        } else {
            auto *line = new QLineEdit(QStringLiteral("Lovely colours"), &window);
            line->setGeometry(10, 480, 300, 36);
            field = line;
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QCOMPARE(QApplication::focusWidget(), field);
        const auto typedLine = [field, &window] {
            const QRect cursor = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            return QRect(field->mapTo(&window, QPoint(0, cursor.top())), QSize(field->width(), cursor.height()));
        };

        QPointer<Notice> kept = Notice::keepOver(
            QStringLiteral("Not sent: Please try again. Click here to see it again."), &window, {}, {});
        QPointer<Notice> posted = Notice::showOver(QStringLiteral("Posted"), &window);
        QVERIFY(kept && posted);
        for (const Notice *notice : {kept.data(), posted.data()}) {
            QVERIFY2(!notice->geometry().intersects(typedLine()), qPrintable(notice->text()));
            QVERIFY(window.rect().contains(notice->geometry()));
        }
        if (!tall)
            QVERIFY(!kept->geometry().intersects(field->geometry()));

        // The keyboard up in the other field: the notice is near the bottom again.
        top->setFocus();
        QVERIFY(kept->geometry().bottom() > window.height() - 100);
        // And back, typing on: still clear of the line.
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral(" at dusk"));
        QVERIFY(!kept->geometry().intersects(typedLine()));
    }

    // A member on keys reaches a kept notice as the last stop of the window's Tab chain, after the
    // screen's controls, those of a screen made after the notice too; while it has the keyboard it
    // draws the focus ring; Return, Enter or Space opens it (a notice with nothing to open, a "Not
    // taken" one, goes), Delete or Backspace throws it away, and the keyboard goes back to the stop
    // before it.
    void aKeptNoticeByKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("offersOpening");
        QTest::addColumn<bool>("opens");
        QTest::addRow("Return opens") << int(Qt::Key_Return) << true << true;
        QTest::addRow("Enter opens") << int(Qt::Key_Enter) << true << true;
        QTest::addRow("Space opens") << int(Qt::Key_Space) << true << true;
        QTest::addRow("Delete throws away") << int(Qt::Key_Delete) << true << false;
        QTest::addRow("Backspace throws away") << int(Qt::Key_Backspace) << true << false;
        QTest::addRow("Return takes away a notice with nothing to open") << int(Qt::Key_Return) << false << true;
        QTest::addRow("Delete takes away a notice with nothing to open") << int(Qt::Key_Delete) << false << false;
    }
    void aKeptNoticeByKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, offersOpening);
        QFETCH(bool, opens);
        QWidget window;
        window.resize(320, 568);
        auto *first = new QPushButton(QStringLiteral("First"), &window);
        first->setObjectName(QStringLiteral("first"));
        first->setGeometry(20, 20, 120, 30);
        auto *field = new QLineEdit(&window);
        field->setObjectName(QStringLiteral("field"));
        field->setGeometry(20, 60, 280, 30);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window, testsupport::EventTimeoutMs));

        int opened = 0;
        int dismissed = 0;
        QPointer<Notice> kept =
            Notice::keepOver(QStringLiteral("Not taken: your like of Ann's photo. Please try again."), &window,
                             offersOpening ? std::function<void()>([&opened] { ++opened; }) : std::function<void()>(),
                             [&dismissed] { ++dismissed; });
        QVERIFY(kept);
        kept->setObjectName(QStringLiteral("notice"));
        // A screen shown after the notice came (pushed since): Qt puts what is made later after it.
        auto *later = new QPushButton(QStringLiteral("Later"), &window);
        later->setObjectName(QStringLiteral("later"));
        later->setGeometry(20, 100, 120, 30);
        later->show();

        first->setFocus(Qt::TabFocusReason);
        QStringList stops;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            stops << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        QCOMPARE(stops,
                 (QStringList{QStringLiteral("field"), QStringLiteral("later"), QStringLiteral("notice"),
                              QStringLiteral("first")}));
        QTest::keyClick(first, Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), kept.data());

        // Its ring, in the highlight colour, while it has the keyboard.
        const QImage ring = kept->grab().toImage();
        QCOMPARE(ring.pixelColor(kept->width() / 2, 1), FocusRing::color());

        QTest::keyClick(kept, Qt::Key(key));
        QCOMPARE(opened, offersOpening && opens ? 1 : 0);
        QCOMPARE(dismissed, opens ? 0 : 1);
        QTRY_VERIFY(!kept);
        QCOMPARE(QApplication::focusWidget(), later);
        QVERIFY(Notice::allOver(&window).isEmpty());
    }

    // A passing notice never takes the keyboard: a field keeps its keys while notices come, kept or
    // passing, and Tab never stops on a passing one.
    void aFieldKeepsItsKeysWhileNoticesCome()
    {
        QWidget window;
        window.resize(320, 568);
        auto *field = new QLineEdit(&window);
        field->setGeometry(20, 60, 280, 30);
        auto *button = new QPushButton(QStringLiteral("Send"), &window);
        button->setGeometry(20, 100, 120, 30);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window, testsupport::EventTimeoutMs));
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(field, QStringLiteral("at the"));
        QPointer<Notice> posted = Notice::showOver(QStringLiteral("Posted"), &window);
        QVERIFY(posted && posted->isVisible());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" lake"));
        QPointer<Notice> kept = Notice::keepOver(QStringLiteral("Not sent: Please try again."), &window, {}, {});
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" today"));
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(field->text(), QStringLiteral("at the lake today"));
        QTest::keyClick(field, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button);
        QTest::keyClick(button, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), kept.data());
        QTest::keyClick(kept, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), field);
        QVERIFY(posted);
    }

    // A question keeps the window until it is answered: a kept notice, there before it or come
    // while it asks, lies under its veil, so neither a click on the notice's place nor the keys
    // (Tab round the question, then Return) open it, and the question stays; once answered, the
    // notice opens on a click.
    void aQuestionCoversKeptNotices_data()
    {
        QTest::addColumn<bool>("keptFirst");
        QTest::addRow("kept before the question") << true;
        QTest::addRow("kept while the question asks") << false;
    }
    void aQuestionCoversKeptNotices()
    {
        QFETCH(bool, keptFirst);
        QWidget window;
        window.resize(320, 568);
        auto *field = new QLineEdit(&window);
        field->setGeometry(20, 60, 280, 30);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window, testsupport::EventTimeoutMs));
        field->setFocus(Qt::TabFocusReason);

        int opened = 0;
        int answers = 0;
        QPointer<Notice> kept;
        const auto keep = [&] {
            kept = Notice::keepOver(QStringLiteral("Not sent: Please try again. Click here to see it again."), &window,
                                    [&opened] { ++opened; }, {});
        };
        if (keptFirst)
            keep();
        Alert::showCautious(QStringLiteral("Discard your draft?"), QStringLiteral("1 unsent form will be lost."),
                            &window, QStringLiteral("Keep"), {QStringLiteral("Discard")},
                            [&answers](int) { ++answers; });
        QPointer<AlertOverlay> question = AlertOverlay::askingIn(&window);
        QVERIFY(question);
        if (!keptFirst)
            keep();
        QVERIFY(kept && kept->isVisible());

        const QPoint place = kept->geometry().center();
        QWidget *under = window.childAt(place);
        QVERIFY(under);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&window, place));
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(question && question->isAncestorOf(QApplication::focusWidget()));
        }
        QCOMPARE(opened, 0);
        QCOMPARE(AlertOverlay::askingIn(&window), question.data());
        QCOMPARE(answers, 0);

        // Return answers the question (its Keep, the button Tab came back to), not the notice.
        while (QApplication::focusWidget()->objectName() != QStringLiteral("cancel"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(answers, 1);
        QTRY_VERIFY_WITH_TIMEOUT(!question, testsupport::EventTimeoutMs);
        QCOMPARE(opened, 0);
        QVERIFY(kept && kept->isVisible());

        under = window.childAt(place);
        QCOMPARE(under, kept.data());
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&window, place));
        QCOMPARE(opened, 1);
        QTRY_VERIFY(!kept);
    }

    // A click where the notice shows reaches what is under it.
    void clicksGoThrough()
    {
        QWidget window;
        window.resize(320, 568);
        auto *button = new QPushButton(&window);
        button->setGeometry(window.rect());
        window.show();
        QSignalSpy clicked(button, &QPushButton::clicked);
        Notice *notice = Notice::showOver(QStringLiteral("Shared"), &window);
        QTest::mouseClick(window.childAt(notice->geometry().center()), Qt::LeftButton);
        QCOMPARE(clicked.size(), 1);
    }
};

QUORVIA_TEST_MAIN(TestNotice)
#include "tst_notice.moc"
