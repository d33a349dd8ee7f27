#pragma once

#include "shell/modulelistviewcontroller.h"
#include "videos/videolistcell.h"

class QLabel;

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
    static Declaration declaration();

    explicit VideoListViewController(QWidget *parent = nullptr);

    // The panel's choice: the category's videos, pushed.
    void pushToCategoryVideo(const std::shared_ptr<Category> &category);

protected:
    void categoryChosen(const std::shared_ptr<Category> &category) override { pushToCategoryVideo(category); }
    // The line under the bar names the screen.
    QString titleLineText() const override;
};

// The videos of one category, pushed over the video list: the same tabs under a back bar and
// the category's name.
class VideoCategoryItemVC : public ModuleList<VideoRow>
{
    Q_OBJECT
public:
    explicit VideoCategoryItemVC(QWidget *parent = nullptr);

    void setCategoryID(qint32 categoryID) { setCategory(categoryID); }
    qint32 categoryID() const { return category(); }
    void setNameCategory(const QString &name) { m_nameCategory = name; }
    QString nameCategory() const { return m_nameCategory; }

    QLabel *categoryLabel() const { return titleLine(); }

protected:
    QString titleLineText() const override { return m_nameCategory; }

private:
    QString m_nameCategory;
};
