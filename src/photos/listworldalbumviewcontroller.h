#pragma once

#include "core/entities.h"
#include "platform/ui/tableview.h"
#include "platform/ui/viewcontroller.h"

#include <QList>

#include <memory>

class ActivityIndicator;
class Button;
class QLabel;

// The album picker: the signed-in member's albums, loaded afresh each time it appears (so an album
// just made in the form is there). A tap announces the album with "SelectAlbumCompletely" and
// closes the picker; the add button opens the new-album form.
class ListWorldAlbumViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static inline const QString SelectAlbumCompletely = QStringLiteral("SelectAlbumCompletely");
    static constexpr int RowHeight = 40;

    explicit ListWorldAlbumViewController(QWidget *parent = nullptr);
    ~ListWorldAlbumViewController() override;

    const QList<std::shared_ptr<Album>> &listAlbums() const { return m_listAlbums; }
    TableView *albumTableView() const { return m_albumTableView; }
    QLabel *noAlbumLabel() const { return m_noAlbumLabel; }
    // Shown under the pull when the albums could not be loaded.
    QLabel *failureLabel() const { return m_failureLabel; }
    ActivityIndicator *activityIndicator() const { return m_activityIndicator; }
    Button *backButton() const { return m_backButton; }
    Button *addButton() const { return m_addButton; }

    void addButtonPressed();

    // TableViewDataSource, TableViewDelegate
    int numberOfRows(TableView *table, int section) override;
    QVariant identityOfRow(TableView *table, const IndexPath &path) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void load();
    void albumsArrived(const QList<std::shared_ptr<Album>> &albums);
    void albumsFailed();
    void pop();

    QList<std::shared_ptr<Album>> m_listAlbums;
    // Counts the loads, so only the answer of the latest one is listed.
    quint64 m_load = 0;
    TableView *m_albumTableView = nullptr;
    QLabel *m_noAlbumLabel = nullptr;
    QLabel *m_failureLabel = nullptr;
    ActivityIndicator *m_activityIndicator = nullptr;
    Button *m_backButton = nullptr;
    Button *m_addButton = nullptr;
};
