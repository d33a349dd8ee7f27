#include "support/testsupport.h"

#include "platform/notificationcenter.h"
#include "platform/paths.h"
#include "platform/ui/alert.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/clickguard.h"
#include "platform/ui/imagepicker.h"
#include "platform/ui/imageview.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/pictures.h"
#include "platform/ui/progressview.h"
#include "platform/ui/tableview.h"
#include "platform/ui/textmeasure.h"
#include "platform/ui/viewcontroller.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTextLayout>
#include <QThreadPool>
#include <QVBoxLayout>

#include <cstring>

namespace {

// Answers from a fixed list instead of opening dialogs.
class FakePickers : public ImagePicker::Backend
{
public:
    // Decides whether isSourceAvailable reports the camera; missingCameraShowsTheAlert turns it on
    // halfway through to move from the alert to a real pick.
    bool camera = false;
    // Images handed back by pick, first ones first; pick passes at most maxCount of them.
    QList<QImage> answer;
    // Counts calls to pick, so a test can prove the backend was never asked for an unavailable
    // source.
    int opened = 0;
    bool isSourceAvailable(ImagePicker::Source source) override
    {
        // The photo library is always reported available; any other source, such as Camera, only
        // while camera is set.
        return source == ImagePicker::Source::PhotoLibrary || camera;
    }
    void pick(ImagePicker::Source, int maxCount, QWidget *, ImagePicker::Picked picked) override
    {
        ++opened;
        // mid(0, maxCount) keeps the leading images: six answers with maxCount 4 give four, and
        // two answers with maxCount 4 give both.
        const QList<QImage> held = answer.mid(0, maxCount);
        // Answers at once, inside present, so the test can check the result right after present
        // returns; with chosen unset the chosen count equals the count held, which is the case
        // where no kept-first alert is expected.
        picked(held, chosen.value_or(int(held.size())));
    }
    // How many the member chose, when more than the picker holds.
    std::optional<int> chosen;
};

// An 8 by 8 opaque image in one colour; tests read pixel (0, 0) to tell which image came back and
// in what order.
QImage solid(QColor color)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

}

class TestStandIns : public QObject
{
    Q_OBJECT

private slots:
    // With the scale at zero, animations finish inside the call that starts them, which
    // zeroDurationAnimationEndsAtOnce relies on; screenSlidingAwayTakesNoClicks raises it to 1 and
    // restores 0 afterwards.
    void initTestCase() { Animations::setDurationScale(0); }

    void alertButtonIndices_data();
    void alertButtonIndices();
    void alertAnswerNeedsLivingParent();
    void overlayAlertAnswersThroughItsButtons();
    void escapeCancelsTheOverlayAlert();
    void keyboardTakesNoRoomByDefault();
    void keyboardFollowsFocusIntoTextFields();
    void pickerKeepsOrderAndLimit();
    void pickerReadsOffTheMainThread();
    void pickedThumbnailsKeepTheirColours_data();
    void pickedThumbnailsKeepTheirColours();
    void pickerSaysWhenItKeepsTheFirst_data();
    void pickerSaysWhenItKeepsTheFirst();
    void missingCameraShowsTheAlert();
    void pickerOpensInAFolderThatExists_data();
    void pickerOpensInAFolderThatExists();
    void zeroDurationAnimationEndsAtOnce();
    void namedPictures_data();
    void namedPictures();
    void opaquePicturesTakeTheWindowsFormat_data();
    void opaquePicturesTakeTheWindowsFormat();
    void keptArtworkIsDrawnAgainWhenItCannotBeTrusted_data();
    void keptArtworkIsDrawnAgainWhenItCannotBeTrusted();
    void pictureViewShowsWhatItWasLastGiven_data();
    void pictureViewShowsWhatItWasLastGiven();
    void progressStaysInRange_data();
    void progressStaysInRange();
    void textWrapsAtWordsOrInsideLongWords();
    void quickWrapGivesTheSameLines_data();
    void quickWrapGivesTheSameLines();
    void buttonTitleShrinksInProportion();
    void checkmarkLeavesRoomForText();
    void doubleClickActsOnceWhereTheFirstClickChangedThings();
    void clickRunsOverScreens_data();
    void clickRunsOverScreens();
    void screenSlidingAwayTakesNoClicks();
};

// Rows give the expected button order: a plain alert puts cancel first (index 0), an action sheet
// puts it after the others, and an empty cancel title gives no cancel button and a cancel index of
// -1.
void TestStandIns::alertButtonIndices_data()
{
    QTest::addColumn<bool>("sheet");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("cancelIndex");
    QTest::addRow("alert with OK") << false << "OK" << QStringList() << QStringList{"OK"} << 0;
    QTest::addRow("alert with others") << false << "Cancel" << QStringList{"Retry", "Help"}
                                       << QStringList{"Cancel", "Retry", "Help"} << 0;
    QTest::addRow("sheet: delete, report, cancel")
        << true << "Cancel" << QStringList{"Delete", "Report"} << QStringList{"Delete", "Report", "Cancel"} << 2;
    QTest::addRow("sheet without cancel") << true << "" << QStringList{"Report"} << QStringList{"Report"} << -1;
}

void TestStandIns::alertButtonIndices()
{
    QFETCH(bool, sheet);
    QFETCH(QString, cancel);
    QFETCH(QStringList, others);
    QFETCH(QStringList, titles);
    QFETCH(int, cancelIndex);
    // For as long as recorder lives, the alerts shown can be counted and read back (titles, cancel
    // index) and answered through tap and tapButton.
    RecordingAlertPresenter recorder;
    QWidget parent;
    QList<int> answers;
    if (sheet)
        Alert::showActionSheet(QString(), cancel, others, &parent, [&answers](int i) { answers << i; });
    else
        Alert::show(QStringLiteral("Title"), QStringLiteral("Message"), &parent, cancel, others,
                    [&answers](int i) { answers << i; });
    QCOMPARE(recorder.count(), 1);
    QCOMPARE(recorder.last().buttonTitles(), titles);
    QCOMPARE(recorder.last().cancelIndex(), cancelIndex);
    // Tapping the last title must answer with its position: for the sheet row Delete, Report,
    // Cancel, tapping Cancel answers 2.
    recorder.tapButton(titles.last());
    QCOMPARE(answers, QList<int>{int(titles.size()) - 1});
    // An answered alert is not answered twice.
    recorder.tap(0);
    QCOMPARE(answers.size(), 1);
}

// The answer callback must not run once the alert's parent widget is gone.
void TestStandIns::alertAnswerNeedsLivingParent()
{
    RecordingAlertPresenter recorder;
    auto *parent = new QWidget;
    bool called = false;
    Alert::show(QString(), QStringLiteral("gone"), parent, QStringLiteral("OK"), {}, [&called](int) { called = true; });
    // The parent is destroyed before the tap, so any answer would reach a callback whose context
    // no longer exists.
    delete parent;
    recorder.tap(0);
    QVERIFY(!called);
}

