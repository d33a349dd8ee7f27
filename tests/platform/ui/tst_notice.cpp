// The short notice that a post or a share went through: it shows over the window of the screen
// that asked, one at a time, never takes a click, and goes by itself.
#include "support/testsupport.h"

#include "platform/ui/notice.h"
#include "platform/ui/phonelayout.h"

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

    // A second notice replaces the first; a long text stays inside the window; a widget without
    // a window gets none.
    void oneAtATimeAndInside()
    {
        QWidget window;
        window.resize(200, 300);
        window.show();
        QPointer<Notice> first = Notice::showOver(QStringLiteral("Posted"), &window);
        QPointer<Notice> second = Notice::showOver(QString(200, QLatin1Char('w')), &window);
        QVERIFY(!first);
        QCOMPARE(Notice::current(&window), second.data());
        QVERIFY(window.rect().contains(second->geometry()));
        window.resize(400, 600);
        QVERIFY(window.rect().contains(second->geometry()));
        QVERIFY(second->geometry().bottom() > 300);
        QCOMPARE(Notice::showOver(QStringLiteral("Posted"), nullptr), nullptr);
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
