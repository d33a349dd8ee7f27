#pragma once

#include "core/categoryparser.h"
#include "platform/ui/tableview.h"
#include "shell/forumbaseviewcontroller.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class ChooseOptionVC;

// The choice a chooser reports to the screen that opened it.
struct OptionChoice
{
    int kind = 0;
    QString name; // the row's text
    IndexPath indexPath;
    // Category kinds: the category id (int); privacy kinds: the row index as text; currencies
    // and countries: the id or ISO code as text ("" when the record had none).
    QVariant id;
};
Q_DECLARE_METATYPE(OptionChoice)

// Fills the rows of a kind whose list a module owns (the listing categories, currencies and
// countries, the event categories): it asks for them and hands them to chooser->showRows() (or
// chooser->listFailed()) while the chooser still exists.
class ChooseOptionSource
{
public:
    virtual ~ChooseOptionSource() = default;
    virtual void requestRows(ChooseOptionVC *chooser) = 0;
};

// A pushed list of the choices of one kind, shared by the forms of every module. The row chosen
// last is marked and centred, and the keyboard starts on it; typing finds a row by its name; a tap reports the choice
// to the screen that opened it (optionChosen) and pops the chooser; Back reports nothing. A list that failed says so on
// a row of its own, whose tap asks again. The privacy levels are its own; the other kinds come from the source their
// module installs (setSource).
class ChooseOptionVC : public ForumBaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    enum Kind {
        MarketplaceCategory = 0,
        Currency = 1,
        Country = 2,
        ListtingPrivacy = 3,
        CommentPrivacy = 4,
        EventCategory = 5,
    };
    static constexpr int PrivacyLevelCount = 4;
    // Forms push the chooser themselves, to hear its choice; no route names it.
    static inline const QString ScreenName = QStringLiteral("ChooseOptionVC");

    explicit ChooseOptionVC(QWidget *parent = nullptr);

    void setTypeOption(int kind) { m_typeOption = kind; }
    int typeOption() const { return m_typeOption; }
    void setIndexPathSelected(const std::optional<IndexPath> &path) { m_indexPathSelected = path; }
    std::optional<IndexPath> indexPathSelected() const { return m_indexPathSelected; }

    // The source of the rows of `kind`; the module owning that list installs it (null: none).
    static void setSource(int kind, ChooseOptionSource *source);

    // The privacy levels 0 (everyone) to 3 (only me), as the rows show them.
    static QStringList privacyLevelNames();
    // The bar's title for a kind: the name of the field the choice fills.
    static QString kindName(int kind);

    struct Row
    {
        QString name;
        QVariant id;
    };
    const QList<Row> &rows() const { return m_rows; }
    TableView *optionTableView() const { return m_optionTableView; }

    // The rows of the chooser's kind arrived from its source.
    void showRows(QList<Row> rows);
    // A category list arrived from its source: each category is a row named as it, its id the choice's.
    void showCategories(const CategoryList &categories);
    // The list could not be had: the failure row shows in its place.
    void listFailed();
    bool hasFailed() const { return m_failed; }

    // TableViewDataSource / TableViewDelegate
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;
    QString textForRow(TableView *table, const IndexPath &path) override;

signals:
    void optionChosen(const OptionChoice &choice);

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void markRememberedRow(bool centred);
    // Asks for the rows of the chooser's kind (the privacy levels are there at once).
    void loadRows();

    int m_typeOption = -1;
    std::optional<IndexPath> m_indexPathSelected;
    QList<Row> m_rows;
    TableView *m_optionTableView = nullptr;
    bool m_failed = false;
};