void TestStandIns::overlayAlertAnswersThroughItsButtons()
{
    // The application's own alert is drawn inside the window and answers through its buttons.
    QWidget window;
    window.resize(320, 568);
    window.show();
    int answer = -1;
    Alert::showActionSheet(QString(), QStringLiteral("Cancel"), {QStringLiteral("Report")}, &window,
                           [&answer](int i) { answer = i; });
    auto buttons = window.findChildren<QPushButton *>();
    // The sheet has one other button and a cancel button, so two push buttons are expected under
    // the window; the test requires the first one found to answer 0.
    QCOMPARE(buttons.size(), 2);
    QTest::mouseClick(buttons.at(0), Qt::LeftButton);
    QCOMPARE(answer, 0);
    // QTRY_VERIFY keeps running the event loop until no overlay is left, so the overlay may be
    // removed after the click has returned.
    QTRY_VERIFY(window.findChildren<AlertOverlay *>().isEmpty());
}

void TestStandIns::escapeCancelsTheOverlayAlert()
{
    QWidget window;
    window.resize(320, 568);
    window.show();
    // The window must be exposed before the sheet is shown, so key clicks reach an overlay that is
    // on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window, testsupport::EventTimeoutMs));
    int answer = -1;
    Alert::showActionSheet(QString(), QStringLiteral("Cancel"), {QStringLiteral("Block"), QStringLiteral("Delete")},
                           &window, [&answer](int i) { answer = i; });
    AlertOverlay *sheet = window.findChild<AlertOverlay *>();
    QVERIFY(sheet);
    // Other keys leave it open; Escape answers with the cancel button, after the others.
    QTest::keyClick(sheet, Qt::Key_A);
    QCOMPARE(answer, -1);
    QTest::keyClick(sheet, Qt::Key_Escape);
    // Block is 0, Delete is 1 and Cancel follows them as 2, so Escape answers 2.
    QCOMPARE(answer, 2);
    QTRY_VERIFY(window.findChildren<AlertOverlay *>().isEmpty());

    // An alert without a cancel button stays until one of its buttons answers.
    answer = -1;
    Alert::show(QString(), QStringLiteral("Sent"), &window, QString(), {QStringLiteral("OK")},
                [&answer](int i) { answer = i; });
    AlertOverlay *alert = window.findChild<AlertOverlay *>();
    QVERIFY(alert);
    // This alert has an empty cancel title, so Escape must neither answer nor close the overlay.
    QTest::keyClick(alert, Qt::Key_Escape);
    QCOMPARE(answer, -1);
    QVERIFY(!window.findChildren<AlertOverlay *>().isEmpty());
}

// Run with the keyboard's height still zero: showing it then posts no notifications and leaves it
// hidden.
void TestStandIns::keyboardTakesNoRoomByDefault()
{
    ViewController window;
    auto *field = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window, testsupport::EventTimeoutMs));
    int posted = 0;
    QObject observer;
    // Both the will-show and the did-show notifications feed the same counter, so any posting at
    // all makes posted non-zero.
    for (const QString &name : {Keyboard::WillShowNotification, Keyboard::DidShowNotification})
        NotificationCenter::defaultCenter().addObserver(&observer, name,
                                                        [&posted](const NamedNotification &) { ++posted; });
    QCOMPARE(Keyboard::shared().height(), 0);
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    Keyboard::shared().show(&window);
    // The wait covers one keyboard animation at the current scale plus a 20 ms margin, so a late
    // notification would have arrived before the count is checked.
    QTest::qWait(Animations::scaled(Keyboard::AnimationDuration) + 20);
    QCOMPARE(posted, 0);
    QVERIFY(!Keyboard::shared().isVisible());
}

void TestStandIns::keyboardFollowsFocusIntoTextFields()
{
    // A non-zero height makes the keyboard take room; the scope guard sets it back to zero even
    // when a check returns early.
    Keyboard::shared().setHeight(Keyboard::Height);
    const auto restore = qScopeGuard([] { Keyboard::shared().setHeight(0); });
    // Any screen brings the keyboard monitor to life.
    ViewController window;
    // The button comes first in the focus chain, so the window opens without the keyboard.
    auto *button = new QPushButton(&window);
    // StrongFocus lets the button hold focus; created first, it is first in the focus chain, so
    // the window opens with a focused button and no keyboard.
    button->setFocusPolicy(Qt::StrongFocus);
    auto *field = new QLineEdit(&window);
    auto *readOnly = new QLineEdit(&window);
    readOnly->setReadOnly(true);
    auto *text = new QTextEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window, testsupport::EventTimeoutMs));
    QVERIFY(!Keyboard::shared().isVisible());

    QStringList events;
    QList<QRect> begins;
    QObject observer;
    for (const QString &name : {Keyboard::WillShowNotification, Keyboard::DidShowNotification,
                                Keyboard::WillHideNotification, Keyboard::DidHideNotification}) {
        NotificationCenter::defaultCenter().addObserver(
            &observer, name, [&events, &begins](const NamedNotification &n) {
                events << n.name;
                // The begin frame of each notification is kept next to its name, so the show and
                // the hide can be checked against the keyboard's height and position.
                begins << n.userInfo.value(Keyboard::FrameBeginKey).toRect();
            });
    }
    field->setFocus();
    // The notifications arrive through the event loop after the focus change, so the count is
    // polled rather than read at once.
    QTRY_COMPARE(events.size(), 2);
    QCOMPARE(events, (QStringList{Keyboard::WillShowNotification, Keyboard::DidShowNotification}));
    QCOMPARE(begins.first().height(), Keyboard::Height);
    QVERIFY(Keyboard::shared().isVisible());
    // Moving between text inputs keeps it up; a read-only field or a button takes it down.
    text->setFocus();
    // A fixed short wait rather than a poll: the check is that nothing more is posted when focus
    // moves between two editable inputs.
    QTest::qWait(20);
    QCOMPARE(events.size(), 2);
    readOnly->setFocus();
    QTRY_COMPARE(events.size(), 4);
    QCOMPARE(events.mid(2), (QStringList{Keyboard::WillHideNotification, Keyboard::DidHideNotification}));
    // A hide starts from where the keyboard stands: across the full width of a 320 by 568 screen,
    // 216 high, its top at 568 - 216 = 352.
    QCOMPARE(begins.at(2), QRect(0, 568 - 216, 320, 216));
    field->setFocus();
    QTRY_COMPARE(events.size(), 6);
    // Focus is on the editable field again, so only an explicit dismiss brings the keyboard down;
    // 8 events means one more will-hide and did-hide pair.
    Keyboard::dismiss(&window);
    QTRY_VERIFY(!Keyboard::shared().isVisible());
    QTRY_COMPARE(events.size(), 8);

    // The manager must report the value just set.
    KeyboardManager::sharedManager().setEnable(false);
    QVERIFY(!KeyboardManager::sharedManager().isEnabled());
}

