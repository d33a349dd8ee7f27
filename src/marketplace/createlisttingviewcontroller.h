#pragma once

#include "marketplace/marketplacemanager.h"
#include "shell/optionformviewcontroller.h"

#include <QImage>
#include <QList>
#include <QString>

#include <optional>

class Button;
class CustomTextField;
class CustomTextView;
class ImageView;
class QScrollArea;

// The form that puts a new listing on the marketplace: name, descriptions, price, city and postal
// code; category, currency, country and the two privacy levels from the option chooser; up to four
// photos from the library or the camera. DONE checks the form, shows the upload's progress over it
// and closes it once the site has taken the listing; a refusal keeps everything entered.
class CreateListtingViewController : public OptionFormViewController, public MarketPlaceManagerDelegate
{
    Q_OBJECT
public:
    static constexpr int MaximumPhotos = 4;
    static inline const QString TooManyPhotosMessage = QStringLiteral("You can add up to 4 photos.");
    static inline const QString AddedText = QStringLiteral("Your listing was added.");
    static inline const QString PreparingText = QStringLiteral("Preparing photos... ");
    static inline const QString BarTitle = QStringLiteral("New Listing");

    explicit CreateListtingViewController(QWidget *parent = nullptr);

    // Actions.
    void createListting() { doneButtonPressed(); }
    void chooseCategoryAction() { pushToOptionViewWithType(ChooseOptionVC::MarketplaceCategory); }
    void currencyAction() { pushToOptionViewWithType(ChooseOptionVC::Currency); }
    void countryAction() { pushToOptionViewWithType(ChooseOptionVC::Country); }
    void listtingPrivacyAction() { pushToOptionViewWithType(ChooseOptionVC::ListtingPrivacy); }
    void commentPrivacyAction() { pushToOptionViewWithType(ChooseOptionVC::CommentPrivacy); }
    void photoButtonPessed();

    // The form's state.
    qint32 categoryID() const { return m_categoryID; }
    std::optional<QString> currencyID() const { return m_currencyID; }
    std::optional<QString> countryID() const { return m_countryID; }
    qint32 listtingPrivacyID() const { return m_listtingPrivacyID; }
    qint32 commentPrivacyID() const { return m_commentPrivacyID; }
    const QList<QImage> &arrayImages() const { return m_arrayImages; }

    // Views, for the screen's tests and pictures.
    CustomTextField *tfNameListting() const { return m_tfNameListting; }
    CustomTextField *tfShortDesc() const { return m_tfShortDesc; }
    CustomTextView *tvDesc() const { return m_tvDesc; }
    CustomTextField *tfPrice() const { return m_tfPrice; }
    CustomTextField *tfCity() const { return m_tfCity; }
    CustomTextField *tfZipCode() const { return m_tfZipCode; }
    Button *buttonCategory() const { return m_buttonCategory; }
    Button *buttonCurrency() const { return m_buttonCurrency; }
    Button *buttonCountry() const { return m_buttonCountry; }
    Button *buttonListtingPrivacy() const { return m_buttonListtingPrivacy; }
    Button *buttonCommentPrivacy() const { return m_buttonCommentPrivacy; }
    Button *buttonChoosePhoto() const { return m_buttonChoosePhoto; }
    QScrollArea *collecionView() const { return m_collecionView; }
    QList<ImageView *> photoViews() const { return m_photoViews; }

    void formKept(bool kept) override;

    // MarketPlaceManagerDelegate
    void preparedPhotos(int done, int total) override;
    void updateProcessWithPercentage(double fraction) override;
    void addNewListtingSuccesfully(bool taken) override;
    void addNewListtingError(const QString &error) override;

protected:
    void viewDidLoad() override;
    std::optional<QString> firstFailingCheck() const override;
    void send() override;

private:
    void buildForm(QWidget *form);
    void setPhotos(QList<QImage> images);
    void reloadPhotoStrip();

    qint32 m_categoryID = 0;
    std::optional<QString> m_currencyID;
    std::optional<QString> m_countryID;
    qint32 m_listtingPrivacyID = 0;
    qint32 m_commentPrivacyID = 0;
    QList<QImage> m_arrayImages;
    // The strip's pictures, scaled on a worker once per photo chosen; null until scaled.
    QList<QImage> m_thumbnails;
    quint64 m_photoChoices = 0;

    CustomTextField *m_tfNameListting = nullptr;
    CustomTextField *m_tfShortDesc = nullptr;
    CustomTextView *m_tvDesc = nullptr;
    CustomTextField *m_tfPrice = nullptr;
    CustomTextField *m_tfCity = nullptr;
    CustomTextField *m_tfZipCode = nullptr;
    Button *m_buttonCategory = nullptr;
    Button *m_buttonCurrency = nullptr;
    Button *m_buttonCountry = nullptr;
    Button *m_buttonListtingPrivacy = nullptr;
    Button *m_buttonCommentPrivacy = nullptr;
    Button *m_buttonChoosePhoto = nullptr;
    QScrollArea *m_collecionView = nullptr;
    QList<ImageView *> m_photoViews;
};
