#pragma once

#include "platform/ui/viewcontroller.h"

#include <QRect>

#include <optional>

class Button;

// An item's counts as a screen pushed over a list shows them after the site told them or the
// member acted on the item (a like, a comment): the list's rows of that item take them. What the
// screen does not show is absent and stays as the row has it.
struct ItemCounts
{
    struct Like
    {
        bool liked = false;
        int count = 0;
    };
    qint32 itemId = 0;
    std::optional<Like> like;
    std::optional<int> comments;

    // Writes what these counts hold into a row's fields (plain or optional); the rest stays.
    template<class Liked, class Likes, class Comments>
    void applyTo(Liked &liked, Likes &likes, Comments &comments) const
    {
        if (like) {
            liked = like->liked;
            likes = like->count;
        }
        if (this->comments)
            comments = *this->comments;
    }
};

// The base of pushed screens with a back bar: a "Back" button that pops the screen and an add
// button that derived screens wire to their own action or hide.
class ForumBaseViewController : public ViewController
{
    Q_OBJECT
public:
    explicit ForumBaseViewController(QWidget *parent = nullptr);

    QRect frameForIOS7() const { return m_frameForIOS7; }
    QWidget *navigationbarBackground() const { return m_navigationbarBackground; }
    Button *addButton() const { return m_addButton; }
    Button *backButton() const { return m_backButton; }

    // Pops the screen from its navigation stack, animated.
    virtual void backButtonPressed();
    // A title of the back button other than "Back" (the screen's name); the button grows with a
    // longer one up to the next control shown on the bar (or the bar's end), and a title longer
    // than that ends in an ellipsis.
    void setBackTitle(const QString &title);
    // For a screen whose bar button opens the menu rather than going back: the button shows the
    // menu button's picture, and `title` names the screen beside it.
    void setOpensMenu(const QString &title);

signals:
    // The counts of the item the screen shows changed; the list that opened it listens.
    void itemCountsChanged(const ItemCounts &counts);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int backTitleEnd() const;

    QRect m_frameForIOS7;
    QWidget *m_navigationbarBackground = nullptr;
    Button *m_backButton = nullptr;
    Button *m_addButton = nullptr;
    QString m_backTitle;
};
