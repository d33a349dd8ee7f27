#pragma once

#include "blogs/blogcell.h"
#include "shell/modulelistviewcontroller.h"

class QLabel;

// What both blog lists share: all, my and friends' entries by tab under a title line, in cells
// of three lines, each opening the entry screen. Likes and comments made on an entry opened from
// here reach its row.
class BlogListViewController : public ModuleList<BlogRow>
{
    Q_OBJECT
public:
    // Two leading blanks, as the site's other clients show it.
    static inline const QString NoBlogText = QStringLiteral("  No Blogs Found");

    // The list kind a tab asks for: "all", "my", "friend".
    static QString kindOfTab(int tab);
    static Declaration declaration();

    QLabel *blogLabel() const { return titleLine(); }

protected:
    explicit BlogListViewController(QWidget *parent = nullptr);
};

// The blogs' home screen, with a button that opens the category panel on the right; a category
// chosen there opens that category's entries over the list.
class BlogViewController : public BlogListViewController
{
    Q_OBJECT
public:
    explicit BlogViewController(QWidget *parent = nullptr);

    void pushToCategoryBlog(const std::shared_ptr<Category> &category);

protected:
    QString titleLineText() const override;
    void categoryChosen(const std::shared_ptr<Category> &category) override { pushToCategoryBlog(category); }
};

// The entries of one category, pushed over the blog list: a back button instead of the menu, and
// the category's name as the title line.
class BlogCategoryItemViewController : public BlogListViewController
{
    Q_OBJECT
public:
    explicit BlogCategoryItemViewController(QWidget *parent = nullptr);

    void setCategoryID(qint32 categoryID) { setCategory(categoryID); }
    qint32 categoryID() const { return category(); }
    void setNameCategory(const QString &name) { m_nameCategory = name; }
    QString nameCategory() const { return m_nameCategory; }

protected:
    void viewDidLoad() override;
    QString titleLineText() const override { return m_nameCategory; }

private:
    QString m_nameCategory;
};