// loadInOrder keeps the order of the paths it is given, skips a file it cannot read and stops at
// the limit.
void TestStandIns::pickerKeepsOrderAndLimit()
{
    QTemporaryDir dir;
    QStringList paths;
    const QList<QColor> colors{Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    for (int i = 0; i < colors.size(); ++i) {
        paths << dir.filePath(QStringLiteral("%1.png").arg(i));
        QVERIFY(solid(colors.at(i)).save(paths.last()));
    }
    // Chosen in the order blue, red, (unreadable), yellow, cyan, green with at most four kept.
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    // Opening for writing creates a zero-byte file, which exists but cannot be decoded as an
    // image.
    QFile(broken).open(QIODevice::WriteOnly);
    const QList<QImage> images =
        ImagePicker::loadInOrder({paths[2], paths[0], broken, paths[3], paths[4], paths[1]}, 4);
    // Six paths with one unreadable leave five images; the limit of 4 keeps blue, red, yellow and
    // cyan and drops the green that came last.
    QCOMPARE(images.size(), 4);
    const QList<QColor> expected{Qt::blue, Qt::red, Qt::yellow, Qt::cyan};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(images.at(i).pixelColor(0, 0), expected.at(i));
    // A limit of 1 keeps just one image even when all five paths can be read.
    QCOMPARE(ImagePicker::loadInOrder(paths, 1).size(), 1);
}

// What a strip shows of a picked picture is the same whatever the file's pixel format: a 1-bit
// or palette picture is smoothed as a 32-bit one is, not left in a grey dither.
void TestStandIns::pickedThumbnailsKeepTheirColours_data()
{
    // Each row names a format other than 32-bit, to be compared with the 32-bit reference.
    QTest::addColumn<QImage::Format>("format");
    QTest::addRow("1-bit") << QImage::Format_Mono;
    QTest::addRow("1-bit, other bit order") << QImage::Format_MonoLSB;
    QTest::addRow("palette") << QImage::Format_Indexed8;
    QTest::addRow("grey") << QImage::Format_Grayscale8;
}

void TestStandIns::pickedThumbnailsKeepTheirColours()
{
    QFETCH(QImage::Format, format);
    // Black lines one pixel apart, as a scanned drawing has them.
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); x += 2)
            picture.setPixel(x, y, qRgb(0, 0, 0));
    }
    // The thumbnails are stored by index, so the comparison does not depend on which callback
    // arrives first.
    QList<QImage> made(2);
    QObject context;
    // Index 0 is the 32-bit reference and index 1 the same pixels in the row's format;
    // ThresholdDither keeps pure black and white exact, so both inputs carry the same picture.
    ImagePicker::thumbnailsAside({picture, picture.convertToFormat(format, Qt::ThresholdDither)}, QSize(35, 35), 2.0,
                                 &context, [&made](int at, const QImage &thumbnail) { made[at] = thumbnail; });
    QTRY_VERIFY(!made.at(0).isNull() && !made.at(1).isNull());
    // 35 by 35 points at a device pixel ratio of 2.0 gives 70 by 70 pixels.
    QCOMPARE(made.at(1).size(), QSize(70, 70));
    // Every seventh row across every column is compared, with up to 2 steps of difference per
    // channel allowed for rounding.
    for (int y = 0; y < 70; y += 7) {
        for (int x = 0; x < 70; ++x) {
            const QColor shown = made.at(1).pixelColor(x, y);
            const QColor expected = made.at(0).pixelColor(x, y);
            QVERIFY2(
                qAbs(shown.red() - expected.red()) <= 2 && qAbs(shown.green() - expected.green()) <= 2 &&
                    qAbs(shown.blue() - expected.blue()) <= 2,
                qPrintable(
                    QStringLiteral("at %1,%2: %3 instead of %4").arg(x).arg(y).arg(shown.name(), expected.name())));
        }
    }
}

// loadAside reads the files away from the calling thread and answers later through the context
// object.
void TestStandIns::pickerReadsOffTheMainThread()
{
    QTemporaryDir dir;
    QStringList paths;
    const QList<QColor> colors{Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < colors.size(); ++i) {
        paths << dir.filePath(QStringLiteral("%1.png").arg(i));
        QVERIFY(solid(colors.at(i)).save(paths.last()));
    }
    std::optional<QList<QImage>> got;
    // The context is made on the heap so it can be deleted while a read is still running.
    auto *context = new QObject;
    ImagePicker::loadAside({paths[2], paths[0], paths[1]}, 2, context,
                           [&got](const QList<QImage> &images) { got = images; });
    // The reading is under way elsewhere: nothing has come back yet.
    QVERIFY(!got);
    // QTRY_VERIFY runs the event loop, which is where the answer is delivered.
    QTRY_VERIFY(got);
    QCOMPARE(got->size(), 2);
    // The order of the paths given is kept, paths[2] (blue) before paths[0] (red), and the limit
    // of 2 leaves out green.
    QCOMPARE(got->at(0).pixelColor(0, 0), QColor(Qt::blue));
    QCOMPARE(got->at(1).pixelColor(0, 0), QColor(Qt::red));

    // A context gone before the answer hears nothing.
    got.reset();
    ImagePicker::loadAside(paths, 3, context, [&got](const QList<QImage> &images) { got = images; });
    // Deleting the context before its answer arrives must keep the callback from running.
    delete context;
    // Once that reading is over and a later one has answered, the first has had its chance.
    QThreadPool::globalInstance()->waitForDone();
    QObject later;
    bool laterAnswered = false;
    // A later read with a living context proves that answers are still being delivered, so the
    // silence of the first one comes from its deleted context.
    ImagePicker::loadAside(paths, 1, &later, [&laterAnswered](const QList<QImage> &) { laterAnswered = true; });
    QTRY_VERIFY(laterAnswered);
    // A further 50 ms lets any answer still queued come through before got is checked to be empty.
    QTest::qWait(50);
    QVERIFY(!got);
}

// The member is told only when more pictures were chosen than the picker holds: 6 over 4 and 2
// over 1 tell, 4 over 4 does not.
void TestStandIns::pickerSaysWhenItKeepsTheFirst_data()
{
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("holds");
    QTest::addColumn<bool>("told");
    QTest::addRow("six chosen, four held") << 6 << 4 << true;
    QTest::addRow("four chosen, four held") << 4 << 4 << false;
    QTest::addRow("two chosen, one held") << 2 << 1 << true;
}

void TestStandIns::pickerSaysWhenItKeepsTheFirst()
{
    QFETCH(int, chosen);
    QFETCH(int, holds);
    QFETCH(bool, told);
    FakePickers fake;
    for (int i = 0; i < chosen; ++i)
        fake.answer << solid(QColor::fromHsv(40 * i, 200, 200));
    // Makes the fake report the chosen count while handing back only holds images, as a picker
    // that keeps just the first ones would.
    fake.chosen = chosen;
    ImagePicker::setBackend(&fake);
    // The guard puts the default backend back even when a failed QCOMPARE returns from the test
    // early.
    const auto restore = qScopeGuard([] { ImagePicker::setBackend(nullptr); });
    RecordingAlertPresenter recorder;
    QWidget screen;
    QList<QImage> got;
    ImagePicker::present(ImagePicker::Source::PhotoLibrary, holds, &screen,
                         [&got](const QList<QImage> &images) { got = images; });
    // The fake answers inside present, so got already holds exactly holds images, the first of
    // those chosen.
    QCOMPARE(got.size(), holds);
    QCOMPARE(got.first().pixelColor(0, 0), fake.answer.first().pixelColor(0, 0));
    QCOMPARE(recorder.count(), told ? 1 : 0);
    if (told)
        QCOMPARE(recorder.last().message, ImagePicker::keptFirstText(holds));
}

