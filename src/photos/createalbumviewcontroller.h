#pragma once

#include "feed/statusmanager.h"
#include "platform/ui/tableview.h"
#include "platform/ui/viewcontroller.h"

#include <QStringList>

class Button;
class CustomTextField;
class CustomTextView;
class QLabel;
class QScrollArea;

// The new-album form: a name, a description, who may see the album and who may comment on it.
// Done sends it once the name is filled in and is untouchable while it is on its way; success
// goes back to the album picker, a failure keeps the form as it is for another try.
class CreateAlbumViewController : public ViewController,
                                  public AlbumManagerDelegate,
                                  public TableViewDataSource,
                                  public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int ChoiceRowHeight = 30;

    explicit CreateAlbumViewController(QWidget *parent = nullptr);
    ~CreateAlbumViewController() override;

    CustomTextField *albumNameTextField() const { return m_albumNameTextField; }
    CustomTextView *descriptionTextView() const { return m_descriptionTextView; }
    Button *albumPrivacyButton() const { return m_albumPrivacyButton; }
    Button *commentPrivacyButton() const { return m_commentPrivacyButton; }
    TableView *albumPrivacyTableView() const { return m_albumPrivacyTableView; }
    TableView *commentPrivacyTableView() const { return m_commentPrivacyTableView; }
    Button *addButton() const { return m_addButton; }
    int seletectedAlbumPrivacy() const { return m_seletectedAlbumPrivacy; }
    int selectedCommentPrivacy() const { return m_selectedCommentPrivacy; }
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

public:
    // TableViewDataSource, TableViewDelegate (the two choice lists)
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;

protected:
    void viewDidLoad() override;

private:
    TableView *makeChoiceList(Button *under);
    Button *makeChoiceButton(const QRect &frame, void (CreateAlbumViewController::*action)());
    void toggle(TableView *list, TableView *other);
    void updateAddButton();
    void setSending(bool sending);

    QStringList m_privacyArray;
    int m_seletectedAlbumPrivacy = 0;
    int m_selectedCommentPrivacy = 0;
    bool m_sending = false;
    QScrollArea *m_albumScrollView = nullptr;
    CustomTextField *m_albumNameTextField = nullptr;
    CustomTextView *m_descriptionTextView = nullptr;
    Button *m_albumPrivacyButton = nullptr;
    Button *m_commentPrivacyButton = nullptr;
    TableView *m_albumPrivacyTableView = nullptr;
    TableView *m_commentPrivacyTableView = nullptr;
    Button *m_backButton = nullptr;
    Button *m_addButton = nullptr;
};
