#pragma once

// Helpers of the feed screen suites: the signed-in member, the phrases the screens show, a
// navigation stack in a shown window, and a picture picker that answers at once.

#include "core/entities.h"
#include "core/entitystore.h"
#include "core/phrases.h"
#include "core/sessionstate.h"
#include "feedtests.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "platform/notificationcenter.h"
#include "platform/ui/animations.h"
#include "platform/ui/imagepicker.h"
#include "platform/ui/navigationcontroller.h"

#include <QApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

namespace screentesting {

// The demo account of the fixture site as the signed-in member.
inline std::shared_ptr<User> signInDemoMember(const fixture::FixtureSite &site)
{
    const fixture::DemoMember &account = fixture::demoAccount();
    auto user = EntityStore::shared().create<User>();
    user->uID = account.id;
    user->uFullName = account.fullName;
    user->uImage = site.pictureUrl(QStringLiteral("member-%1").arg(account.id));
    SessionState::shared().userGlobal = user;
    return user;
}

inline const QString Prompt = QStringLiteral("What's on your mind?");

inline void installPhrases()
{
    Phrases::setPhraseDict(QVariantMap{
        {QStringLiteral("feed.what_s_on_your_mind"), QStringLiteral("What&#039;s on your mind?")},
        {QStringLiteral("accountapi.post_status"), QStringLiteral("Post Status")},
        {QStringLiteral("accountapi.done"), QStringLiteral("Done")},
        {QStringLiteral("user.photo"), QStringLiteral("Photo")},
        {QStringLiteral("profile.albums"), QStringLiteral("Albums")},
        {QStringLiteral("privacy.everyone"), QStringLiteral("Everyone")},
        {QStringLiteral("privacy.friends"), QStringLiteral("Friends")},
        {QStringLiteral("privacy.friends_of_friends"), QStringLiteral("Friends of Friends")},
        {QStringLiteral("privacy.only_me"), QStringLiteral("Only Me")},
        {QStringLiteral("core.cancel"), QStringLiteral("Cancel")},
        {QStringLiteral("accountapi.choose_from_library"), QStringLiteral("Choose from Library")},
        {QStringLiteral("accountapi.take_photo"), QStringLiteral("Take Photo")},
        {QStringLiteral("feed.comments"), QStringLiteral("Comments")},
        {QStringLiteral("feed.write_a_comment"), QStringLiteral("Write a comment...")},
        {QStringLiteral("comment.view_previous_comments"), QStringLiteral("View previous comments")},
        {QStringLiteral("feed.like"), QStringLiteral("Like")},
        {QStringLiteral("feed.unlike"), QStringLiteral("Unlike")},
        {QStringLiteral("feed.comment"), QStringLiteral("Comment")},
        {QStringLiteral("feed.share"), QStringLiteral("Share")},
        {QStringLiteral("blog.post"), QStringLiteral("Post")},
        {QStringLiteral("accountapi.social"), QStringLiteral("Social")},
        {QStringLiteral("share.message"), QStringLiteral("Say something about this...")},
        {QStringLiteral("share.on_your_wall"), QStringLiteral("On your wall")},
        {QStringLiteral("share.on_a_friend_s_wall"), QStringLiteral("On a friend&#039;s wall")},
    });
}

// The fixture site with the demo member signed in under `token`, the screens' phrases, and
// animations that end at once.
inline std::unique_ptr<fixture::FixtureSite> start(const QString &token, std::shared_ptr<User> *member = nullptr)
{
    std::unique_ptr<fixture::FixtureSite> site = testsupport::startSignedIn(token);
    std::shared_ptr<User> signedIn = signInDemoMember(*site);
    if (member)
        *member = signedIn;
    installPhrases();
    Animations::setDurationScale(0);
    return site;
}

// While it lives, a push or pop slides for minutes, so an answer released right after Back lands
// while the screen left still exists; it ends the slide and restores the pace when it goes.
class SlowSlides
{
public:
    explicit SlowSlides(NavigationController *navigation)
        : m_navigation(navigation)
        , m_scale(Animations::durationScale())
    {
        Animations::setDurationScale(200);
    }
    ~SlowSlides()
    {
        m_navigation->finishTransition();
        Animations::setDurationScale(m_scale);
    }
    SlowSlides(const SlowSlides &) = delete;
    SlowSlides &operator=(const SlowSlides &) = delete;

private:
    NavigationController *m_navigation;
    qreal m_scale;
};

// Counts "StatusUploaded" while it lives.
class UploadedCounter : public QObject
{
public:
    UploadedCounter()
    {
        NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("StatusUploaded"),
                                                        [this](const NamedNotification &) { ++count; });
    }
    int count = 0;
};

