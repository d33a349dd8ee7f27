#include "fixture-site/demodata.h"

#include "fixture-site/fixturesite.h"

#include <QJsonArray>

#include <iterator>

namespace fixture {

namespace {

DemoMember member(int id, const char *fullName, const char *userName)
{
    const QString user = QString::fromLatin1(userName);
    return {id, QString::fromUtf8(fullName), user, user + QStringLiteral("@quorvia.test"),
            QStringLiteral("pictures/member-%1.png").arg(id)};
}

}

QStringList demoPostMethods()
{
    QStringList methods;
    for (const char *method :
         {"updateStatus", "addPhoto", "addMultiPhoto", "addAlbum", "postShare", "comment", "like", "unlike",
          "deleteFeed", "postEvent", "updateRSVP", "sendEmail", "addThread", "addPost", "addListing",
          "addFriendRequest", "approveFriendRequest", "denyFriendRequest", "uploadProfilePic"})
        methods.append(QStringLiteral("accountapi.") + QLatin1StringView(method));
    return methods;
}

QString demoCommentText(bool photo, int itemId, int index)
{
    static const char *const onPhotos[] = {
        "What a light! Where was this taken?",
        "Love the colours in this one.",
        "This should be framed.",
        "Is that the old pier? It looks so different now.",
        "Great shot, the sky is unreal.",
        "I remember that day, so much fun.",
        "You all look so happy here.",
        "Which camera do you use?",
    };
    static const char *const onPosts[] = {
        "Count me in!",
        "Thanks for sharing, good to know.",
        "Haha, same here.",
        "I'll bring coffee next time.",
        "Sounds lovely, wish I'd been there.",
        "Congratulations, well deserved!",
        "Let me know if you need a hand.",
        "See you on Saturday then.",
        "Agreed, the new place is great.",
        "Oh no, hope it gets better soon.",
    };
    // The photo's id picks the first line, so two photos seldom open on the same comment.
    if (photo)
        return QString::fromUtf8(onPhotos[(itemId * 3 + index) % std::size(onPhotos)]);
    return QString::fromUtf8(onPosts[(itemId + index) % std::size(onPosts)]);
}

const QList<DemoMember> &demoMembers()
{
    static const QList<DemoMember> members = [] {
        QList<DemoMember> list{
            member(1, "Dana Whitfield", "demo"),
            member(2, "Marco Bellandi", "marco.bellandi"),
            member(3, "Aiko Tanabe", "aiko.tanabe"),
            member(4, "Priya Raman", "priya.raman"),
            member(5, "Tomás Ferreira", "tomas.ferreira"),
            member(6, "Lena Vogt", "lena.vogt"),
            member(7, "Samuel Okafor", "samuel.okafor"),
            member(8, "Ingrid Halvorsen", "ingrid.halvorsen"),
            member(9, "Yusuf Demir", "yusuf.demir"),
            member(10, "Chloé Marchand", "chloe.marchand"),
            member(11, "Nikolai Petrov", "nikolai.petrov"),
            member(12, "Grace O'Connell", "grace.oconnell"),
        };
        return list;
    }();
    return members;
}

const DemoMember &demoAccount()
{
    return demoMembers().first();
}

QString demoPassword()
{
    return QStringLiteral("demo1234");
}

DemoRelation demoRelation(int id)
{
    DemoRelation relation;
    if (id == demoAccount().id)
        return relation;
    switch (id) {
    case 2:
        relation.isFriend = true;
        break;
    case 3:
        relation.hasCover = false;
        break;
    case 4:
        relation.isFriendRequested = true;
        break;
    case 5:
        relation.isFriend = true;
        relation.isFriendRequested = true;
        relation.hasCover = false;
        break;
    default:
        relation.isFriend = id % 2 == 0;
        relation.hasCover = id % 3 != 0;
        break;
    }
    relation.mutualFriends = relation.isFriend ? id % 5 + 1 : 0;
    return relation;
}

const DemoMember *demoMember(int id)
{
    for (const DemoMember &m : demoMembers()) {
        if (m.id == id)
            return &m;
    }
    return nullptr;
}

QString absolute(const FixtureSite &site, const QString &relative)
{
    QString path = relative;
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return site.url() + path;
}

QString timePhrase(int minutesAgo)
{
    const auto phrase = [](int count, const QString &unit) {
        return QStringLiteral("%1 %2%3 ago").arg(count).arg(unit, count == 1 ? QString() : QStringLiteral("s"));
    };
    if (minutesAgo < 1)
        return QStringLiteral("just now");
    if (minutesAgo < 60)
        return phrase(minutesAgo, QStringLiteral("minute"));
    if (minutesAgo < MinutesPerDay)
        return phrase(minutesAgo / 60, QStringLiteral("hour"));
    return phrase(minutesAgo / MinutesPerDay, QStringLiteral("day"));
}

QJsonValue resolveAddresses(const QJsonValue &value, const FixtureSite &site)
{
    if (value.isString()) {
        const QString text = value.toString();
        if (text.startsWith(QLatin1StringView("pic:")))
            return site.pictureUrl(text.mid(4));
        if (text.startsWith(QLatin1StringView("site:")))
            return QString(site.url() + text.mid(5));
        return value;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            array[i] = resolveAddresses(array.at(i), site);
        return array;
    }
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = resolveAddresses(it.value(), site);
        return object;
    }
    return value;
}

}