void TestStandIns::pickerOpensInAFolderThatExists_data()
{
    QTest::addColumn<bool>("picturesFolder");
    QTest::addRow("the pictures folder is there") << true;
    QTest::addRow("no pictures folder") << false;
}

// The library dialog opens in the member's pictures folder, or in their home folder when there
// is none, and never offers the missing folder's name as the file to open.
void TestStandIns::pickerOpensInAFolderThatExists()
{
    QFETCH(bool, picturesFolder);
    QTemporaryDir home;
    // The old values are saved so the guard can restore them; HOME and XDG_CONFIG_HOME are pointed
    // into a temporary folder so the pictures location is worked out from an empty home.
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        // qgetenv gives a null array when the variable was not set, so an unset variable is unset
        // again rather than set to an empty value.
        if (oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The pictures location must lie inside the temporary home, or the folder made or left out
    // below would not be the one the dialog sees.
    QVERIFY(pictures.startsWith(home.path()));
    if (picturesFolder)
        QVERIFY(QDir().mkpath(pictures));

    // With no backend set, present goes the real way and opens a file dialog under the screen.
    ImagePicker::setBackend(nullptr);
    QWidget screen;
    ImagePicker::present(ImagePicker::Source::PhotoLibrary, 1, &screen, [](const QList<QImage> &) {});
    QFileDialog *dialog = nullptr;
    // The assignment inside QTRY_VERIFY is repeated on every poll until a dialog appears as a
    // child of the screen.
    QTRY_VERIFY((dialog = screen.findChild<QFileDialog *>()));
    // Canonical paths are compared so a symbolic link in the temporary path does not make equal
    // folders look different.
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(picturesFolder ? pictures : home.path()).canonicalPath());
    // Only when the dialog has a child named fileNameEdit: its text must be empty, so the missing
    // folder's name is never offered as a file.
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        QCOMPARE(name->text(), QString());
    // Any entry already selected must be a folder, not a file name that does not exist.
    for (const QString &file : dialog->selectedFiles())
        QVERIFY2(QFileInfo(file).isDir(), qPrintable(file));
    // Rejecting closes the dialog without a choice, so the test ends without picking anything.
    dialog->reject();
}

// An unavailable source must bring up an alert and must not open the backend.
void TestStandIns::missingCameraShowsTheAlert()
{
    FakePickers fake;
    fake.answer = {solid(Qt::red), solid(Qt::green)};
    ImagePicker::setBackend(&fake);
    RecordingAlertPresenter recorder;
    QWidget screen;
    QList<QImage> got;
    ImagePicker::present(ImagePicker::Source::Camera, 1, &screen,
                         [&got](const QList<QImage> &images) { got = images; });
    // The fake's camera is off, so pick must never have been called.
    QCOMPARE(fake.opened, 0);
    QCOMPARE(recorder.count(), 1);
    QCOMPARE(recorder.last().title, QString());
    QCOMPARE(recorder.last().message, QStringLiteral("Device doesn't support this source type"));
    QCOMPARE(recorder.last().buttonTitles(), QStringList{QStringLiteral("OK")});

    fake.camera = true;
    ImagePicker::present(ImagePicker::Source::Camera, 1, &screen,
                         [&got](const QList<QImage> &images) { got = images; });
    // With the camera on and a limit of 1, one of the fake's two images comes back.
    QCOMPARE(got.size(), 1);
    ImagePicker::present(ImagePicker::Source::PhotoLibrary, 4, &screen,
                         [&got](const QList<QImage> &images) { got = images; });
    // A limit of 4 with only two answers gives 2; the alert count stays at 1 because chosen is
    // unset, so no kept-first alert is shown.
    QCOMPARE(got.size(), 2);
    QCOMPARE(recorder.count(), 1);
    // Puts the default backend back for the tests that follow.
    ImagePicker::setBackend(nullptr);
}

// The duration scale was set to zero in initTestCase, so the animation must finish inside animate.
void TestStandIns::zeroDurationAnimationEndsAtOnce()
{
    QWidget parent;
    auto *view = new QWidget(&parent);
    view->setGeometry(100, 100, 100, 60);
    QStringList names;
    // The observer records the name of each animation started, and the view it runs on.
    Animations::setObserver([&names](const QString &name, QWidget *) { names << name; });
    bool completed = false;
    Animations::animate(QStringLiteral("Show Image"), view, Animations::ViewState::zoom(0.0, 0.1),
                        Animations::ViewState::zoom(1.0, 1.0), Animations::DefaultDuration,
                        [&completed] { completed = true; });
    // The completion ran before animate returned.
    QVERIFY(completed);
    QCOMPARE(names, QStringList{QStringLiteral("Show Image")});
    // Ending at zoom(1.0, 1.0) leaves the view fully opaque, at its starting geometry, with no
    // graphics effect left on it.
    QCOMPARE(Animations::alpha(view), 1.0);
    QCOMPARE(view->geometry(), QRect(100, 100, 100, 60));
    QVERIFY(!view->graphicsEffect());

    // The end state of a shrink-away: scaled about the centre, transparent.
    Animations::animate(QStringLiteral("dismiss"), view, {}, Animations::ViewState::zoom(0.0, 0.1), 200);
    // The end state zoom(0.0, 0.1) makes the view transparent.
    QCOMPARE(Animations::alpha(view), 0.0);
    QCOMPARE(view->geometry().center(), QRect(100, 100, 100, 60).center());
    // 100 by 60 scaled by 0.1 gives 10 by 6, kept about the same centre.
    QCOMPARE(view->geometry().size(), QSize(10, 6));
    // Setting the scale back to 1.0 gives the original rectangle again, so the unscaled geometry
    // is remembered across the shrink.
    Animations::setScale(view, 1.0);
    QCOMPARE(view->geometry(), QRect(100, 100, 100, 60));
    // An empty observer stops recording, so later tests' animations do not write into names after
    // this test has ended.
    Animations::setObserver({});
}

// Names resolve with or without extension, with an @2x suffix and in another case; an unknown
// name, a path with folders and an empty name do not.
void TestStandIns::namedPictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::addRow("with extension") << "arrow_left.png" << true;
    QTest::addRow("without extension") << "navigation_bar_background" << true;
    QTest::addRow("retina suffix") << "confirm2@2x" << true;
    QTest::addRow("capitalised") << "Logout.png" << true;
    QTest::addRow("unknown") << "no_such_picture.png" << false;
    QTest::addRow("path") << "../pictures/arrow_left.png" << false;
    QTest::addRow("empty") << "" << false;
}

void TestStandIns::namedPictures()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QCOMPARE(Pictures::exists(name), exists);
    const QImage image = Pictures::image(name);
    QCOMPARE(!image.isNull(), exists);
    if (exists) {
        // Drawn at twice the point size, for dense screens.
        QCOMPARE(image.devicePixelRatio(), 2.0);
        // Asked for 40 by 20 points, the image must measure 40 by 20 once divided by its device
        // pixel ratio.
        QCOMPARE(Pictures::image(name, QSize(40, 20)).deviceIndependentSize(), QSizeF(40, 20));
    }
}

