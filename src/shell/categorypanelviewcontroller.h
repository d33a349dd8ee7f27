#pragma once

#include "core/categoryparser.h"
#include "platform/ui/tableview.h"
#include "platform/ui/viewcontroller.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ActivityIndicator;

// The right panel of the modules with categories (videos, music, blogs, events): a dark list of
// the module's categories under a black title, loaded once when the panel is built. Choosing a
// row tells the module's list screen at once (categoryChosen, which the list connects to itself)
// and slides the centre panel back. A module derives from it and loads its own categories.
// A panel may also have fixed rows above the categories, in a section of their own (the music
// panel's album rows); those are told by their position (leadingRowChosen), never by a made-up
// category. A list that failed (or came without its list) says so on a row of its own, and a tap
// on that row asks again; the leading rows stay reachable meanwhile.
class CategoryPanelViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 44;
    static constexpr int HeaderHeight = 25;

    // `titlePhrase`: the phrase key of the title above the rows ("video.categories").
    explicit CategoryPanelViewController(const QString &titlePhrase, QWidget *parent = nullptr);
    ~CategoryPanelViewController() override;

    // Fixed rows above the categories, under the title `titlePhrase`, each showing a phrase. They
    // show with the categories, once the categories have arrived. Set before the view loads.
    void setLeadingRows(const QString &titlePhrase, const QStringList &rowPhrases);
    const QStringList &leadingRows() const { return m_leadingRows; }
    // The section the categories are in: 1 below leading rows, else 0.
    int categorySection() const { return m_leadingRows.isEmpty() ? 0 : 1; }

    const CategoryList &arrayCategory() const { return m_arrayCategory; }
    // The categories did not come: the failure row shows in their place.
    bool hasFailed() const { return m_failed; }
    TableView *categoryTableView() const { return m_categoryTableView; }
    ActivityIndicator *activityIndicator() const { return m_activityIndicator; }

    int numberOfSections(TableView *table) override;
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    qreal heightForHeader(TableView *table, int section) override;
    QWidget *viewForHeader(TableView *table, int section) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;
    QString textForRow(TableView *table, const IndexPath &path) override;

signals:
    void categoryChosen(const std::shared_ptr<Category> &category);
    // A leading row, by its position.
    void leadingRowChosen(int row);

protected:
    void viewDidLoad() override;
    // Asks the site for the categories; the answer comes back through showCategories() or
    // showFailure().
    virtual void loadCategories() = 0;
    // No list (an answer without one) is a failure.
    void showCategories(const std::optional<CategoryList> &categories);
    // A panel whose table shows only with categories in it: an empty answer leaves the table
    // hidden (and its title with it), as a failure does. Set before the answer.
    void setShowsEmptyTable(bool shows) { m_showsEmptyTable = shows; }
    // The spinner stops and the failure row shows, with the leading rows.
    void showFailure();

private:
    QString m_titlePhrase;
    QString m_leadingTitlePhrase;
    QStringList m_leadingRows;
    CategoryList m_arrayCategory;
    bool m_showsEmptyTable = true;
    bool m_failed = false;
    TableView *m_categoryTableView = nullptr;
    ActivityIndicator *m_activityIndicator = nullptr;
};