// A bottom screen with `screen` pushed over it, in a shown, active window.
class Stack
{
public:
    explicit Stack(ViewController *screen)
        : root(new ViewController)
        , navigation(new NavigationController(root))
    {
        navigation->resize(ViewController::DefaultSize);
        navigation->show();
        navigation->activateWindow();
        QApplication::setActiveWindow(navigation.get());
        navigation->pushViewController(screen, false);
        navigation->finishTransition();
    }

    ViewController *top() const { return navigation->topViewController(); }
    bool shows(const ViewController *screen) const { return navigation->viewControllers().contains(screen); }

    ViewController *root;
    std::unique_ptr<NavigationController> navigation;
};

// Answers at once with the pictures it holds (at most as many as the picker allows); an empty
// list is a cancelled picker. Installed while it lives.
class PickerDouble : public ImagePicker::Backend
{
public:
    PickerDouble() { ImagePicker::setBackend(this); }
    ~PickerDouble() override { ImagePicker::setBackend(nullptr); }

    bool isSourceAvailable(ImagePicker::Source source) override
    {
        return source == ImagePicker::Source::PhotoLibrary || hasCamera;
    }
    void pick(ImagePicker::Source source, int maxCount, QWidget *, ImagePicker::Picked picked) override
    {
        sources << source;
        maxCounts << maxCount;
        if (!files.isEmpty() && source == ImagePicker::Source::PhotoLibrary) {
            ImagePicker::loadAside(files, maxCount, qApp,
                                   [picked](const QList<QImage> &images) { picked(images, int(images.size())); });
            return;
        }
        const QList<QImage> held = pictures.mid(0, maxCount);
        picked(held, chosen.value_or(int(held.size())));
    }

    bool hasCamera = true;
    QList<QImage> pictures;
    // When set, the library reads these files, as the machine's picker does (the pictures then
    // know their files), and `pictures` is what the camera takes.
    QStringList files;
    // How many the member chose, when more than the picker holds (the pictures are the first ones).
    std::optional<int> chosen;
    QList<ImagePicker::Source> sources;
    QList<int> maxCounts;
};

// A small picture of one colour.
inline QImage picture(QRgb colour, int side = 48)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

inline QList<QImage> pictures(int count)
{
    QList<QImage> list;
    for (int i = 0; i < count; ++i)
        list << picture(qRgb(40 * i, 120, 255 - 40 * i));
    return list;
}

// The album picker's announcement of an album chosen.
inline void chooseAlbum(int albumId, const QString &name)
{
    auto album = EntityStore::shared().create<Album>();
    album->alID = albumId;
    album->alName = name;
    NotificationCenter::defaultCenter().post(QStringLiteral("SelectAlbumCompletely"), nullptr,
                                             {{QStringLiteral("album"), QVariant::fromValue(album)}});
}

// The fields of a posted request: "key" must hold the value, "!key" must be absent, and "val.key"
// is read inside the JSON object of the "val" field (page and event posts).
inline void verifyFields(const fixture::Request &request, const feedtests::Params &fields)
{
    const QJsonObject val = QJsonDocument::fromJson(request.param(QStringLiteral("val")).toUtf8()).object();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        QString key = it.key();
        if (key.startsWith(QLatin1Char('!'))) {
            key.remove(0, 1);
            QVERIFY2(!request.hasParam(key), qPrintable(key));
        } else if (key.startsWith(QLatin1StringView("val."))) {
            QCOMPARE(val.value(key.mid(4)).toString(), it.value());
        } else {
            QVERIFY2(request.hasParam(key), qPrintable(key));
            QCOMPARE(request.param(key), it.value());
        }
    }
}

}
