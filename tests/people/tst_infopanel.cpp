// The info panel: its titles, the five values it fills from a member, and the blank page form.
#include "core/entitystore.h"
#include "core/phrases.h"
#include "people/infoviewcontroller.h"
#include "support/testsupport.h"

#include <QLabel>
#include <QTest>

class TestInfoPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Phrases::setPhraseDict(QVariantMap{
            {QStringLiteral("profile.gender"), QStringLiteral("Gender")},
            {QStringLiteral("profile.age"), QStringLiteral("Age")},
            {QStringLiteral("profile.last_login"), QStringLiteral("Last Login")},
            {QStringLiteral("profile.member_since"), QStringLiteral("Member Since")},
            {QStringLiteral("profile.membership"), QStringLiteral("Membership &amp; Plan")},
            {QStringLiteral("user.view_profile"), QStringLiteral("Profile Views")},
            {QStringLiteral("profile.rss_subscribers"), QStringLiteral("RSS Subscribers")},
            {QStringLiteral("profile.basic_info"), QStringLiteral("Basic &amp; Info")},
        });
    }

    void titles()
    {
        InfoViewController panel;
        panel.loadViewIfNeeded();
        QCOMPARE(panel.viewTitleLabel()->text(), QStringLiteral("Basic & Info"));
        QStringList titles;
        for (QLabel *title : panel.titleLabels())
            titles << title->text();
        QCOMPARE(titles,
                 (QStringList{"   Gender", "   Age", "   Last Login", "   Member Since", "   Membership & Plan",
                              "   Profile Views", "   RSS Subscribers"}));
    }

    void values_data()
    {
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QString>("shown");
        QTest::addRow("text") << "Female"
                              << "   Female";
        QTest::addRow("entity") << "Rock &amp; Roll"
                                << "   Rock & Roll";
        QTest::addRow("markup flattened") << "<b>x</b>"
                                          << "   x";
        QTest::addRow("empty") << ""
                               << "   ";
    }

    void values()
    {
        QFETCH(QString, gender);
        QFETCH(QString, shown);
        InfoViewController panel;
        auto member = EntityStore::shared().create<User>();
        member->uGender = gender;
        member->uBirthday = QStringLiteral("34");
        member->uLastLogin = QString();
        member->uMemberSince = QStringLiteral("March 2012");
        // No membership at all: the row still gets its three spaces.
        panel.loadInfoForUser(member);
        const QList<QLabel *> &values = panel.valueLabels();
        QCOMPARE(values.at(0)->text(), shown);
        QCOMPARE(values.at(0)->textFormat(), Qt::PlainText);
        QCOMPARE(values.at(1)->text(), QStringLiteral("   34"));
        QCOMPARE(values.at(2)->text(), QStringLiteral("   "));
        QCOMPARE(values.at(3)->text(), QStringLiteral("   March 2012"));
        QCOMPARE(values.at(4)->text(), QStringLiteral("   "));
    }

    // A member's box lists the facts the site gave, one row after another, and no row without
    // one: never the profile views or RSS subscribers no answer holds. Before the member's data
    // came the five rows wait; a page's box keeps its seven.
    void rowsShownAreTheFactsGiven_data()
    {
        QTest::addColumn<int>("given"); // 0: a page; 1: no member yet; 2: every fact; 3: some facts
        QTest::addColumn<QStringList>("shown");
        const QStringList five{"Gender", "Age", "Last Login", "Member Since", "Membership & Plan"};
        QTest::addRow("a page") << 0 << five + QStringList{"Profile Views", "RSS Subscribers"};
        QTest::addRow("no member yet") << 1 << five;
        QTest::addRow("every fact") << 2 << five;
        QTest::addRow("some facts, blanks left out") << 3 << QStringList{"Gender", "Member Since"};
    }
    void rowsShownAreTheFactsGiven()
    {
        QFETCH(int, given);
        QFETCH(QStringList, shown);
        InfoViewController panel;
        panel.resize(320, 400);
        panel.show();
        auto member = EntityStore::shared().create<User>();
        member->uGender = QStringLiteral("Female");
        member->uMemberSince = QStringLiteral("March 2012");
        if (given == 2) {
            member->uBirthday = QStringLiteral("34");
            member->uLastLogin = QStringLiteral("Today");
            member->uMembership = QStringLiteral("Registered User");
        } else {
            member->uBirthday = QStringLiteral(" ");
            member->uLastLogin = QString();
        }
        if (given == 0)
            panel.loadInfoForPage();
        else
            panel.loadInfoForUser(given == 1 ? nullptr : member);
        QStringList titles;
        int bottom = panel.viewTitleLabel()->geometry().bottom();
        for (int row = 0; row < InfoViewController::RowCount; ++row) {
            QLabel *title = panel.titleLabels().at(row);
            QCOMPARE(panel.valueLabels().at(row)->isVisibleTo(&panel), title->isVisibleTo(&panel));
            if (!title->isVisibleTo(&panel))
                continue;
            titles << title->text().trimmed();
            // One under another, each right under the last, inside the box.
            QCOMPARE(title->y(), bottom + 1);
            QCOMPARE(panel.valueLabels().at(row)->y(), title->y());
            bottom = title->geometry().bottom();
            if (given >= 2)
                QVERIFY(!panel.valueLabels().at(row)->text().trimmed().isEmpty());
        }
        QCOMPARE(titles, shown);
        QVERIFY(bottom < panel.infoTableView()->height());
        QVERIFY(panel.infoTableView()->height() - bottom < 40);
    }

    // A page blanks all seven; a member after it fills five and leaves the last two blank.
    void pageThenMember()
    {
        InfoViewController panel;
        panel.loadInfoForPage();
        for (QLabel *value : panel.valueLabels())
            QCOMPARE(value->text(), QString());
        auto member = EntityStore::shared().create<User>();
        member->uGender = QStringLiteral("Male");
        panel.loadInfoForUser(member);
        QCOMPARE(panel.valueLabels().at(0)->text(), QStringLiteral("   Male"));
        QCOMPARE(panel.valueLabels().at(5)->text(), QString());
        QCOMPARE(panel.valueLabels().at(6)->text(), QString());
        // No member at all (the member's data has not come): five rows of spaces.
        panel.loadInfoForUser(nullptr);
        QCOMPARE(panel.valueLabels().at(0)->text(), QStringLiteral("   "));
    }
};

QUORVIA_TEST_MAIN(TestInfoPanel)
#include "tst_infopanel.moc"
