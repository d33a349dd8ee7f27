// The rows of a conversation without a screen: which kind a row is, whose it is, how high it
// stands, and where own, typing and incoming rows go.
#include "core/entities.h"
#include "core/entitystore.h"
#include "messages/chatcells.h"
#include "messages/chatmanager.h"
#include "messages/conversation.h"
#include "platform/ui/textmeasure.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QJsonDocument>
#include <QTextLayout>
#include <QtMath>

namespace {

// The lines a row's prepared text is drawn in, laid out as the static text lays them out.
QStringList drawnLines(const ChatRowLayout &layout)
{
    const QStaticText &drawn = layout.staticText;
    QTextLayout lines(drawn.text(), TextMeasure::systemFont(ChatRowLayout::TextFontSize));
    lines.setTextOption(drawn.textOption());
    QStringList list;
    lines.beginLayout();
    for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
        line.setLineWidth(drawn.textWidth());
        list << drawn.text().mid(line.textStart(), line.textLength());
    }
    lines.endLayout();
    return list;
}

std::shared_ptr<Message> row(const QString &id, const QString &from, const std::optional<QString> &text)
{
    auto message = EntityStore::shared().create<Message>();
    if (!id.isEmpty())
        message->mID = id;
    message->mFrom = from;
    message->mText = text;
    return message;
}