// A 20 by 10 image in one colour, in the format asked for.
static QImage filled(QImage::Format format, const QColor &colour)
{
    QImage image(20, 10, format);
    image.fill(colour);
    return image;
}

// Fully opaque pictures come back as RGB32 whatever their format; one pixel short of opaque keeps
// the alpha format; RGB32 stays RGB32, and a null image comes back with the invalid format.
void TestStandIns::opaquePicturesTakeTheWindowsFormat_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QImage::Format>("format");
    QTest::addRow("opaque with an alpha channel")
        << filled(QImage::Format_ARGB32_Premultiplied, Qt::red) << QImage::Format_RGB32;
    QTest::addRow("opaque, not premultiplied") << filled(QImage::Format_ARGB32, Qt::blue) << QImage::Format_RGB32;
    QImage oneHole = filled(QImage::Format_ARGB32_Premultiplied, Qt::red);
    // The bottom-right pixel gets alpha 254, which is enough to keep the alpha channel.
    oneHole.setPixelColor(19, 9, QColor(255, 0, 0, 254));
    QTest::addRow("one pixel lets light through") << oneHole << QImage::Format_ARGB32_Premultiplied;
    QTest::addRow("without an alpha channel") << filled(QImage::Format_RGB32, Qt::green) << QImage::Format_RGB32;
    QTest::addRow("nothing") << QImage() << QImage::Format_Invalid;
}

void TestStandIns::opaquePicturesTakeTheWindowsFormat()
{
    QFETCH(QImage, picture);
    QFETCH(QImage::Format, format);
    const QImage ready = Pictures::opaqueWhereItCan(picture);
    QCOMPARE(ready.format(), format);
    QCOMPARE(ready.size(), picture.size());
    // The same colours, whatever the format.
    for (const QPoint at : {QPoint(0, 0), QPoint(19, 9)}) {
        // A null picture has no pixels to compare.
        if (!picture.isNull())
            QCOMPARE(ready.pixelColor(at).rgba(), picture.pixelColor(at).rgba());
    }
    // A named picture made at one pixel per point is exactly the size asked for.
    const QImage placeholder = Pictures::imageAtRatio(QStringLiteral("photo-placeholder"), QSize(70, 45), 1);
    QCOMPARE(placeholder.size(), QSize(70, 45));
    QCOMPARE(placeholder.devicePixelRatio(), 1.0);
    // At a ratio of 2 the pixel size doubles: 70 by 45 points become 140 by 90 pixels.
    QCOMPARE(Pictures::imageAtRatio(QStringLiteral("photo-placeholder"), QSize(70, 45), 2).size(), QSize(140, 90));
}

// Each row spoils the kept file in one way; only a file whose pixels were changed while the rest
// stayed as written is shown as it stands.
void TestStandIns::keptArtworkIsDrawnAgainWhenItCannotBeTrusted_data()
{
    // What becomes of the file an earlier run kept of the artwork, before the artwork is shown again.
    QTest::addColumn<QString>("spoil");
    QTest::addColumn<bool>("keptShown"); // the kept pixels are shown (else the artwork drawn afresh)
    QTest::addRow("kept as it was drawn") << "none" << false;
    QTest::addRow("kept pixels are what is shown") << "pixels" << true;
    QTest::addRow("drawn from other artwork (the artwork changed)") << "other" << false;
    QTest::addRow("cut short") << "short" << false;
    QTest::addRow("unreadable") << "garbage" << false;
    QTest::addRow("empty") << "empty" << false;
}

// A button showing `name` as Pictures gives it now, as the member sees it.
static QImage shownArtwork(const QString &name, const QSize &size)
{
    // grab renders the button into a pixmap, which captures what it actually shows rather than the
    // image handed to it.
    Button button;
    button.setImage(Pictures::image(name, size));
    button.resize(size);
    return button.grab().toImage();
}

void TestStandIns::keptArtworkIsDrawnAgainWhenItCannotBeTrusted()
{
    QFETCH(QString, spoil);
    QFETCH(bool, keptShown);
    const QString name = QStringLiteral("photo_like");
    const QSize size(28, 26);
    QDir folder(AppPaths::cacheDir() + QStringLiteral("/artwork"));
    // What earlier tests drew is kept on workers: their files land before the folder is emptied.
    QThreadPool::globalInstance()->waitForDone();
    // Starting from an empty folder, the only file kept after the first drawing is the one for
    // this artwork.
    folder.removeRecursively();
    const auto keptFiles = [&folder] { return folder.entryList(QDir::Files); };

    // Drawn with nothing kept: what the member must see, and the one file kept of it.
    const QImage drawn = shownArtwork(name, size);
    QVERIFY(!drawn.isNull());
    // The file is written after the drawing returns, so the count is polled until the one file is
    // there.
    QTRY_COMPARE_WITH_TIMEOUT(keptFiles().size(), 1, testsupport::EventTimeoutMs);
    const QString kept = folder.filePath(keptFiles().constFirst());
    QFile file(kept);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    file.close();

    QByteArray spoilt = original;
    if (spoil == QLatin1String("pixels")) {
        // The last rows turned opaque blue, the file otherwise as it was.
        const qsizetype row = 4 * qsizetype(size.width()) * 2;
        // The i + 3 bound keeps each 4-byte copy inside the array.
        for (qsizetype i = spoilt.size() - 4 * row; i + 3 < spoilt.size(); i += 4) {
            const quint32 blue = 0xff0000ff;
            std::memcpy(spoilt.data() + i, &blue, 4);
        }
    } else if (spoil == QLatin1String("other")) {
        const QImage other = Pictures::image(QStringLiteral("photo_comment"), size);
        QVERIFY(!other.isNull());
        // Drawing the other artwork keeps a second file; the test waits until both are there.
        QTRY_COMPARE_WITH_TIMEOUT(keptFiles().size(), 2, testsupport::EventTimeoutMs);
        QString otherKept = keptFiles().constFirst();
        // Whichever of the two files is not the first one is the other artwork's, since the
        // listing order is not tied to which was written first.
        if (folder.filePath(otherKept) == kept)
            otherKept = keptFiles().constLast();
        QFile otherFile(folder.filePath(otherKept));
        QVERIFY(otherFile.open(QIODevice::ReadOnly));
        spoilt = otherFile.readAll();
        // The sizes must match, so only the content tells the two artworks apart.
        QCOMPARE(spoilt.size(), original.size());
    } else if (spoil == QLatin1String("short")) {
        // Removes the last 5 bytes, leaving a file that ends too soon.
        spoilt.chop(5);
    } else if (spoil == QLatin1String("garbage")) {
        // Every byte set to one value leaves the length as it was but nothing readable.
        spoilt.fill('\x5a');
    } else if (spoil == QLatin1String("empty")) {
        spoilt.clear();
    }
    // Truncate makes a shorter or empty content replace the whole file, with none of the old bytes
    // left after it.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(spoilt), spoilt.size());
    file.close();

    const QImage shown = shownArtwork(name, size);
    if (!keptShown) {
        // The artwork is drawn afresh, so it looks exactly like the first drawing.
        QCOMPARE(shown, drawn);
        // The spoilt file is replaced by the drawing, for the next run.
        const auto keptBytes = [&kept] {
            QFile again(kept);
            return again.open(QIODevice::ReadOnly) ? again.readAll() : QByteArray();
        };
        // The spoilt file is written back with the fresh drawing's bytes, which happens later, so
        // the content is polled.
        QTRY_COMPARE_WITH_TIMEOUT(keptBytes(), original, testsupport::EventTimeoutMs);
    } else {
        QVERIFY(shown != drawn);
        // The bottom middle pixel comes from the rows turned blue, while the top middle one still
        // matches the drawing, so the kept pixels were used as they stood.
        QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() - 1), QColor(Qt::blue));
        QCOMPARE(shown.pixelColor(shown.width() / 2, 0), drawn.pixelColor(drawn.width() / 2, 0));
    }
}

