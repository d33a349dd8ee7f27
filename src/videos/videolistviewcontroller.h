#pragma once

#include "shell/modulelistviewcontroller.h"
#include "videos/videolistcell.h"

#include <QPointer>

class Button;
class QLabel;
class VideoCategoryViewController;

// The videos' home screen: all, my and friends' videos by tab, and a button that opens the
// category panel on the right. A category chosen there opens that category's videos over the list.
class VideoListViewController : public ModuleList<VideoRow>
{
    Q_OBJECT
public:
    static inline const QString NoVideoText = QStringLiteral("No video found");

    // The list kind a tab asks for: "all", "my", "friend".
    static QString kindOfTab(int tab);
    // The list as both video lists state it; each request carries the list's category (0: all).
    static Spec spec();

    explicit VideoListViewController(QWidget *parent = nullptr);

    Button *categoryButton() const { return m_categoryButton; }
    // The category button: shows the category panel, after making sure its choice reaches here.
    void showCategoryMenu();
    // The panel's choice: the category's videos, pushed.
    void pushToCategoryVideo(const std::shared_ptr<Category> &category);

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void listenToPanel();

    Button *m_categoryButton = nullptr;
    QPointer<VideoCategoryViewController> m_panel;
};

// The videos of one category, pushed over the video list: the same tabs under a back bar and
// the category's name.
class VideoCategoryItemVC : public ModuleList<VideoRow>
{
    Q_OBJECT
public:
    static constexpr int CategoryLabelHeight = 30;

    explicit VideoCategoryItemVC(QWidget *parent = nullptr);

    void setCategoryID(qint32 categoryID) { setCategory(categoryID); }
    qint32 categoryID() const { return category(); }
    void setNameCategory(const QString &name) { m_nameCategory = name; }
    QString nameCategory() const { return m_nameCategory; }

    QLabel *categoryLabel() const { return m_categoryLabel; }
    Button *backButton() const { return m_backButton; }
    void backButtonPressed();

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeUnderLabel();

    QString m_nameCategory;
    QLabel *m_categoryLabel = nullptr;
    Button *m_backButton = nullptr;
};
