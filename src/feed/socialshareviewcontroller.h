#pragma once

#include "feed/twittercomposesheet.h"
#include "platform/ui/tableview.h"
#include "platform/ui/viewcontroller.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <memory>

class Feed;
class TwitterComposeSheet;

// The social page of the share screen: hands the item to Facebook (the feed dialog of the active
// Facebook session, signing in first when needed) or to Twitter (the compose sheet).
class SocialShareViewController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 64;
    // The read permissions asked for when the share has to open a Facebook session.
    static const QStringList FacebookReadPermissions;

    explicit SocialShareViewController(QWidget *parent = nullptr);
    ~SocialShareViewController() override;

    // Set before the page loads; none for a forum post.
    void setCurrentFeed(const std::shared_ptr<Feed> &feed) { m_currentFeed = feed; }

    QString feedTitle() const { return m_feedTitle; }
    QString feedType() const { return m_feedType; }
    QString feedPhotoUrl() const { return m_feedPhotoUrl; }
    QString feedDescription() const { return m_feedDescription; }
    QString feedLink() const { return m_feedLink; }

    // The feed dialog's parameters for the item's type.
    QVariantMap facebookParameters() const;
    void shareOnFacebook();
    void shareOnTwitter();
    // The sheet on screen, if any.
    TwitterComposeSheet *twitterSheet() const { return m_twitterSheet; }
    TableView *socialNetWorkTableView() const { return m_socialNetWorkTableView; }

    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void takeTexts();

    std::shared_ptr<Feed> m_currentFeed;
    QString m_feedTitle;
    QString m_feedType;
    QString m_feedPhotoUrl;
    QString m_feedDescription;
    QString m_feedLink;
    TableView *m_socialNetWorkTableView = nullptr;
    QPointer<TwitterComposeSheet> m_twitterSheet;
};
