// Answers that feed an open conversation, far larger than what was asked, from a chat server on the
// fixture site: a history page of 100,000 rows for the newest 6 while messages arrive, a mail thread
// of 10,000 mails, and a sticker group list past the answer's old ceiling. The window takes what was asked (or what the
// table of bounds keeps), and no turn of its thread takes more entities than a slice.
#include "core/entities.h"
#include "core/entitystore.h"
#include "core/sessionstate.h"
#include "fixture-site/fixturesite.h"
#include "messages/chatviewcontroller.h"
#include "platform/secretstore.h"
#include "platform/sessionbounds.h"
#include "platform/settings.h"
#include "platform/slicedadoption.h"
#include "platform/ui/navigationcontroller.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

namespace {

constexpr qint32 Me = 1;
constexpr qint32 Marco = 2;
const QString SiteKey = QStringLiteral("answers-site-key");
const QString MessageKey = QStringLiteral("answers-message-key");

// The most entities the store took in one turn of the event loop while it is watched: what the
// window's thread adopted from an answer in that turn.
class TurnWatch : public QObject
{
public:
    TurnWatch()
    {
        m_last = EntityStore::shared().pendingCount();
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const int now = EntityStore::shared().pendingCount();
            m_most = std::max(m_most, now - m_last);
            m_last = now;
        });
        m_timer.start();
    }
    int most() const { return m_most; }

private:
    QTimer m_timer;
    int m_last = 0;
    int m_most = 0;
};

struct Shown
{
    explicit Shown(ChatViewController *screen)
        : navigation(new ViewController)
    {
        navigation.resize(ViewController::DefaultSize);
        navigation.show();
        QApplication::setActiveWindow(&navigation);
        navigation.pushViewController(screen, false);
        navigation.finishTransition();
    }
    NavigationController navigation;
};

ChatViewController *chatWithMarco()
{
    auto marco = EntityStore::shared().create<User>();
    marco->uID = Marco;
    marco->uFullName = QStringLiteral("Marco Bellandi");
    auto *screen = new ChatViewController;
    screen->setCurrentFriend(marco);
    return screen;
}

QStringList texts(const ChatViewController &screen)
{
    QStringList list;
    for (const Conversation::Row &row : screen.conversation().rows())
        list << row.message->mText.value_or(QString());
    return list;
}

} // namespace

class TestConversationAnswers : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

    QString historyPath() const { return QLatin1Char('/') + SiteKey + QStringLiteral("/chat/get/"); }
    QString groupsPath() const { return QLatin1Char('/') + MessageKey + QStringLiteral("/stickers"); }