// Each row makes one change after a first drawing and says what the centre and the pixel at (1, 1)
// must show afterwards; an invalid corner is not checked because rounding cuts it off.
void TestStandIns::pictureViewShowsWhatItWasLastGiven_data()
{
    // A view drawn once and then changed shows the change, in a plain and in a rounded box.
    QTest::addColumn<qreal>("radius");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QColor>("centre");
    QTest::addColumn<QColor>("corner"); // invalid: not checked (cut off by the rounding)
    for (const qreal radius : {0.0, 20.0}) {
        const QColor corner = radius > 0 ? QColor() : QColor(Qt::blue);
        const QByteArray box = radius > 0 ? "rounded" : "plain";
        QTest::addRow("%s: a new picture", box.constData()) << radius << "picture" << QColor(Qt::blue) << corner;
        QTest::addRow("%s: a new background under a picture that lets it through", box.constData())
            << radius << "background" << QColor(Qt::yellow) << (radius > 0 ? QColor() : QColor(Qt::yellow));
        QTest::addRow("%s: a larger box", box.constData())
            << radius << "size" << QColor(Qt::red) << (radius > 0 ? QColor() : QColor(Qt::red));
        QTest::addRow("%s: another way to fill it", box.constData())
            << radius << "mode" << QColor(Qt::red) << (radius > 0 ? QColor() : QColor(Qt::green));
    }
    // Taking away the rounding brings the corner back, and the red picture fills it.
    QTest::addRow("rounded: the rounding taken away") << 20.0 << "square" << QColor(Qt::red) << QColor(Qt::red);
}

void TestStandIns::pictureViewShowsWhatItWasLastGiven()
{
    QFETCH(qreal, radius);
    QFETCH(QString, change);
    QFETCH(QColor, centre);
    QFETCH(QColor, corner);

    QWidget window;
    window.resize(200, 200);
    auto *view = new ImageView(&window);
    view->setGeometry(10, 10, 40, 40);
    view->setCornerRadius(radius);
    view->setBackgroundColor(Qt::green);
    // Half the size of the box: scaled up, so it is not a plain copy either.
    view->setImage(filled(QImage::Format_RGB32, Qt::red).scaled(20, 20));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The first grab paints the view, so each change must make it draw again rather than show what
    // it painted before.
    view->grab(); // drawn once as it was

    if (change == QLatin1String("picture")) {
        view->setImage(filled(QImage::Format_RGB32, Qt::blue).scaled(20, 20));
    } else if (change == QLatin1String("background")) {
        // A fully transparent picture lets the background through; after a grab the background
        // turns yellow, and the centre must follow.
        view->setImage(filled(QImage::Format_ARGB32_Premultiplied, Qt::transparent));
        view->grab();
        view->setBackgroundColor(Qt::yellow);
    } else if (change == QLatin1String("size")) {
        // Resized to 80 by 80 the centre is still red, which checks the view draws at its new
        // size.
        view->resize(80, 80);
    } else if (change == QLatin1String("mode")) {
        // A wide picture fitted whole leaves the background above and below it.
        view->setImage(filled(QImage::Format_RGB32, Qt::red).scaled(40, 10));
        view->grab();
        view->setContentMode(ImageView::ContentMode::AspectFit);
    } else if (change == QLatin1String("square")) {
        view->setCornerRadius(0);
    }
    const QImage shown = view->grab().toImage();
    // Colours are compared without alpha.
    QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2).rgb(), centre.rgb());
    if (corner.isValid())
        QCOMPARE(shown.pixelColor(1, 1).rgb(), corner.rgb());
}

// Progress is held to the range 0 to 1: 1.7 shows as 1, -0.2 as 0, and not-a-number as 0.
void TestStandIns::progressStaysInRange_data()
{
    QTest::addColumn<double>("reported");
    QTest::addColumn<double>("shown");
    QTest::addRow("half") << 0.5 << 0.5;
    QTest::addRow("over") << 1.7 << 1.0;
    QTest::addRow("negative") << -0.2 << 0.0;
    QTest::addRow("not a number") << qQNaN() << 0.0;
}

void TestStandIns::progressStaysInRange()
{
    QFETCH(double, reported);
    QFETCH(double, shown);
    ProgressView bar;
    bar.setProgress(reported);
    QCOMPARE(bar.progress(), shown);
}

void TestStandIns::textWrapsAtWordsOrInsideLongWords()
{
    const QFont font = TextMeasure::systemFont(11);
    // The height of one line of text, used as the unit for the checks below.
    const qreal line = TextMeasure::height(QStringLiteral("x"), font, 280);
    QVERIFY(line > 0);
    // Empty text measures zero in both directions.
    QCOMPARE(TextMeasure::size(QString(), font, QSizeF(280, 40000)), QSizeF(0, 0));
    // A word longer than the line still wraps inside the width, line after line.
    const QString word(200, QLatin1Char('m'));
    const QSizeF wrapped = TextMeasure::size(word, font, QSizeF(280, 40000));
    QVERIFY(wrapped.width() <= 280);
    // Two hundred m characters in 280 wide cannot fit a line, so they must wrap within the width
    // over at least three lines.
    QVERIFY(wrapped.height() >= 3 * line);
    // The constraint caps the height.
    QCOMPARE(TextMeasure::size(word, font, QSizeF(280, 20)).height(), 20.0);
    // Words that fit a line are not broken: three words of 60% of the line take three lines,
    // where breaking at any character would pack them into two.
    QString part;
    // The part grows until it is at least 0.6 times 280, 168 wide, so two parts with a space
    // between do not fit on one line.
    while (QFontMetricsF(font).horizontalAdvance(part) < 0.6 * 280)
        part += QLatin1Char('m');
    const QString words = part + QLatin1Char(' ') + part + QLatin1Char(' ') + part;
    // Three words each on a line of their own measure the same as three explicit lines.
    QCOMPARE(TextMeasure::height(words, font, 280), TextMeasure::height(QStringLiteral("x\ny\nz"), font, 280));
}

