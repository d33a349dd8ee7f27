// The forums' answers read by the parser: sub-forum lists (null, [], a list, a wrong kind),
// thread pages and their "No title", the post mapping of each answer with every "aFeed" variant,
// the one-post, new-thread and reply answers of every shape, and what a like answer means.

#include "forums/forumparser.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The tables write JSON with single quotes.
QJsonValue json(const char *text)
{
    // Every single quote becomes a double quote, so the tables cannot hold an apostrophe inside a
    // string. Wrapping the text in brackets lets a bare null, number or string parse as a
    // document, and first() takes it back out: "null" becomes "[null]" and yields a JSON null.
    const QByteArray quoted = QByteArray(text).replace('\'', '"');
    const QJsonDocument document = QJsonDocument::fromJson("[" + quoted + "]");
    return document.array().first();
}

} // namespace

class TestForumParser : public QObject
{
    Q_OBJECT

private slots:
    // Count -1 means no sub-forum list at all: an empty text leaves the key out of the record, and
    // null or a string count as absent, while [] gives a present, empty list.
    void subForumLists_data()
    {
        QTest::addColumn<QString>("subForum");
        QTest::addColumn<int>("count"); // -1: absent
        QTest::newRow("null") << "null" << -1;
        QTest::newRow("missing") << "" << -1;
        QTest::newRow("empty") << "[]" << 0;
        // Of three entries the number 7 is dropped, leaving 2; the first forum_id arrives as the
        // text '11' and is read as 11.
        QTest::newRow("list")
            << "[{'forum_id': '11', 'name': 'A', 'sub_forum': [{'forum_id': 99}]}, 7, {'forum_id': 12}]" << 2;
        QTest::newRow("wrong kind") << "\"none\"" << -1;
    }
    void subForumLists()
    {
        QFETCH(QString, subForum);
        QFETCH(int, count);
        // Each row is one forum record inside a one-element list, the shape parseForums reads.
        const QString record = subForum.isEmpty() ? QStringLiteral("{'forum_id': 1}")
                                                  : QStringLiteral("{'forum_id': 1, 'sub_forum': %1}").arg(subForum);
        const ForumList forums = ForumParser::parseForums(json(qPrintable("[" + record + "]")));
        QCOMPARE(forums.size(), 1);
        const ForumObject &forum = forums.first();
        // has_value is what separates null, missing and wrong-kind lists from an empty [].
        QCOMPARE(forum.fSubForumArray.has_value(), count >= 0);
        if (count < 0)
            return;
        QCOMPARE(forum.fSubForumArray->size(), count);
        if (count > 0) {
            // One level only: a sub-forum's own list is never read.
            QCOMPARE(forum.fSubForumArray->first().fForumID, 11);
            QVERIFY(!forum.fSubForumArray->first().fSubForumArray.has_value());
        }
    }

    // Numbers arrive as text or as numbers and are read alike; a null thread_id becomes 0, and the
    // non-object 'skipped' after the record is dropped, which is why the list holds one forum.
    void forumFields()
    {
        const ForumList forums = ForumParser::parseForums(
            json("[{'forum_id': '4', 'parent_id': 2,"
                 "'name': 'Help &amp; Support', 'is_category': '1', 'is_closed': 0, 'thread_id': null,"
                 "'total_thread': '12', 'total_post': 40, 'thread_title': 'Sync', 'phrase': 'by Lena'}, 'skipped']"));
        QCOMPARE(forums.size(), 1);
        const ForumObject &forum = forums.first();
        QCOMPARE(forum.fForumID, 4);
        QCOMPARE(forum.fParentID, 2);
        QCOMPARE(forum.fName, QStringLiteral("Help &amp; Support")); // screens decode
        QVERIFY(forum.fIsCategory);
        QVERIFY(!forum.fIsClose);
        QCOMPARE(forum.fThreadID, 0);
        QCOMPARE(forum.fTotalThread, 12);
        QCOMPARE(forum.fTotalPost, 40);
        QCOMPARE(forum.fThreadTitle, QStringLiteral("Sync"));
        QCOMPARE(forum.fPhrase, QStringLiteral("by Lena"));
        // No list, or a refusal with "notice": an empty list, not a failure.
        QVERIFY(ForumParser::parseForums(json("null")).isEmpty());
        QVERIFY(ForumParser::parseForums(json("{'notice': 'No sub-forums here.'}")).isEmpty());
    }