private slots:
    void initTestCase()
    {
        m_site = testsupport::startSite(false);
        QVERIFY(m_site);
        // The fixture site stands in for the chat server's plain requests.
        Settings::standard().setInteger(QStringLiteral("userID"), Me);
        Settings::standard().setString(QStringLiteral("chatServerUrl"), m_site->url());
        Settings::standard().setString(QStringLiteral("chatServerKey"), SiteKey);
        SecretStore::shared().setValue(SecretStore::MessageKey, MessageKey);
        // The mail thread is the site's, asked under a login token.
        SecretStore::shared().setValue(SecretStore::Token, QStringLiteral("answers-token"));
        m_site->onPath(historyPath(), [](const fixture::Request &) {
            return fixture::Response::json(QJsonObject{{"logs", QJsonArray{}}});
        });
        m_site->onPath(groupsPath(), [](const fixture::Request &) { return fixture::Response::json(QJsonArray{}); });
    }

    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    // The chat server answers the request for the newest page with far more rows than asked,
    // while the other member's messages arrive: the conversation holds the newest rows asked for,
    // then every message that arrived, in order; the rest of the answer is never taken in, in
    // any turn.
    void aHugeHistoryPageAdoptsWhatWasAsked_data()
    {
        QTest::addColumn<int>("answered");
        QTest::addColumn<int>("arriving");
        QTest::addRow("100,000 rows, 40 arriving") << 100000 << 40;
        QTest::addRow("2,000 rows, none arriving") << 2000 << 0;
    }

    void aHugeHistoryPageAdoptsWhatWasAsked()
    {
        QFETCH(int, answered);
        QFETCH(int, arriving);
        QJsonArray logs;
        for (int i = 1; i <= answered; ++i)
            logs.append(QJsonObject{{"id", QString::number(i)},
                                    {"from", i % 2 ? Marco : Me},
                                    {"to", i % 2 ? Me : Marco},
                                    {"text", QStringLiteral("history %1").arg(i)}});
        bool released = false;
        fixture::Response page = fixture::Response::json(QJsonObject{{"logs", logs}});
        // The page leaves once the messages below have arrived: they are newer than it.
        page.heldUntil = [&released] { return released; };
        m_site->scriptNext(historyPath(), page);

        auto *screen = chatWithMarco();
        TurnWatch watch;
        Shown shown(screen);
        QTRY_VERIFY_WITH_TIMEOUT(!m_site->requestsFor(historyPath()).isEmpty(), testsupport::EventTimeoutMs);
        const fixture::Request asked = m_site->requestsFor(historyPath()).constLast();
        const int size = asked.param(QStringLiteral("size")).toInt();
        QCOMPARE(size, ChatViewController::PageSize);
        QStringList expected;
        for (int i = answered - size + 1; i <= answered; ++i)
            expected << QStringLiteral("history %1").arg(i);
        for (int i = 0; i < arriving; ++i) {
            const QString text = QStringLiteral("live %1").arg(i);
            screen->receiveMessageWithMessageContent(text, Marco);
            expected << text;
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE_WITH_TIMEOUT(screen->conversation().size(), arriving, testsupport::EventTimeoutMs);
        released = true;
        QTRY_COMPARE_WITH_TIMEOUT(texts(*screen), expected, testsupport::EventTimeoutMs);
        QVERIFY2(watch.most() <= SlicedAdoption::SliceRows,
                 qPrintable(QStringLiteral("%1 entities taken in one turn").arg(watch.most())));
    }

    // A mail thread of 10,000 mails comes whole: the window shows its newest mails and keeps the
    // rest aside, and no turn of its thread takes more entities than a slice.
    void aHugeMailThreadIsTakenInSlices()
    {
        constexpr int Mails = 10000;
        QJsonArray thread;
        for (int i = 0; i < Mails; ++i)
            thread.append(QJsonObject{{"user_id", QString::number(i % 2 ? Marco : Me)},
                                      {"text", QStringLiteral("mail %1").arg(i)}});
        m_site->scriptNext(QStringLiteral("accountapi.getThread"), fixture::Response::output(thread));
        SessionState::shared().isMailModuleExisted = true;
        const auto chatMode = qScopeGuard([] { SessionState::shared().isMailModuleExisted = false; });
        auto *screen = chatWithMarco();
        auto mail = EntityStore::shared().create<Mail>();
        mail->mThreadID = 40;
        mail->mUserID = Marco;
        screen->setCurrentMail(mail);

        TurnWatch watch;
        Shown shown(screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen->conversation().holdsThread(), testsupport::EventTimeoutMs);
        QCOMPARE(texts(*screen).constLast(), QStringLiteral("mail %1").arg(Mails - 1));
        // It opens on its newest mail, where scrolling up pages the older ones in.
        TableView *table = screen->messageTableView();
        QTRY_VERIFY_WITH_TIMEOUT(table->contentOffset() > 0 &&
                                     table->contentOffset() >= table->contentHeight() - table->viewport()->height() - 1,
                                 testsupport::EventTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(screen->conversation().threadRowsAbove() + screen->conversation().size(), Mails,
                                  testsupport::EventTimeoutMs);
        QCOMPARE(texts(*screen).constLast(), QStringLiteral("mail %1").arg(Mails - 1));
        QVERIFY2(watch.most() <= SlicedAdoption::SliceRows,
                 qPrintable(QStringLiteral("%1 entities taken in one turn").arg(watch.most())));
    }

    // A sticker group list far past what the strip offers, and past the byte ceiling an answer
    // once had (10,000 groups, over a MiB): its first groups are offered, as for a shorter list,
    // and nothing says the panel failed.
    void aStickerAnswerPastItsCeilingOffersItsFirstGroups()
    {
        const SessionBounds::Bound &bound = SessionBounds::of(SessionBounds::Held::StickerGroups);
        QJsonArray groups;
        for (int id = 1; id <= 10000; ++id)
            groups.append(QJsonObject{{"id", id},
                                      {"name", QStringLiteral("Group %1 of a long list of sticker groups").arg(id)},
                                      {"thumb_50", m_site->pictureUrl(QStringLiteral("group-%1").arg(id))}});
        const QByteArray answer = QJsonDocument(groups).toJson(QJsonDocument::Compact);
        QVERIFY(answer.size() > SessionBounds::MiB);
        m_site->scriptNext(groupsPath(), fixture::Response::json(groups));

        auto *screen = chatWithMarco();
        Shown shown(screen);
        QTRY_COMPARE_WITH_TIMEOUT(screen->stickerGroupButtons().size(), qsizetype(bound.count),
                                  testsupport::EventTimeoutMs);
        QCOMPARE(screen->currentStickerGroups().constFirst().stickerGroupId, 1);
        QCOMPARE(screen->currentStickerGroups().constLast().stickerGroupId, qint32(bound.count));
        screen->emoButtonPressed();
        QVERIFY(screen->stickerFailureLabel()->isHidden());
    }
};

QUORVIA_TEST_MAIN(TestConversationAnswers)
#include "tst_conversationanswers.moc"
