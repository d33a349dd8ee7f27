// The comment list of the photo viewer's panel: its table shape, and which answers it files.

#include "core/entitystore.h"
#include "photos/photocommentthread.h"
#include "support/testsupport.h"

#include <QTest>

namespace {

QList<std::shared_ptr<Comment>> comments(const QString &prefix, int count)
{
    QList<std::shared_ptr<Comment>> list;
    for (int i = 0; i < count; ++i) {
        auto comment = EntityStore::shared().create<Comment>();
        comment->cContent = prefix + QString::number(i + 1);
        list.append(comment);
    }
    return list;
}

}

class TestPhotoCommentThread : public QObject
{
    Q_OBJECT

private slots:
    void tableShape_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("sections");
        QTest::addColumn<bool>("previousRow");
        QTest::addRow("none") << 0 << 0 << false;
        QTest::addRow("one comment, no previous row") << 1 << 1 << false;
        QTest::addRow("two comments under the previous row") << 2 << 3 << true;
        QTest::addRow("ten") << 10 << 11 << true;
    }

    void tableShape()
    {
        QFETCH(int, count);
        QFETCH(int, sections);
        QFETCH(bool, previousRow);
        PhotoCommentThread thread;
        thread.open(7);
        const QList<std::shared_ptr<Comment>> list = comments(QStringLiteral("c"), count);
        QVERIFY(thread.commentsArrived(7, list));
        QCOMPARE(thread.sectionCount(), sections);
        QCOMPARE(thread.isPreviousCommentsSection(0), previousRow);
        // Every comment in its section, in the answer's order; nothing past the end.
        const int first = previousRow ? 1 : 0;
        for (int i = 0; i < count; ++i)
            QCOMPARE(thread.commentAt(first + i), list.at(i));
        QVERIFY(!thread.commentAt(sections));
        if (previousRow)
            QVERIFY(!thread.commentAt(0));
    }

    void answersFiledUnderTheirPhoto()
    {
        PhotoCommentThread thread;
        thread.open(7);
        QVERIFY(thread.commentsArrived(7, comments(QStringLiteral("seven "), 2)));

        // Another photo starts empty, and a late answer for the first one is not shown there.
        thread.open(8);
        QCOMPARE(thread.sectionCount(), 0);
        QVERIFY(!thread.commentsArrived(7, comments(QStringLiteral("seven "), 2)));
        QCOMPARE(thread.sectionCount(), 0);
        QVERIFY(!thread.commentSent(7, QStringLiteral("late"), QString(), QString()));
        QVERIFY(thread.comments().isEmpty());

        // The same photo again keeps its list; an empty answer empties it.
        QVERIFY(thread.commentsArrived(8, comments(QStringLiteral("eight "), 3)));
        thread.open(8);
        QCOMPARE(thread.comments().size(), 3);
        QVERIFY(thread.commentsArrived(8, {}));
        QCOMPARE(thread.sectionCount(), 0);
    }

    void sentCommentAppended()
    {
        PhotoCommentThread thread;
        thread.open(5);
        thread.commentsArrived(5, comments(QStringLiteral("c"), 1));
        // The text that was sent, as it was sent (no trimming), after the site's comments.
        const std::shared_ptr<Comment> sent = thread.commentSent(
            5, QStringLiteral("  nice light "), QStringLiteral("Dana"), QStringLiteral("http://x/d.png"));
        QVERIFY(sent);
        QCOMPARE(thread.comments().size(), 2);
        QCOMPARE(thread.comments().last(), sent);
        QCOMPARE(sent->cContent.value_or(QString()), QStringLiteral("  nice light "));
        QCOMPARE(sent->cDate.value_or(QString()), QStringLiteral("A few seconds"));
        QCOMPARE(sent->cUserName.value_or(QString()), QStringLiteral("Dana"));
        QCOMPARE(sent->cUserImage.value_or(QString()), QStringLiteral("http://x/d.png"));
        QCOMPARE(thread.sectionCount(), 3);
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestPhotoCommentThread)
#include "tst_photocommentthread.moc"
