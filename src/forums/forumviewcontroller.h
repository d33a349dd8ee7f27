#pragma once

#include "forums/forumcells.h"
#include "shell/modulelistviewcontroller.h"

// The forums' home: all forums (each forum with sub-forums a section of them under its name, a
// forum without one row), the member's threads and the new posts, by tab. A forum opens its
// sub-forum screen, a thread its posts, a forum's latest thread its posts.
class ForumViewController : public ModuleList<ForumListRow>, public ForumActionDelegate
{
    Q_OBJECT
public:
    static inline const QString NoThreadsText = QStringLiteral("  No Threads Found");
    static constexpr int ForumHeaderHeight = 24;

    // What a thread tab asks for: "my" (tab 1) or "new" (tab 2).
    static QString kindOfTab(int tab);

    explicit ForumViewController(QWidget *parent = nullptr);

    // TableViewDataSource / TableViewDelegate
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForHeader(TableView *table, int section) override;
    QWidget *viewForHeader(TableView *table, int section) override;

    // ForumActionDelegate
    void showThreadByObject(const ForumObject &forum) override;

private:
    static Declaration declaration();
};