// "t" a typing row, "n" a row without id, else the row's id.
QString shape(const Conversation &conversation)
{
    QStringList parts;
    for (const Conversation::Row &r : conversation.rows()) {
        QString part = Conversation::kindOf(*r.message) == Conversation::RowKind::Typing ? QStringLiteral("t")
                                                                                         : r.message->mID.value_or("n");
        if (r.delivery == Conversation::Delivery::NotSent)
            part += QLatin1Char('!');
        parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

}

class TestConversationRows : public QObject
{
    Q_OBJECT

private slots:
    void ownRowsAndKinds_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("own");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("height");
        const int text = int(Conversation::RowKind::Text);
        const int sticker = int(Conversation::RowKind::Sticker);
        QTest::addRow("from as text") << QByteArray(R"({"id":1,"from":"12","to":3,"text":"hi"})") << true << text << -1;
        QTest::addRow("from as number") << QByteArray(R"({"id":1,"from":12,"to":3,"text":"hi"})") << true << text << -1;
        QTest::addRow("the other member")
            << QByteArray(R"({"id":1,"from":3,"to":12,"text":"hi"})") << false << text << -1;
        QTest::addRow("null sender") << QByteArray(R"({"id":1,"from":null,"to":12,"text":"hi"})") << false << text
                                     << -1;
        QTest::addRow("sticker") << QByteArray(R"({"id":1,"from":3,"to":12,"text":"","sticker":{"url":"u"}})") << false
                                 << sticker << 90;
        QTest::addRow("null text reads empty: a sticker row")
            << QByteArray(R"({"id":1,"from":3,"to":12,"text":null})") << false << sticker << 90;
        QTest::addRow("no text at all: a text row of 40")
            << QByteArray(R"({"id":1,"from":3,"to":12})") << false << text << 40;
    }
    void ownRowsAndKinds()
    {
        QFETCH(QByteArray, entry);
        QFETCH(bool, own);
        QFETCH(int, kind);
        QFETCH(int, height);
        const MessageList messages =
            ChatManager::messagesFromHistory(QJsonDocument::fromJson("{\"logs\":[" + entry + "]}"));
        QCOMPARE(messages.size(), 1);
        const Message &message = *messages.first();
        QCOMPARE(Conversation::isFrom(message, 12), own);
        QCOMPARE(int(Conversation::kindOf(message)), kind);
        const ChatRowLayout layout = ChatRowLayout::make(message, own, ChatRowLayout::Written::Stored);
        if (height >= 0)
            QCOMPARE(layout.height, height);
        else
            QVERIFY(layout.height > 40);
    }

    void textRowsWrapWithinTheBubble()
    {
        const auto shortRow = row("1", "3", QStringLiteral("Hi"));
        const auto longRow = row("2", "3", QString(400, QLatin1Char('w'))); // one word: wraps anywhere
        const ChatRowLayout small = ChatRowLayout::make(*shortRow, false, ChatRowLayout::Written::Relayed);
        const ChatRowLayout large = ChatRowLayout::make(*longRow, true, ChatRowLayout::Written::Here);
        QCOMPARE(small.bubble.topLeft(), QPoint(43, 15));
        QCOMPARE(small.label.topLeft(), QPoint(60, 25));
        QCOMPARE(small.height, small.label.height() + 40);
        QVERIFY(large.label.width() <= ChatRowLayout::TextWidth);
        QVERIFY(large.label.height() > 5 * small.label.height());
        // Own bubbles end 10 points from the right edge.
        QCOMPARE(large.bubble.right() + 1, 320 - 10);
        QCOMPARE(large.label.topLeft(), large.bubble.topLeft() + QPoint(ChatRowLayout::BubblePadding, 10));
        // Entities are decoded before measuring and showing.
        QCOMPARE(ChatRowLayout::make(*row("3", "3", QStringLiteral("fish &amp; chips")), false,
                                     ChatRowLayout::Written::Relayed)
                     .text,
                 QStringLiteral("fish & chips"));
        // Typing rows are 60 high.
        QCOMPARE(ChatRowLayout::make(*Conversation::typingRow(3, "12"), false, ChatRowLayout::Written::Relayed).height,
                 60);
    }

    // Each bubble's tail points to whoever wrote it: the own bubble's to the right edge, the other
    // member's to their picture at the left; the text stays clear of the tail.
    void bubblesPointToTheirWriter_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addRow("own") << true;
        QTest::addRow("the other member's") << false;
    }
    void bubblesPointToTheirWriter()
    {
        QFETCH(bool, own);
        const ChatRowLayout layout = ChatRowLayout::make(*row("4", "3", QStringLiteral("See you at noon")), own,
                                                         ChatRowLayout::Written::Relayed);
        ChatMessageCell cell;
        cell.resize(320, layout.height);
        cell.setLayout(layout);
        const QImage drawn = cell.grab().toImage();
        const QColor background = drawn.pixelColor(1, layout.height - 2);
        // Ink in the three outermost columns of a side, over the given rows of the bubble.
        const auto inked = [&](bool right, int fromRow, int toRow) {
            int count = 0;
            for (int dx = 0; dx < 3; ++dx) {
                const int x = right ? layout.bubble.right() - dx : layout.bubble.left() + dx;
                for (int y = layout.bubble.top() + fromRow; y <= layout.bubble.top() + toRow; ++y) {
                    const QColor c = drawn.pixelColor(x, y);
                    if (qAbs(c.red() - background.red()) + qAbs(c.green() - background.green()) +
                            qAbs(c.blue() - background.blue()) >
                        30)
                        ++count;
                }
            }
            return count;
        };
        // The body's edge runs along the far side; on the writer's side it is set in by the tail,
        // which reaches the edge only near the top.
        const int middle = layout.bubble.height() / 2;
        QVERIFY(inked(!own, middle - 2, middle + 2) > 0);
        QCOMPARE(inked(own, middle - 2, middle + 2), 0);
        QVERIFY2(inked(own, 0, 7) > 0, "no tail on the writer's side");
        // The text keeps its padding off the tail's side.
        if (own)
            QVERIFY(layout.label.right() <= layout.bubble.right() - ChatRowLayout::TailWidth - 4);
        else
            QVERIFY(layout.label.left() >= layout.bubble.left() + ChatRowLayout::TailWidth + 4);
    }

    // The bubble is measured and its text drawn with the same breaks: between words, inside a
    // word only when it is longer than the line; the drawn lines fill the measured height.
    void textRowsDrawTheLinesTheyMeasure_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wordsWhole");
        QTest::addRow("sentence over several lines")
            << QStringLiteral("Sorry, wait for me at the station, I will be there in ten minutes or so") << true;
        QTest::addRow("line breaks") << QStringLiteral("first line\nwait for me\nthird") << true;
        QTest::addRow("entities") << QStringLiteral("fish &amp; chips and a waiting game at the pier tonight") << true;
        QTest::addRow("a word longer than the line") << QString(60, QLatin1Char('w')) + QStringLiteral(" ok") << false;
    }
    void textRowsDrawTheLinesTheyMeasure()
    {
        QFETCH(QString, text);
        QFETCH(bool, wordsWhole);
        const ChatRowLayout layout = ChatRowLayout::make(*row("1", "3", text), false, ChatRowLayout::Written::Relayed);
        const QStringList lines = drawnLines(layout);
        QVERIFY2(lines.size() > 1, qPrintable(lines.join(QLatin1Char('|'))));
        // As many lines drawn as measured (heights differ at most by the leading of a line).
        const qreal lineHeight = QFontMetricsF(TextMeasure::systemFont(ChatRowLayout::TextFontSize)).height();
        QVERIFY2(qAbs(layout.staticText.size().height() - layout.label.height()) < lineHeight / 2,
                 qPrintable(QStringLiteral("%1 drawn, %2 measured")
                                .arg(layout.staticText.size().height())
                                .arg(layout.label.height())));
        if (!wordsWhole)
            return;
        // Every line ends at a space or a line break, never inside a word.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            const QChar last = lines.at(i).back();
            QVERIFY2(last.isSpace() || last == QChar::LineSeparator, qPrintable(lines.join(QLatin1Char('|'))));
        }
    }

    void rowsFindTheirPlace()
    {
        Conversation conversation;
        conversation.replaceAll({row("10", "3", "a"), row("11", "12", "b")});
        // Own rows go in front of the other member's typing row, which stays last and single.
        QCOMPARE(conversation.appendTyping(Conversation::typingRow(3, "12")), 2);
        QCOMPARE(conversation.appendTyping(Conversation::typingRow(3, "12")), -1);
        QCOMPARE(conversation.insertOwn(row("", "12", "mine")), 2);
        QCOMPARE(shape(conversation), QStringLiteral("10 11 n t"));
        // An incoming row takes the typing row's place.
        QVERIFY(conversation.removeTrailingTyping());
        QVERIFY(!conversation.removeTrailingTyping());
        conversation.append(row("13", "3", "c"));
        QCOMPARE(shape(conversation), QStringLiteral("10 11 n 13"));
        // A row that did not leave stays through a reload of the newest page; the typing row goes.
        const auto failed = row("", "12", "lost");
        conversation.insertOwn(failed, Conversation::Delivery::NotSent);
        conversation.appendTyping(Conversation::typingRow(3, "12"));
        conversation.replaceAll({row("20", "3", "x"), row("21", "12", "y")});
        QCOMPARE(shape(conversation), QStringLiteral("20 21 n!"));
        QCOMPARE(conversation.setDelivery(failed.get(), Conversation::Delivery::Sent), 2);
        QCOMPARE(conversation.setDelivery(row("", "1", "x").get(), Conversation::Delivery::Sent), -1);
        conversation.prependOlder({row("18", "3", "o"), row("19", "3", "p")});
        QCOMPARE(shape(conversation), QStringLiteral("18 19 20 21 n"));
    }

    // What came while the newest page was on its way stays after it, once: rows the page already
    // holds are not doubled, rows from before the request are the page's to show, rows still
    // leaving stay whatever their age.
    void aNewestPageKeepsWhatCameMeanwhile_data()
    {
        QTest::addColumn<QStringList>("page"); // "<from>:<text>"
        QTest::addColumn<QString>("shape");
        QTest::addRow("page without them") << QStringList{"3:x", "12:y"} << "20 21 n:early~ n:live n:mine";
        QTest::addRow("page holds the sent one") << QStringList{"3:x", "12:mine"} << "20 21 n:early~ n:live";
        QTest::addRow("page holds both") << QStringList{"3:live", "12:mine"} << "20 21 n:early~";
        QTest::addRow("the same text from the other member")
            << QStringList{"3:mine", "3:x"} << "20 21 n:early~ n:live n:mine";
    }
    void aNewestPageKeepsWhatCameMeanwhile()
    {
        QFETCH(QStringList, page);
        Conversation conversation;
        conversation.replaceAll({row("10", "3", "a")});
        conversation.insertOwn(row("", "12", "before"));
        conversation.insertOwn(row("", "12", "early"), Conversation::Delivery::Sending);
        const quint64 since = conversation.mark();
        conversation.append(row("", "3", "live"));
        conversation.insertOwn(row("", "12", "mine"));
        conversation.appendTyping(Conversation::typingRow(3, "12"));

        MessageList messages;
        for (int i = 0; i < page.size(); ++i)
            messages << row(QString::number(20 + i), page.at(i).section(':', 0, 0), page.at(i).section(':', 1));
        conversation.replaceAll(messages, since);
        QStringList parts;
        for (const Conversation::Row &r : conversation.rows()) {
            QString part = r.message->mID.value_or(QStringLiteral("n:") + r.message->mText.value_or(QString()));
            if (r.delivery == Conversation::Delivery::Sending)
                part += QLatin1Char('~');
            parts << part;
        }
        QTEST(parts.join(QLatin1Char(' ')), "shape");
    }

    void olderPagesStartAtTheOldestRowWithAnId_data()
    {
        QTest::addColumn<QStringList>("ids"); // "" for a row sent from here
        QTest::addColumn<QString>("mid");
        QTest::addRow("no rows") << QStringList{} << QString();
        QTest::addRow("oldest has an id") << QStringList{"35", "36"} << "35";
        QTest::addRow("own rows first") << QStringList{"", "", "40", "41"} << "40";
        QTest::addRow("only own rows") << QStringList{"", ""} << QString();
    }
    void olderPagesStartAtTheOldestRowWithAnId()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, mid);
        Conversation conversation;
        for (const QString &id : ids)
            conversation.insertOwn(row(id, "12", "t"));
        QCOMPARE(conversation.oldestMessageId(), mid);
    }

    // A window paged up and down again through a history of numbered rows: a page that lands twice
    // or overlaps what is held adds only the rows not held; what went out below is asked again
    // from the id of the row after it, or counted back from the newest where rows carry none.
    void pagesLandOnceWhereverTheyOverlap()
    {
        const auto page = [](int from, int to) {
            MessageList list;
            for (int id = from; id < to; ++id)
                list << row(QString::number(id), "3", QString::number(id));
            return list;
        };
        const auto ids = [](const Conversation &conversation) {
            QList<int> list;
            for (const Conversation::Row &r : conversation.rows())
                list << r.message->mID.value_or("0").toInt();
            return list;
        };
        const auto consecutive = [&](const Conversation &conversation, int first, int count) {
            QList<int> expected;
            for (int i = 0; i < count; ++i)
                expected << first + i;
            return ids(conversation) == expected;
        };
        const int window = int(Conversation::MaxRows);
        Conversation conversation;
        conversation.replaceAll(page(1000, 1010));
        // Up: full pages, one of them twice, one overlapping.
        QCOMPARE(conversation.prependOlder(page(950, 1000), 50), 50);
        QCOMPARE(conversation.prependOlder(page(950, 1000), 50), 0);
        QCOMPARE(conversation.prependOlder(page(930, 960), 30), 20);
        QVERIFY(conversation.olderPagedOut());
        for (int first = 880; first >= 780; first -= 50)
            conversation.prependOlder(page(first, first + 50), 50);
        QVERIFY(consecutive(conversation, 780, window));
        QCOMPARE(conversation.newerPagedOut(), 1010 - 980);
        // A page shorter than asked holds the first row.
        conversation.prependOlder(page(770, 780), 50);
        QVERIFY(!conversation.olderPagedOut());
        QVERIFY(consecutive(conversation, 770, window));

        // Down: from the id of the row after the rows wanted.
        std::optional<Conversation::Page> next = conversation.newerPage(25);
        QVERIFY(next);
        QCOMPARE(next->size, 25);
        QCOMPARE(next->mid, QStringLiteral("995"));
        QCOMPARE(conversation.appendNewer(page(970, 995)), 25);
        QCOMPARE(conversation.appendNewer(page(970, 995)), 0);
        QCOMPARE(conversation.appendNewer(page(990, 1000)), 5);
        QVERIFY(consecutive(conversation, 800, window));
        next = conversation.newerPage(25);
        QVERIFY(next && next->mid.isEmpty());
        // The last rows reach the newest: counted back from it, the page right after the window.
        QCOMPARE(next->size * (next->page - 1), conversation.newerPagedOut() - next->size);
        QCOMPARE(conversation.appendNewer(page(1000, 1010)), 10);
        QCOMPARE(conversation.newerPagedOut(), 0);
        QVERIFY(consecutive(conversation, 810, window));

        // While the end is not held, a row received is counted, not shown; an own row is the
        // screen's to place after it asked for the newest rows.
        conversation.prependOlder(page(760, 810), 50);
        QCOMPARE(conversation.append(row("", "3", "live")), -1);
        QCOMPARE(conversation.newerPagedOut(), 51);
        QCOMPARE(conversation.appendTyping(Conversation::typingRow(3, "12")), -1);
    }

    // A thread kept whole: the window moves over it with no request, both ways, within its
    // ceiling, and every row is reached once.
    void aThreadKeptAsideIsPagedLocally()
    {
        constexpr int Count = 1040;
        MessageList thread;
        for (int i = 0; i < Count; ++i)
            thread << row(QString(), "3", QString::number(i));
        Conversation conversation;
        conversation.setThread(thread);
        QVERIFY(conversation.holdsThread());
        QCOMPARE(conversation.size(), int(Conversation::MaxRows));
        QCOMPARE(conversation.threadRowsAbove(), Count - int(Conversation::MaxRows));
        QCOMPARE(conversation.at(conversation.size() - 1).message->mText, QStringLiteral("1039"));
        int moved = 0;
        while (conversation.threadRowsAbove() > 0)
            moved += conversation.pageLocally(-50);
        QCOMPARE(moved, Count - int(Conversation::MaxRows));
        QCOMPARE(conversation.at(0).message->mText, QStringLiteral("0"));
        for (int i = 1; i < conversation.size(); ++i)
            QCOMPARE(conversation.at(i).message->mText->toInt(), conversation.at(i - 1).message->mText->toInt() + 1);
        // An own mail goes to the end of the thread, and shows once the window is there.
        QCOMPARE(conversation.append(row(QString(), "12", "mine")), -1);
        conversation.showThreadEnd();
        QCOMPARE(conversation.at(conversation.size() - 1).message->mText, QStringLiteral("mine"));
        QCOMPARE(conversation.threadRowsBelow(), 0);
        QVERIFY(conversation.bytes() <= Conversation::MaxBytes);
    }
};

QUORVIA_TEST_MAIN(TestConversationRows)
#include "tst_conversationrows.moc"
