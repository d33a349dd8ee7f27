/*
 * Builds and runs the new-album form. viewDidLoad lays out a name field, a description view and
 * two privacy buttons, each over a hidden ChoiceList of the same four phrases, all inside a scroll
 * area. Done sends the form through the shared StatusManager with this controller as its
 * AlbumManagerDelegate. m_sending blocks Done until the answer arrives in one of the two delegate
 * methods. Drafts is told when a send starts and when it ends.
 */
#include "photos/createalbumviewcontroller.h"

#include "core/apiverdict.h"
#include "core/phrases.h"
#include "feed/feedtopbar.h"
#include "photos/logging.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/drafts.h"
#include "platform/ui/heightanchors.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/customtextfield.h"
#include "shell/customtextview.h"
#include "shell/shellstyle.h"

#include <QLabel>
#include <QScrollArea>

namespace {

constexpr int FieldLeft = 10;

QLabel *caption(QWidget *parent, const QString &text, int y)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(ShellStyle::systemFont(13));
    label->setGeometry(FieldLeft, y, 140, 30);
    return label;
}

}

CreateAlbumViewController::CreateAlbumViewController(QWidget *parent)
    : ViewController(parent)
{
    // Every geometry in viewDidLoad is derived from width(), so the size has to be set before the
    // view loads.
    resize(DefaultSize);
}

CreateAlbumViewController::~CreateAlbumViewController() = default;