// The quick mode for a text without a place to break between words lays out the very lines the
// labels' mode does; texts that have such places keep the labels' mode.
void TestStandIns::quickWrapGivesTheSameLines_data()
{
    // Quick is true only for texts with no place to break between words; hyphens, spaces, a line
    // break and the empty text keep the labels' mode.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("quick");
    QTest::newRow("letters") << QString(3000, QLatin1Char('x')) << true;
    QTest::newRow("accented") << QString(3000, QChar(0x00e9)) << true;
    QTest::newRow("combining marks") << QStringLiteral("ab\u0301").repeated(900) << true;
    QTest::newRow("hyphens break") << QStringLiteral("abcdefgh-").repeated(300) << false;
    QTest::newRow("words") << QStringLiteral("word ").repeated(600) << false;
    QTest::newRow("line break") << QString(1000, QLatin1Char('x')) + QLatin1Char('\n') + QString(9, QLatin1Char('y'))
                                << false;
    QTest::newRow("empty") << QString() << false;
}

void TestStandIns::quickWrapGivesTheSameLines()
{
    QFETCH(QString, text);
    QFETCH(bool, quick);
    // The quick mode is the one that breaks anywhere.
    QCOMPARE(TextMeasure::wrapModeFor(text) == QTextOption::WrapAnywhere, quick);
    // Lays the text out in 200-wide lines in the given mode and returns each line's start and
    // length, so two modes can be compared line by line.
    const auto lines = [&](QTextOption::WrapMode mode) {
        QTextLayout layout(text, TextMeasure::systemFont(12));
        QTextOption option;
        option.setWrapMode(mode);
        layout.setTextOption(option);
        QList<QPair<int, int>> spans;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(200);
            spans.append({line.textStart(), line.textLength()});
        }
        layout.endLayout();
        return spans;
    };
    // The mode chosen for this text must produce the same lines as TextMeasure::WrapMode.
    QCOMPARE(lines(TextMeasure::wrapModeFor(text)), lines(TextMeasure::WrapMode));
}

// Screens give fonts in pixels: a title that fits keeps its size, one that does not shrinks in
// proportion, never to the floor size.
void TestStandIns::buttonTitleShrinksInProportion()
{
    Button button;
    button.resize(200, 30);
    button.setFont(TextMeasure::systemFont(13, true));
    button.setAdjustsFontSizeToFitWidth(true);
    button.setTitle(QStringLiteral("Sign up"));
    // A short title fits in 200 wide, so it keeps the 13-pixel bold font.
    QCOMPARE(button.shownTitleFont().pixelSize(), 13);
    QVERIFY(button.shownTitleFont().bold());
    QString title = QStringLiteral("Sign up for the site");
    // The title grows until it is at least 220 wide at the full font, wider than the 200-wide
    // button, so it has to shrink.
    while (QFontMetricsF(button.font()).horizontalAdvance(title) < 220)
        title += QLatin1Char('!');
    button.setTitle(title);
    const int shrunk = button.shownTitleFont().pixelSize();
    // Shrinking 13 in the ratio 200 to 220 gives about 11.8, so a proportional shrink lands at 11
    // or 12, smaller than 13.
    QVERIFY2(shrunk >= 11 && shrunk < 13, qPrintable(QString::number(shrunk)));
}

void TestStandIns::checkmarkLeavesRoomForText()
{
    TableViewCell cell(QStringLiteral("option"));
    cell.resize(320, 44);
    cell.textLabel()->setText(QStringLiteral("Friends"));
    const int plain = cell.textLabel()->width();
    // The checkmark takes room at the right, so the label must end up narrower than before.
    cell.setAccessory(TableViewCell::Accessory::Checkmark);
    QVERIFY(cell.textLabel()->width() < plain);
    QImage image = cell.grab().toImage();
    bool blue = false;
    // Scans x 280 to 309 along the middle row (y 22 of 44) for a pixel whose blue is more than 60
    // above its red, the checkmark's tint.
    for (int x = 280; x < 310; ++x)
        blue = blue || image.pixelColor(x, 22).blue() > image.pixelColor(x, 22).red() + 60;
    QVERIFY(blue);
}

namespace {

// A row on the first screen opens a second screen whose button lies where the row was.
struct RowAndScreen
{
    // The unique_ptr destroys the navigation controller when the struct goes.
    std::unique_ptr<NavigationController> navigation;
    QPushButton *row = nullptr;
    // Null until the row is clicked and the second screen is made.
    QPushButton *button = nullptr;
    int opened = 0;
    int buttonClicks = 0;
    // Timestamps start here and each send adds its gap, so the time between events is set in
    // milliseconds whatever the real clock does.
    ulong clock = 100000;

    // The row on the first screen and the button on the second share the same geometry, so the
    // pointer's fixed point lies on both.
    RowAndScreen()
    {
        auto *root = new ViewController;
        navigation = std::make_unique<NavigationController>(root);
        navigation->resize(ViewController::DefaultSize);
        row = new QPushButton(QStringLiteral("Trail running"), root);
        row->setGeometry(0, 100, 320, 60);
        // The connection's context is the navigation controller, so the slot is dropped if the
        // controller goes first.
        QObject::connect(row, &QPushButton::clicked, navigation.get(), [this] {
            ++opened;
            auto *screen = new ViewController;
            button = new QPushButton(QStringLiteral("Join"), screen);
            button->setGeometry(0, 100, 320, 60);
            QObject::connect(button, &QPushButton::clicked, navigation.get(), [this] { ++buttonClicks; });
            navigation->pushViewController(screen, true);
        });
    }

