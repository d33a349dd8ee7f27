#pragma once

#include "core/entities.h"
#include "platform/ui/viewcontroller.h"

#include <QList>

#include <functional>
#include <memory>

class QLabel;

// The panel behind the "info" tab of the profile-like screens: a titled box of seven rows of a
// person's basic facts. Hosts fill it from a member (five values) or blank it for a page.
class InfoViewController : public ViewController
{
    Q_OBJECT
public:
    static constexpr int RowCount = 7;

    explicit InfoViewController(QWidget *parent = nullptr);

    // Fills gender, age, last login, member since and membership, and shows only the rows of
    // those the member has (all five before the member's data came); the other two rows, which no
    // answer fills, are not shown.
    void loadInfoForUser(const std::shared_ptr<User> &user);
    // Blanks all seven values, every row shown.
    void loadInfoForPage();
    // The person's data did not load: the panel says so in place of the box, and a click on the
    // text asks again (`retry`). Filling the panel shows the box again.
    void showFailure(std::function<void()> retry);

    QWidget *infoTableView() const { return m_box; }
    QLabel *failureLabel() const { return m_failure; }
    QLabel *viewTitleLabel() const { return m_title; }
    // In the order gender, age, last login, member since, membership, profile views, RSS
    // subscribers.
    const QList<QLabel *> &titleLabels() const { return m_titles; }
    const QList<QLabel *> &valueLabels() const { return m_values; }

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutBox();
    void showBox();

    QWidget *m_box = nullptr;
    QLabel *m_title = nullptr;
    QList<QLabel *> m_titles;
    QList<QLabel *> m_values;
    // The rows shown, in order, by index: all seven until a member fills the box.
    QList<int> m_shownRows{0, 1, 2, 3, 4, 5, 6};
    QLabel *m_failure = nullptr;
    std::function<void()> m_retry;
};
