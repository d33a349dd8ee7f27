// The row cache keyed by an object's address: a new object that takes the address of one that
// went never finds the old one's row (its texts, or the sticker sent with it).
#include "core/entities.h"
#include "core/rowcache.h"
#include "support/testsupport.h"

#include <QTest>

#include <new>

namespace {

// Makes each member in the same storage, the one before destroyed, so the new member has the old
// one's address for certain (the heap only usually hands a freed block out again).
class SameAddress
{
public:
    ~SameAddress() { Q_ASSERT(m_live == 0); }

    std::shared_ptr<Mail> make(const QString &text)
    {
        Q_ASSERT(m_live == 0);
        auto *made = new (&m_storage) Mail;
        made->mText = text;
        ++m_live;
        return std::shared_ptr<Mail>(made, [this](Mail *gone) {
            gone->~Mail();
            --m_live;
        });
    }

private:
    alignas(Mail) std::byte m_storage[sizeof(Mail)];
    int m_live = 0;
};

QString madeFrom(const Mail &mail)
{
    return mail.mText.value_or(QString());
}

}

class TestRowCache : public QObject
{
    Q_OBJECT

private slots:
    void anObjectKeepsItsRow()
    {
        RowCache<Mail, QString> rows;
        auto mail = std::make_shared<Mail>();
        mail->mText = QStringLiteral("first");
        QCOMPARE(rows.valueFor(mail, madeFrom), QStringLiteral("first"));
        mail->mText = QStringLiteral("changed"); // made once: later reads do not make it again
        QCOMPARE(rows.valueFor(mail, madeFrom), QStringLiteral("first"));
        QCOMPARE(rows.find(mail), std::optional<QString>(QStringLiteral("first")));
        rows.remove(mail.get());
        QVERIFY(!rows.contains(mail));
        QCOMPARE(rows.valueFor(mail, madeFrom), QStringLiteral("changed"));
        rows.clear();
        QCOMPARE(rows.size(), 0);
    }

    // A row's value read while more rows are made (a cell's resize measures rows below it) stays
    // that row's value: the table growing never moves it from under the reader.
    void aValueHeldWhileRowsAreAddedStaysGood()
    {
        RowCache<Mail, QString> rows;
        auto held = std::make_shared<Mail>();
        held->mText = QStringLiteral("the first row's text, long enough to live on the heap");
        const QString &value = rows.valueFor(held, madeFrom);
        QList<std::shared_ptr<Mail>> others;
        for (int i = 0; i < 500; ++i) {
            others.append(std::make_shared<Mail>());
            others.last()->mText = QString::number(i);
            QCOMPARE(rows.valueFor(others.last(), madeFrom), QString::number(i));
        }
        QCOMPARE(value, QStringLiteral("the first row's text, long enough to live on the heap"));
    }

    void aNewObjectAtAFreedAddressFindsNothing_data()
    {
        QTest::addColumn<bool>("made"); // the row was made by valueFor, else inserted
        QTest::addRow("row made when shown") << true;
        QTest::addRow("value inserted (a sticker sent)") << false;
    }

    void aNewObjectAtAFreedAddressFindsNothing()
    {
        QFETCH(bool, made);
        SameAddress storage;
        RowCache<Mail, QString> rows;
        auto first = storage.make(QStringLiteral("sticker 17"));
        if (made)
            QCOMPARE(rows.valueFor(first, madeFrom), QStringLiteral("sticker 17"));
        else
            rows.insert(first, QStringLiteral("sticker 17"));
        const Mail *address = first.get();
        first.reset(); // the row went; the cache was not told

        auto second = storage.make(QStringLiteral("typed text"));
        QCOMPARE(second.get(), address);
        QVERIFY(!rows.find(second));
        QVERIFY(!rows.contains(second));
        QCOMPARE(rows.valueFor(second, madeFrom), QStringLiteral("typed text"));
        QCOMPARE(rows.size(), 1);
        second.reset();
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestRowCache)
#include "tst_rowcache.moc"
