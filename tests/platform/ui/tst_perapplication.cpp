// The application-wide filters (the Back keys, the click guard) belong to the application object
// they were installed on: one made after it (a program's next application, a test's next case)
// gets them again.
#include "support/testsupport.h"

#include "platform/ui/clickguard.h"
#include "platform/ui/keyactions.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class TestPerApplication : public QObject
{
    Q_OBJECT

private slots:
    void filtersFollowTheApplicationObject()
    {
        for (int round = 1; round <= 2; ++round) {
            char name[] = "tst_perapplication";
            char *argv[] = {name, nullptr};
            int argc = 1;
            QApplication app(argc, argv);
            QWidget window;
            window.resize(200, 100);
            auto *back = new QPushButton(QStringLiteral("Back"), &window);
            back->setGeometry(0, 0, 90, 40);
            KeyActions::backKeysPress(back);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QSignalSpy clicks(back, &QAbstractButton::clicked);
            QTest::keyClick(&window, Qt::Key_Escape);
            QVERIFY2(clicks.size() == 1, qPrintable(QStringLiteral("application %1").arg(round)));

            ClickGuard::hold(back);
            QVERIFY(ClickGuard::isHeld(back));
            QTest::keyClick(&window, Qt::Key_Escape);
            QCOMPARE(clicks.size(), 1);
        }
    }
};

int main(int argc, char *argv[])
{
    testsupport::isolate();
    TestPerApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_perapplication.moc"