    // What the window system sends, to whatever is under the pointer at that moment.
    void send(QEvent::Type type, ulong after)
    {
        clock += after;
        // The middle of the row: x 160 of 320 wide, and y 100 + 30 of its 60 height, pushed down
        // by the navigation bar.
        const QPoint at(160, 100 + NavigationController::BarHeight + 30);
        // childAt finds whatever lies under the point now, so after a push the events reach the
        // new screen.
        QWidget *to = navigation->childAt(at);
        QVERIFY(to);
        const QPoint local = to->mapFrom(navigation.get(), at);
        // The left button is held for a press and for a double click, and is up on release.
        const bool pressed = type != QEvent::MouseButtonRelease;
        QMouseEvent event(type, QPointF(local), to->mapToGlobal(QPointF(local)), Qt::LeftButton,
                          pressed ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        event.setTimestamp(clock);
        // Marks the event as coming from the window system, as the click guarding must see it.
        QSpontaneKeyEvent::setSpontaneous(&event);
        // notify delivers at once, through the application's event filters, before send returns.
        qApp->notify(to, &event);
    }

    void click(ulong after)
    {
        send(QEvent::MouseButtonPress, after);
        // The release comes 60 ms after the press.
        send(QEvent::MouseButtonRelease, 60);
    }

    void doubleClick(ulong after)
    {
        click(after);
        // The second press arrives as a double click 120 ms after the first release, followed by
        // its release.
        send(QEvent::MouseButtonDblClick, 120);
        send(QEvent::MouseButtonRelease, 60);
    }
};

}

// A click run (a double or triple click) that opened a screen acts once; the next click after the
// double-click interval is a click of its own, wherever the first one was pressed.
void TestStandIns::clickRunsOverScreens_data()
{
    // Each run lists the clicks sent and how many times the row and the button must have answered.
    QTest::addColumn<QString>("run");
    QTest::addColumn<int>("opened");
    QTest::addColumn<int>("buttonClicks");
    QTest::addRow("double click") << "double" << 1 << 0;
    QTest::addRow("triple click") << "triple" << 1 << 0;
    QTest::addRow("click, then a click after the interval") << "click, later click" << 1 << 1;
    // The first click's press was kept: a later double click on the same row measured its second
    // click against that old press and let it through to the screen the row opened.
    QTest::addRow("stale press: click, keyboard Back, double click") << "click, back, double" << 2 << 0;
}

void TestStandIns::clickRunsOverScreens()
{
    QFETCH(QString, run);
    QFETCH(int, opened);
    QFETCH(int, buttonClicks);
    RowAndScreen screens;
    screens.navigation->show();
    QApplication::setActiveWindow(screens.navigation.get());
    QVERIFY(QTest::qWaitForWindowActive(screens.navigation.get()));

    if (run == QLatin1String("double")) {
        // The first press comes 3000 ms after the clock's start, well apart from any other click.
        screens.doubleClick(3000);
    } else if (run == QLatin1String("triple")) {
        screens.doubleClick(3000);
        // A third click 120 ms after the double click makes it a triple click.
        screens.click(120);
    } else if (run == QLatin1String("click, later click")) {
        screens.click(3000);
        // 2000 ms later is past the double-click interval, so this click must reach the button on
        // the new screen.
        screens.click(2000);
    } else {
        screens.click(3000);
        QTRY_COMPARE(screens.navigation->viewControllers().size(), 2);
        // Escape takes the pushed screen away, back to the row.
        QTest::keyClick(screens.navigation.get(), Qt::Key_Escape);
        QTRY_COMPARE(screens.navigation->viewControllers().size(), 1);
        screens.doubleClick(3000);
    }
    // Polled because the pushed screen and its count may settle through the event loop.
    QTRY_COMPARE(screens.opened, opened);
    QTRY_VERIFY(screens.navigation->topViewController()->isVisible());
    QCOMPARE(screens.navigation->viewControllers().size(), 2);
    QCOMPARE(screens.buttonClicks, buttonClicks);
    // The button must not be left pressed by a press it never released.
    QVERIFY(!screens.button->isDown());
}

// A screen opened from code (no click of the member's) slides in: the screen sliding away takes no
// click until it is gone.
void TestStandIns::screenSlidingAwayTakesNoClicks()
{
    // Real timing so the push slides; the guard sets the scale back to zero when the test ends.
    Animations::setDurationScale(1);
    const auto restore = qScopeGuard([] { Animations::setDurationScale(0); });
    RowAndScreen screens;
    screens.navigation->show();
    QVERIFY(QTest::qWaitForWindowExposed(screens.navigation.get()));
    auto *next = new ViewController;
    // A push from code, with no click of the member's behind it.
    screens.navigation->pushViewController(next, true);
    // The row under the sliding screen is held while the screen moves.
    QVERIFY(ClickGuard::isHeld(screens.row));
    // A click during the slide must not open anything.
    screens.click(3000);
    QCOMPARE(screens.opened, 0);
    QTRY_VERIFY(!ClickGuard::isHeld(screens.row));
    // Once settled, the new screen sits just below the navigation bar.
    QCOMPARE(next->geometry().topLeft(), QPoint(0, NavigationController::BarHeight));
}

// The moc output included below supplies the meta-object code for TestStandIns, whose Q_OBJECT
// class is declared in this .cpp file, so its slots can be run as tests.
QUORVIA_TEST_MAIN(TestStandIns)
#include "tst_standins.moc"

// The first click opens something else where the pointer is: the second click of the double click
// reaches nothing. A double click on a widget that stays is delivered whole.
void TestStandIns::doubleClickActsOnceWhereTheFirstClickChangedThings()
{
    // Installs the click guard this test relies on.
    ClickGuard::install();
    QWidget window;
    window.resize(200, 100);
    QPushButton first(QStringLiteral("Photos"), &window);
    QPushButton second(QStringLiteral("Trail running"), &window);
    first.setGeometry(0, 0, 200, 100);
    // Both buttons take the whole window; the second is hidden until the first one's click swaps
    // them.
    second.setGeometry(0, 0, 200, 100);
    second.hide();
    int firstClicks = 0;
    int secondClicks = 0;
    connect(&first, &QPushButton::clicked, &window, [&] {
        ++firstClicks;
        first.hide();
        second.show();
    });
    connect(&second, &QPushButton::clicked, &window, [&] { ++secondClicks; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // What the window system sends for a double click: press, release, then the second press as
    // a double click and its release, each to whatever is under the pointer at that moment.
    ulong clock = 100000;
    // Sends to the widget named rather than to the one under the pointer; the default point (100,
    // 50) is the middle of the 200 by 100 window.
    const auto send = [&](QWidget *to, QEvent::Type type, ulong after, QPoint at = QPoint(100, 50)) {
        clock += after;
        const bool pressed = type != QEvent::MouseButtonRelease;
        QMouseEvent event(type, QPointF(at), to->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          pressed ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        event.setTimestamp(clock);
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(to, &event);
    };
    send(&first, QEvent::MouseButtonPress, 0);
    send(&first, QEvent::MouseButtonRelease, 60);
    QCOMPARE(firstClicks, 1);
    QVERIFY(second.isVisible());
    // The double click lands on the second button that the first click brought up, and must not
    // click it.
    send(&second, QEvent::MouseButtonDblClick, 120);
    send(&second, QEvent::MouseButtonRelease, 60);
    QCOMPARE(secondClicks, 0);
    // The guarded press must not leave the button looking pressed.
    QVERIFY(!second.isDown());

    // The next click, after the double-click interval, is a click of its own; a double click on
    // a button that stays counts as two clicks.
    send(&second, QEvent::MouseButtonPress, 2000);
    send(&second, QEvent::MouseButtonRelease, 60);
    QCOMPARE(secondClicks, 1);
    // The button stays put, so the double click counts as a second click and brings the total to
    // 2.
    send(&second, QEvent::MouseButtonDblClick, 120);
    send(&second, QEvent::MouseButtonRelease, 60);
    QCOMPARE(secondClicks, 2);

    // A field selects the word double-clicked.
    QLineEdit field(QStringLiteral("chips and peas"), &window);
    field.setGeometry(0, 0, 200, 30);
    field.show();
    field.raise();
    // The x of "chi" plus 4 pixels lies inside the word "chips".
    const QPoint word(field.fontMetrics().horizontalAdvance(QStringLiteral("chi")) + 4, 15);
    send(&field, QEvent::MouseButtonPress, 2000, word);
    send(&field, QEvent::MouseButtonRelease, 60, word);
    send(&field, QEvent::MouseButtonDblClick, 120, word);
    send(&field, QEvent::MouseButtonRelease, 60, word);
    // A double click inside the first word selects just that word.
    QCOMPARE(field.selectedText(), QStringLiteral("chips"));
}
