#pragma once

#include "feed/statusmanager.h"
#include "platform/ui/viewcontroller.h"
#include "shell/choicelist.h"

#include <QStringList>

class Button;
class CustomTextField;
class CustomTextView;
class QLabel;
class QScrollArea;

// The new-album form: a name, a description, who may see the album and who may comment on it.
// Done sends it once the name is filled in and is untouchable while it is on its way; success
// goes back to the album picker, a failure keeps the form as it is for another try.
class CreateAlbumViewController : public ViewController, public AlbumManagerDelegate
{
    Q_OBJECT
public:
    static constexpr int ChoiceRowHeight = 30;

    explicit CreateAlbumViewController(QWidget *parent = nullptr);
    ~CreateAlbumViewController() override;
    QString formSubject() const override { return QStringLiteral("new"); }

    CustomTextField *albumNameTextField() const { return m_albumNameTextField; }
    CustomTextView *descriptionTextView() const { return m_descriptionTextView; }
    Button *albumPrivacyButton() const { return m_albumPrivacyButton; }
    Button *commentPrivacyButton() const { return m_commentPrivacyButton; }
    ChoiceList *albumPrivacyTableView() const { return m_albumPrivacyTableView; }
    ChoiceList *commentPrivacyTableView() const { return m_commentPrivacyTableView; }
    Button *addButton() const { return m_addButton; }
    int seletectedAlbumPrivacy() const { return m_albumPrivacyTableView->selectedRow(); }
    int selectedCommentPrivacy() const { return m_commentPrivacyTableView->selectedRow(); }
    QStringList privacyArray() const { return m_privacyArray; }

    void albumPrivacyButtonPressed();
    void commentPrivacyButtonPressed();
    void addButtonPressed();

    // AlbumManagerDelegate
    void addUserAlbumSuccessFully() override;
    void addUserAlbumError(const QString &error) override;

signals:
    // The site took the album, whether or not the member is still on the form.
    void albumAdded();

protected:
    void viewDidLoad() override;

private:
    ChoiceList *makeChoiceList(Button *under);
    Button *makeChoiceButton(const QRect &frame, void (CreateAlbumViewController::*action)());
    void toggle(ChoiceList *list, ChoiceList *other);
    void privacyChosen();
    void updateAddButton();
    void setSending(bool sending);

    QStringList m_privacyArray;
    bool m_sending = false;
    QScrollArea *m_albumScrollView = nullptr;
    CustomTextField *m_albumNameTextField = nullptr;
    CustomTextView *m_descriptionTextView = nullptr;
    Button *m_albumPrivacyButton = nullptr;
    Button *m_commentPrivacyButton = nullptr;
    ChoiceList *m_albumPrivacyTableView = nullptr;
    ChoiceList *m_commentPrivacyTableView = nullptr;
    Button *m_backButton = nullptr;
    Button *m_addButton = nullptr;
};