    // A missing or null title becomes "No title" while an empty one stays empty. "size" gives the
    // total whether text or number and defaults to 0; a "thread" that is not an array yields no
    // threads but size is still read, and a non-object output gives neither.
    void threadPages_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("total");
        QTest::newRow("page") << "{'thread': [{'title': 'A', 'thread_id': '5'}, {'title': null}, {}], 'size': '45'}"
                              << QStringList{"A", "No title", "No title"} << 45;
        QTest::newRow("no size") << "{'thread': [{'title': ''}]}" << QStringList{""} << 0;
        QTest::newRow("no list") << "{'thread': {'title': 'A'}, 'size': 3}" << QStringList() << 3;
        QTest::newRow("not an object") << "[1, 2]" << QStringList() << 0;
    }
    void threadPages()
    {
        QFETCH(QString, output);
        QFETCH(QStringList, titles);
        QFETCH(int, total);
        // A page is a list of threads plus a total, both read from one output object.
        const ForumParser::ThreadPage page = ForumParser::parseThreadPage(json(qPrintable(output)));
        QStringList read;
        for (const ThreadObject &thread : page.threads)
            read << thread.tTitle;
        QCOMPARE(read, titles);
        QCOMPARE(page.total, total);
    }

    void threadFields()
    {
        const ThreadObject thread =
            ForumParser::parseThreadPage(
                json("{'thread': [{'title': 'T', 'phrase': 'by A',"
                     "'total_post': '3', 'total_view': 17, 'thread_id': 9, 'user_image_path': 'http://x/p.png'}]}"))
                .threads.first();
        // Compared as a whole value: total_post '3' as text and total_view 17 as a number both
        // land as ints, and the last member must equal {}, as no key of this record sets it.
        QCOMPARE(thread, (ThreadObject{"T", "by A", 9, 3, 17, "http://x/p.png", {}}));
    }

    // "aFeed" decides the like state and the report type; the like state is read by the one truth
    // reader, and a type that is not a plain name falls back to "forum_post".
    void postFeed_data()
    {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<bool>("liked");
        QTest::addColumn<QString>("type");
        QTest::newRow("missing") << "" << false << "forum_post";
        QTest::newRow("null") << "null" << false << "forum_post";
        QTest::newRow("not an object") << "1" << false << "forum_post";
        // Any liked value other than 0 or null counts: 1, '1' and 2 read as liked, '0' and null do
        // not.
        QTest::newRow("liked 1") << "{'feed_is_liked': 1, 'type_id': 'forum_post'}" << true << "forum_post";
        QTest::newRow("liked text 1") << "{'feed_is_liked': '1'}" << true << "forum_post";
        QTest::newRow("liked 2") << "{'feed_is_liked': 2}" << true << "forum_post";
        QTest::newRow("not liked text 0") << "{'feed_is_liked': '0', 'type_id': 'blog'}" << false << "blog";
        QTest::newRow("liked null") << "{'feed_is_liked': null, 'type_id': null}" << false << "forum_post";
        // 'forum_post/item_1&x=1#' falls back even though it starts with the default name; 'a?b'
        // and '' fall back too.
        QTest::newRow("type with a path") << "{'type_id': 'forum_post/item_1&x=1#'}" << false << "forum_post";
        QTest::newRow("type with a query") << "{'type_id': 'a?b'}" << false << "forum_post";
        QTest::newRow("empty type") << "{'type_id': ''}" << false << "forum_post";
    }
    void postFeed()
    {
        QFETCH(QString, feed);
        QFETCH(bool, liked);
        QFETCH(QString, type);
        const QString record =
            feed.isEmpty() ? QStringLiteral("{'post_id': 7}") : QStringLiteral("{'post_id': 7, 'aFeed': %1}").arg(feed);
        const PostObject post =
            ForumParser::parsePost(json(qPrintable(record)).toObject(), ForumParser::PostSource::ThreadPage);
        QCOMPARE(post.pIsLike, liked);
        QCOMPARE(post.pTypeForReport, type);
    }

    // Each answer reads its own keys: a page's posts carry no thread id, a new thread's post no
    // likes, type or share link.
    void postSources_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("threadId");
        QTest::addColumn<int>("likes");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("link");
        using S = ForumParser::PostSource;
        // The same record goes through every source. Only the thread-page read drops thread_id to
        // 0; the new-thread read leaves likes at 0, the type at its default and no link, and a
        // reply keeps type and link but reports 0 likes.
        QTest::newRow("page") << int(S::ThreadPage) << 0 << 4 << "blog"
                              << "http://x/share";
        QTest::newRow("single") << int(S::Single) << 31 << 4 << "blog"
                                << "http://x/share";
        QTest::newRow("new thread") << int(S::NewThread) << 31 << 0 << "forum_post"
                                    << "";
        QTest::newRow("reply") << int(S::Reply) << 31 << 0 << "blog"
                               << "http://x/share";
    }
    void postSources()
    {
        QFETCH(int, source);
        QFETCH(int, threadId);
        QFETCH(int, likes);
        QFETCH(QString, type);
        QFETCH(QString, link);
        const QJsonObject record =
            json("{'post_id': '7', 'thread_id': 31, 'total_like': 4, 'text': 'Hi &amp; bye',"
                 "'full_name': 'Lena', 'quote': null, 'time_phrase': '1 hour ago', 'total_post': 12,"
                 "'user_image_path': 'http://x/p.png', 'share_feed_link_url': 'http://x/share',"
                 "'aFeed': {'feed_is_liked': 1, 'type_id': 'blog'}}")
                .toObject();
        const PostObject post = ForumParser::parsePost(record, ForumParser::PostSource(source));
        QCOMPARE(post.pPostID, 7);
        QCOMPARE(post.pThreadID, threadId);
        QCOMPARE(post.pTotalLike, likes);
        QCOMPARE(post.pTypeForReport, type);
        QCOMPARE(post.pLinkForShareViaEmail, link);
        QCOMPARE(post.pText, QStringLiteral("Hi &amp; bye"));
        QCOMPARE(post.pNameUser, QStringLiteral("Lena"));
        QCOMPARE(post.pQuote, QString()); // null quote: an empty one, the name kept
        QCOMPARE(post.pPhrase, QStringLiteral("1 hour ago"));
        QCOMPARE(post.pTotalPost, 12);
        QCOMPARE(post.userImageURL, QStringLiteral("http://x/p.png"));
        // The like state from aFeed is read for every source, the new-thread post included.
        QVERIFY(post.pIsLike);
    }

    // One post, a new thread and a reply: which answers bring a post and which none.
    void singleAnswers_data()
    {
        // PostId -1 means no post. For "single" the post comes only from an array whose first
        // entry is an object; a new thread needs a thread id, as text or number; a reply is
        // refused by a notice unless that notice is null.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("postId"); // -1: none
        QTest::newRow("single: one") << "single"
                                     << "{'thread': [{'post_id': 5, 'thread_id': 2}]}" << 5;
        QTest::newRow("single: empty") << "single"
                                       << "{'thread': []}" << -1;
        QTest::newRow("single: null") << "single"
                                      << "{'thread': null}" << -1;
        QTest::newRow("single: not an array") << "single"
                                              << "{'thread': {'post_id': 5}}" << -1;
        QTest::newRow("single: no output") << "single"
                                           << "null" << -1;
        // The object after 3 is never looked at, so this row gets no post.
        QTest::newRow("single: first not an object") << "single"
                                                     << "{'thread': [3, {'post_id': 5}]}" << -1;
        QTest::newRow("thread: one") << "thread"
                                     << "{'thread': [{'post_id': 5, 'thread_id': '2'}]}" << 5;
        // A post without a thread id names no thread: the site's refusal.
        QTest::newRow("thread: null") << "thread"
                                      << "{'thread': null}" << -1;
        QTest::newRow("thread: object") << "thread"
                                        << "{'thread': {'post_id': 5}}" << -1;
        QTest::newRow("thread: empty output") << "thread"
                                              << "{}" << -1;
        QTest::newRow("thread: empty") << "thread"
                                       << "{'thread': []}" << -1;
        QTest::newRow("thread: no thread id") << "thread"
                                              << "{'thread': [{'post_id': 5}]}" << -1;
        QTest::newRow("thread: not an object") << "thread"
                                               << "\"done\"" << -1;
        QTest::newRow("reply: post") << "reply"
                                     << "{'post_id': 9, 'thread_id': 2}" << 9;
        QTest::newRow("reply: notice") << "reply"
                                       << "{'post_id': 9, 'notice': 'Too soon'}" << -1;
        // A null notice is no refusal: the post with id 9 comes back.
        QTest::newRow("reply: null notice") << "reply"
                                            << "{'post_id': 9, 'notice': null}" << 9;
        QTest::newRow("reply: not an object") << "reply"
                                              << "[1]" << -1;
        QTest::newRow("reply: null") << "reply"
                                     << "null" << -1;
    }
    void singleAnswers()
    {
        QFETCH(QString, kind);
        QFETCH(QString, output);
        QFETCH(int, postId);
        const QJsonValue value = json(qPrintable(output));
        // Chooses the parser by kind; each returns an empty optional when the answer brings no
        // post.
        const std::optional<PostObject> post = kind == u"single" ? ForumParser::parseSinglePost(value)
            : kind == u"thread"                                  ? ForumParser::parseNewThread(value)
                                                                 : ForumParser::parseReply(value);
        QCOMPARE(post.has_value(), postId >= 0);
        if (post)
            QCOMPARE(post->pPostID, postId);
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestForumParser)
#include "tst_forumparser.moc"
