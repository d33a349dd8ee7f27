#pragma once

#include "events/eventlistcell.h"
#include "shell/modulelistviewcontroller.h"

class QLabel;

// What both event lists share: the tabs of all, my and friends' events, the rows, and the like
// and comment buttons of each row, which act on the event by its id.
class EventListBase : public ModuleList<EventRow>
{
    Q_OBJECT
public:
    static inline const QString NoEventText = QStringLiteral("No event found");
    // What a failed like of a row alerts (told by the LikeController).
    static inline const QString RetryText = QStringLiteral("Please try again.");

    // The view a tab asks for: "all", "my", "friend".
    static QString viewOfTab(int tab);
    static Declaration declaration();

    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;

    // The like button of the row showing `eventID`: a like, or an unlike when it is liked. It goes
    // at once; the row changes when the site took it, and takes no other press until then.
    void likeEvent(qint32 eventID);
    void openEvent(qint32 eventID);

signals:
    void likeAnswered(qint32 eventID);

protected:
    explicit EventListBase(Declaration declaration, QWidget *parent = nullptr);

private:
    std::shared_ptr<EventRow> shownRow(qint32 eventID) const;
    void likeTaken(const std::shared_ptr<EventRow> &row, bool like);
};

// The events' home screen: the tabs, the button that opens the category panel and the button that
// opens the event form. A category chosen in the panel opens that category's events over it.
class EvenListViewController : public EventListBase
{
    Q_OBJECT
public:
    explicit EvenListViewController(QWidget *parent = nullptr);

    void createNewEvent() { openBarScreen(); }
    void pushToCategoryEvent(const std::shared_ptr<Category> &category);

protected:
    // An event created on the form this list opened starts the tab shown over, so it is listed.
    void barScreenOpened(ViewController *screen) override;
    void categoryChosen(const std::shared_ptr<Category> &category) override { pushToCategoryEvent(category); }
};

// The events of one category, pushed over the event list: the same tabs under a back bar and the
// category's name; every request carries the category.
class EventCategoryItemVC : public EventListBase
{
    Q_OBJECT
public:
    explicit EventCategoryItemVC(QWidget *parent = nullptr);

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