void CreateAlbumViewController::viewDidLoad()
{
    if (NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(true);
    ShellStyle::setBackgroundColor(this, ShellStyle::color(QStringLiteral("dddddd")));
    // A privacy value is sent as the index of the chosen row, so this order fixes the numbers
    // sent: 0 for everyone through 3 for only me.
    m_privacyArray = {Phrases::decodedPhrase(QStringLiteral("privacy.everyone")),
                      Phrases::decodedPhrase(QStringLiteral("privacy.friends")),
                      Phrases::decodedPhrase(QStringLiteral("privacy.friends_of_friends")),
                      Phrases::decodedPhrase(QStringLiteral("privacy.only_me"))};

    const int top = StatusBarHeight + BarHeight;
    m_albumScrollView = new QScrollArea(this);
    m_albumScrollView->setFrameShape(QFrame::NoFrame);
    m_albumScrollView->setGeometry(0, top, width(), height() - top);
    m_albumScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->resize(width(), height() - top);
    ShellStyle::setBackgroundColor(content, ShellStyle::color(QStringLiteral("dddddd")));
    m_albumScrollView->setWidget(content);
    // The scroll area and its content stretch with this screen's height.
    HeightAnchors::of(this).add({m_albumScrollView, content}, HeightAnchors::Anchor::Stretch);

    const int fieldWidth = width() - 2 * FieldLeft;
    m_albumNameTextField = new CustomTextField(content);
    m_albumNameTextField->awakeFromNib();
    m_albumNameTextField->setGeometry(FieldLeft, 15, fieldWidth, 36);
    m_albumNameTextField->setPlaceholderText(Phrases::decodedPhrase(QStringLiteral("photo.name")));
    // Every edit of the name re-checks whether Done may be pressed.
    connect(m_albumNameTextField, &QLineEdit::textChanged, this, &CreateAlbumViewController::updateAddButton);

    m_descriptionTextView = new CustomTextView(content);
    m_descriptionTextView->setGeometry(FieldLeft, 61, fieldWidth, 90);
    m_descriptionTextView->setFrameShape(QFrame::NoFrame);
    m_descriptionTextView->setFont(ShellStyle::systemFont(13));
    m_descriptionTextView->setPlaceholder(Phrases::decodedPhrase(QStringLiteral("photo.description")));
    m_descriptionTextView->setPlaceholderTextColor(Qt::lightGray);
    QPalette pal = m_descriptionTextView->palette();
    pal.setColor(QPalette::Base, ShellStyle::color(QStringLiteral("f6f6f6")));
    m_descriptionTextView->setPalette(pal);

    // The captions are the form's own words.
    caption(content, QStringLiteral("Album privacy"), 165);
    caption(content, QStringLiteral("Comment privacy"), 205);
    // The buttons start at x 150 and end 10 points before the right edge.
    m_albumPrivacyButton =
        makeChoiceButton(QRect(150, 165, width() - 160, 30), &CreateAlbumViewController::albumPrivacyButtonPressed);
    m_commentPrivacyButton =
        makeChoiceButton(QRect(150, 205, width() - 160, 30), &CreateAlbumViewController::commentPrivacyButtonPressed);
    // The lists must be built after the buttons, because each one reads its button's geometry to
    // sit just under it.
    m_albumPrivacyTableView = makeChoiceList(m_albumPrivacyButton);
    m_commentPrivacyTableView = makeChoiceList(m_commentPrivacyButton);

    const FeedTopBar::TopBarParts bar = FeedTopBar::build(
        this, StatusBarHeight, Phrases::decodedPhrase(QStringLiteral("accountapi.create_a_new_photo_album")),
        QRect(5, 0, width() - 70, BarHeight), 10, Phrases::decodedPhrase(QStringLiteral("accountapi.done")));
    // The bar is raised so the scroll area, built earlier, does not cover it.
    bar.bar->raise();
    m_backButton = bar.backButton;
    m_backButton->setContentAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_addButton = bar.doneButton;
    connect(m_backButton, &Button::clicked, this, [this] {
        if (NavigationController *navigation = navigationController())
            navigation->popViewController(true);
    });
    connect(m_addButton, &Button::clicked, this, &CreateAlbumViewController::addButtonPressed);
    // The name starts empty, so Done starts disabled.
    updateAddButton();
}

Button *CreateAlbumViewController::makeChoiceButton(const QRect &frame, void (CreateAlbumViewController::*action)())
{
    // Buttons and lists go into the scroll content, so m_albumScrollView must already exist when
    // this is called.
    auto *button = new Button(m_albumScrollView->widget());
    button->setGeometry(frame);
    button->setBackgroundColor(Qt::white);
    // The title starts as the first choice.
    button->setTitle(m_privacyArray.value(0));
    button->setTitleColor(QColor(0x4a, 0x4a, 0x4a));
    button->setFont(ShellStyle::systemFont(13));
    connect(button, &Button::clicked, this, action);
    return button;
}

ChoiceList *CreateAlbumViewController::makeChoiceList(Button *under)
{
    auto *list = new ChoiceList(m_albumScrollView->widget());
    list->setRowHeight(ChoiceRowHeight);
    list->setBackgroundColor(Qt::white);
    list->setChoices(m_privacyArray);
    const QRect button = under->geometry();
    // The list opens under its button, tall enough for every choice without scrolling: 4 × 30 =
    // 120.
    list->setGeometry(button.x(), button.y() + button.height(), button.width(),
                      int(m_privacyArray.size()) * ChoiceRowHeight);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->hide();
    connect(list, &ChoiceList::chosen, this, &CreateAlbumViewController::privacyChosen);
    return list;
}

void CreateAlbumViewController::updateAddButton()
{
    FeedTopBar::setDoneEnabled(m_addButton, !m_sending && !m_albumNameTextField->text().isEmpty());
}

void CreateAlbumViewController::setSending(bool sending)
{
    // The album on its way is no draft: leaving asks nothing, and the answer still comes here.
    if (sending && !m_sending)
        Drafts::sendStarted(this);
    m_sending = sending;
    updateAddButton();
}

void CreateAlbumViewController::toggle(ChoiceList *list, ChoiceList *other)
{
    // The keyboard goes down, and only one list is open at a time.
    m_albumNameTextField->clearFocus();
    m_descriptionTextView->clearFocus();
    other->hide();
    // A second tap on the same button closes its list.
    list->setVisible(list->isHidden());
    if (list->isVisible())
        list->raise();
}

void CreateAlbumViewController::albumPrivacyButtonPressed()
{
    toggle(m_albumPrivacyTableView, m_commentPrivacyTableView);
}

void CreateAlbumViewController::commentPrivacyButtonPressed()
{
    toggle(m_commentPrivacyTableView, m_albumPrivacyTableView);
}

void CreateAlbumViewController::privacyChosen()
{
    // A choice shows on its button and closes both lists.
    m_albumPrivacyButton->setTitle(m_privacyArray.value(m_albumPrivacyTableView->selectedRow()));
    m_commentPrivacyButton->setTitle(m_privacyArray.value(m_commentPrivacyTableView->selectedRow()));
    m_albumPrivacyTableView->hide();
    m_commentPrivacyTableView->hide();
}

void CreateAlbumViewController::addButtonPressed()
{
    const QString name = m_albumNameTextField->text();
    // This check repeats the Done button's gate, so a press that arrives while a send is under way
    // is ignored.
    if (name.isEmpty() || m_sending)
        return;
    setSending(true);
    StatusManager &manager = StatusManager::defaultManager();
    // The delegate is set before the call, so the answer comes back to this form.
    manager.setAlbumManagerDelegate(this);
    // Each privacy setting goes to the site as its row index written as decimal text.
    manager.addUserAlbumWithTitle(name, m_descriptionTextView->text(), QString::number(seletectedAlbumPrivacy()),
                                  QString::number(selectedCommentPrivacy()));
}

void CreateAlbumViewController::addUserAlbumSuccessFully()
{
    // After Back the form is still sliding away when the answer may land: whatever is on top then
    // is another screen (the album picker), which must stay.
    setSending(false);
    // albumAdded is emitted before any pop, so listeners hear it even when the form is no longer
    // on top.
    emit albumAdded();
    NavigationController *navigation = navigationController();
    if (navigation && navigation->topViewController() == this)
        navigation->popViewController(true);
    Drafts::sendEnded(this, true);
}

void CreateAlbumViewController::addUserAlbumError(const QString &error)
{
    qCWarning(lcPhotos).noquote() << "New album failed:" << error;
    // Sending is cleared first, so Done is enabled again for another try.
    setSending(false);
    // The form keeps what was entered for another try.
    if (Drafts::sendEnded(this, false, Api::siteWordsOfFailureHeard()))
        Alert::show(QString(), Api::FailureNotice, this);
}
