/*
 * Shows a white titled box of seven fact rows for a member or a page, or a clickable failure text
 * in its place. The constructor builds every label up front; viewDidLoad sets the row titles;
 * loadInfoForUser, loadInfoForPage and showFailure set values and visibility. Each of them, and
 * every resize, ends in layoutBox, which stacks only the rows listed in m_shownRows. m_retry is
 * set by showFailure and cleared once it is used, or once showBox runs, so a click retries at most
 * once per failure.
 */
#include "people/infoviewcontroller.h"

#include "core/phrases.h"
#include "feed/feedtopbar.h"
#include "people/peoplestyle.h"
#include "platform/html.h"
#include "shell/pagedlist.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

#include <utility>

namespace {

const QColor PanelColour(0xe7, 0xe7, 0xe7);
const QColor ValueColour(0x93, 0x93, 0x93);
constexpr int BoxMargin = 10;
constexpr int TitleHeight = 34;
constexpr int RowHeight = 30;
const QString Indent = QStringLiteral("   ");

}

InfoViewController::InfoViewController(QWidget *parent)
    : ViewController(parent)
{
    // The labels exist before the view loads, so a host may fill the panel at once.
    FeedTopBar::setBackgroundColor(this, PanelColour);
    m_box = new QWidget(this);
    m_box->setObjectName(QStringLiteral("infoTableView"));
    m_box->setStyleSheet(QStringLiteral("#infoTableView { background: white; border: 1px solid #d0d0d0; }"));
    m_title = PeopleStyle::plainLabel(m_box, 15, true, Qt::black);
    for (int i = 0; i < RowCount; ++i) {
        m_titles.append(PeopleStyle::plainLabel(m_box, 13, false, Qt::black));
        m_values.append(PeopleStyle::plainLabel(m_box, 13, false, ValueColour));
    }
    // Parented to the controller, not the box, so hiding the box in showFailure leaves this label
    // free to show; the event filter is how eventFilter sees its clicks.
    m_failure = PeopleStyle::plainLabel(this, 13, false, ValueColour);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_failure->setCursor(Qt::PointingHandCursor);
    m_failure->installEventFilter(this);
    m_failure->hide();
}

void InfoViewController::viewDidLoad()
{
    // Same order as the labels: index i here titles row i, so adding a row means adding a key at
    // the matching place.
    const QStringList keys{QStringLiteral("profile.gender"),         QStringLiteral("profile.age"),
                           QStringLiteral("profile.last_login"),     QStringLiteral("profile.member_since"),
                           QStringLiteral("profile.membership"),     QStringLiteral("user.view_profile"),
                           QStringLiteral("profile.rss_subscribers")};
    for (int i = 0; i < RowCount; ++i)
        m_titles.at(i)->setText(Indent + Phrases::decodedPhrase(keys.at(i)));
    m_title->setText(Phrases::decodedPhrase(QStringLiteral("profile.basic_info")));
    layoutBox();
}

void InfoViewController::loadInfoForUser(const std::shared_ptr<User> &user)
{
    loadViewIfNeeded();
    if (user)
        showBox();
    // A null user reads from a default User: every value is empty, yet the `!user` test below
    // still lists rows 0 to 4.
    const User empty;
    const User &member = user ? *user : empty;
    const std::optional<QString> values[] = {member.uGender, member.uBirthday, member.uLastLogin, member.uMemberSince,
                                             member.uMembership};
    // A member's box shows the facts the site gave: a row with nothing to say (the profile views and
    // RSS subscribers, which no answer holds, or a fact left empty) is left out, not shown empty.
    m_shownRows.clear();
    for (int i = 0; i < 5; ++i) {
        const QString value = Html::plainText(values[i].value_or(QString()));
        m_values.at(i)->setText(Indent + value);
        // A value of blanks only counts as empty, so e.g. a gender of "  " hides row 0 and the
        // rows below it move up.
        if (!user || !value.trimmed().isEmpty())
            m_shownRows.append(i);
    }
    layoutBox();
}

void InfoViewController::loadInfoForPage()
{
    loadViewIfNeeded();
    showBox();
    for (QLabel *value : std::as_const(m_values))
        value->setText(QString());
    m_shownRows.clear();
    for (int i = 0; i < RowCount; ++i)
        m_shownRows.append(i);
    layoutBox();
}

void InfoViewController::showFailure(std::function<void()> retry)
{
    loadViewIfNeeded();
    m_retry = std::move(retry);
    m_box->hide();
    m_failure->setText(PagedList::FailureTextWithTap);
    m_failure->show();
}

void InfoViewController::showBox()
{
    m_retry = nullptr;
    m_failure->hide();
    m_box->show();
}

bool InfoViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_failure && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_retry) {
        // One click asks once: the text stays until the answer fills the panel or fails again.
        const std::function<void()> retry = std::exchange(m_retry, nullptr);
        retry();
        return true;
    }
    return ViewController::eventFilter(watched, event);
}

void InfoViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    layoutBox();
}

void InfoViewController::layoutBox()
{
    if (!m_box)
        return;
    const int boxWidth = width() - 2 * BoxMargin;
    const int rows = int(m_shownRows.size());
    // Height follows the shown rows: three rows give 34 + 3 × 30 + 6 = 130.
    m_box->setGeometry(BoxMargin, BoxMargin, boxWidth, TitleHeight + rows * RowHeight + 6);
    // Sized for all seven rows (34 + 210 + 6 = 250) whatever is shown, so the failure text sits in
    // a fixed area.
    m_failure->setGeometry(BoxMargin, BoxMargin, boxWidth, TitleHeight + RowCount * RowHeight + 6);
    m_title->setGeometry(10, 0, boxWidth - 20, TitleHeight);
    const int half = boxWidth / 2;
    for (int i = 0; i < RowCount; ++i) {
        // A row missing from m_shownRows gets -1, is hidden, and is parked at y = 34; a shown row
        // at place 1 sits at 34 + 30 = 64.
        const qsizetype place = m_shownRows.indexOf(i);
        m_titles.at(i)->setVisible(place >= 0);
        m_values.at(i)->setVisible(place >= 0);
        const int y = TitleHeight + int(qMax<qsizetype>(place, 0)) * RowHeight;
        m_titles.at(i)->setGeometry(0, y, half, RowHeight);
        m_values.at(i)->setGeometry(half, y, boxWidth - half - 4, RowHeight);
    }
}
