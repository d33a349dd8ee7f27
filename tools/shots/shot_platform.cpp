// Shots of the platform's own views: the picture set, the containers and the table.
#include "shots.h"

#include "fixture-site/fixturesite.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/button.h"
#include "platform/ui/imageloader.h"
#include "platform/ui/imageview.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/pictures.h"
#include "platform/ui/sidepanelcontroller.h"
#include "platform/ui/tableview.h"

#include <QLabel>
#include <QPainter>

namespace {

// Every named picture on a neutral checker, with its name, so artwork can be reviewed at a glance.
QWidget *pictureSheet(shots::Context &)
{
    // The sheet is 4 columns of 160×96 cells, and the row count is a ceiling division. With 10
    // names, (10 + 3) / 4 = 3 rows, giving a 640×288 image.
    const QStringList names = Pictures::names();
    const int columns = 4;
    const int cellW = 160;
    const int cellH = 96;
    const int rows = int((names.size() + columns - 1) / columns);
    QImage sheet(columns * cellW, rows * cellH, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0xf0, 0xf0, 0xf0));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < names.size(); ++i) {
        const QRect cell((i % columns) * cellW, (i / columns) * cellH, cellW, cellH);
        // The picture box is inset 6 pixels on the top and sides and 22 at the bottom, which
        // leaves a strip under it for the name.
        const QRect box = cell.adjusted(6, 6, -6, -22);
        // The checker uses 8-pixel squares whose shade follows the parity of (x + y) / 8, and each
        // square is clipped to the box. At x = 6, y = 6 the sum is 12 and 12 / 8 = 1, so the
        // square is the lighter 0x8a. At x = 14, y = 6 the sum is 20 and 20 / 8 = 2, so it is the
        // darker 0x70.
        for (int y = box.top(); y < box.bottom(); y += 8)
            for (int x = box.left(); x < box.right(); x += 8)
                p.fillRect(QRect(x, y, 8, 8).intersected(box),
                           ((x + y) / 8) % 2 ? QColor(0x8a, 0x8a, 0x8a) : QColor(0x70, 0x70, 0x70));
        const QImage img = Pictures::image(names.at(i));
        // Pictures are fitted into the box with their aspect ratio kept, but grow to at most three
        // times their own size. expandedTo(1, 1) keeps that limit above zero for an empty picture.
        // A 20×20 icon in the 148×68 box is bounded by 60×60 and becomes 60×60. A 300×200 picture
        // is bounded by the box and becomes 102×68.
        QSizeF s = img.deviceIndependentSize();
        s.scale(QSizeF(box.size()).boundedTo(s.expandedTo(QSizeF(1, 1)) * 3), Qt::KeepAspectRatio);
        s = s.boundedTo(QSizeF(box.size()));
        QRectF target(QPointF(), s);
        // The fitted rectangle is centred in the box, so pictures smaller than the box sit in its
        // middle.
        target.moveCenter(QRectF(box).center());
        p.drawImage(target, img);
        p.setPen(Qt::black);
        // The name is drawn centred in the cell's bottom 20 pixels, inset 4 pixels at each side.
        p.drawText(cell.adjusted(4, cellH - 20, -4, 0), Qt::AlignCenter, names.at(i));
    }
    p.end();
    // The finished sheet is returned as a label resized to the image, so the shot's widget matches
    // the sheet exactly.
    auto *label = new QLabel;
    label->setPixmap(QPixmap::fromImage(sheet));
    label->resize(sheet.size());
    return label;
}

// A ViewController with the given colour as its palette and a centred 16-pixel text strip across
// 320 pixels at y 200. The text may be empty.
class DemoScreen : public ViewController
{
public:
    explicit DemoScreen(const QColor &color, const QString &text)
    {
        setPalette(QPalette(color));
        auto *label = new QLabel(text, this);
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(0, 200, 320, 40);
        label->setStyleSheet(QStringLiteral("color: #333; font-size: 16px;"));
    }
};

// The second screen, titled "Details", is pushed without animation over the first, so the stack
// holds two screens with the pushed one on top.
QWidget *navigationShot(shots::Context &)
{
    auto *first = new DemoScreen(QColor(0xdd, 0xdd, 0xdd), QStringLiteral("First screen"));
    auto *nav = new NavigationController(first);
    auto *second = new DemoScreen(QColor(0xf4, 0xf4, 0xf4), QStringLiteral("Pushed screen"));
    second->setTitle(QStringLiteral("Details"));
    nav->pushViewController(second, false);
    return nav;
}

// Fills the left, centre and right panels, with the centre a bar-less navigation stack. The
// controller is shown before showLeftPanel is called on it.
QWidget *sidePanelsShot(shots::Context &)
{
    auto *panels = new SidePanelController;
    panels->resize(ViewController::DefaultSize);
    panels->setLeftPanel(new DemoScreen(QColor(0x23, 0x23, 0x23), QString()));
    auto *nav = new NavigationController(new DemoScreen(QColor(0xdd, 0xdd, 0xdd), QStringLiteral("Centre panel")));
    nav->setNavigationBarHidden(true);
    panels->setCenterPanel(nav);
    panels->setRightPanel(new DemoScreen(QColor(0x33, 0x33, 0x33), QString()));
    panels->show();
    panels->showLeftPanel(false);
    return panels;
}

// One object serves as both the data source and the delegate. Each section has 40 rows, and every
// third row (0, 3, 6 …) is 90 high while the rest are 60.
class PictureRows : public TableViewDataSource, public TableViewDelegate
{
public:
    explicit PictureRows(fixture::FixtureSite &site)
        : m_site(site)
    {
    }
    int numberOfRows(TableView *, int) override { return 40; }
    qreal heightForRow(TableView *, const IndexPath &p) override { return p.row % 3 == 0 ? 90 : 60; }
    // Cells are reused under the identifier "row". The picture and label are created only on a
    // fresh cell and are found again by object name, so size, picture and text are set on every
    // call. A tall row gets a 70-pixel picture, with its label at x 90 and width 210. Any other
    // row gets 44, with the label at x 64 and width 236. Row 0 reads "Row 1".
    TableViewCell *cellForRow(TableView *table, const IndexPath &p) override
    {
        TableViewCell *cell = table->dequeueReusableCell(QStringLiteral("row"));
        if (!cell) {
            cell = new TableViewCell(QStringLiteral("row"));
            auto *picture = new ImageView(cell->contentView());
            picture->setObjectName(QStringLiteral("picture"));
            picture->setContentMode(ImageView::ContentMode::AspectFill);
            picture->setCornerRadius(4);
            auto *label = new QLabel(cell->contentView());
            label->setObjectName(QStringLiteral("text"));
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
        }
        const int side = p.row % 3 == 0 ? 70 : 44;
        auto *picture = cell->findChild<ImageView *>(QStringLiteral("picture"));
        picture->setGeometry(10, 8, side, side);
        ImageLoader::shared().setImage(picture, QUrl(m_site.pictureUrl(QStringLiteral("row-%1").arg(p.row))),
                                       Pictures::image(QStringLiteral("no-image.png")));
        auto *label = cell->findChild<QLabel *>(QStringLiteral("text"));
        label->setGeometry(20 + side, 8, 300 - side - 20, side);
        label->setText(QStringLiteral("Row %1: a line of text beside its picture").arg(p.row + 1));
        return cell;
    }

private:
    // A reference to the site, so these rows must not outlive the site that serves their pictures.
    fixture::FixtureSite &m_site;
};

class TableScreen : public ViewController
{
public:
    // The title bar sits below the status bar. The table fills the rest down to y 568, so its
    // height is 568 minus both bar heights.
    explicit TableScreen(fixture::FixtureSite &site)
        : m_rows(site)
    {
        setPalette(QPalette(QColor(0xdd, 0xdd, 0xdd)));
        auto *bar = new ImageView(this);
        bar->setImage(QStringLiteral("navigation_bar_background"));
        bar->setGeometry(0, StatusBarHeight, 320, BarHeight);
        auto *title = new QLabel(QStringLiteral("Table"), bar);
        title->setGeometry(0, 0, 320, BarHeight);
        title->setAlignment(Qt::AlignCenter);
        title->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
        m_table = new TableView(this);
        m_table->setGeometry(0, StatusBarHeight + BarHeight, 320, 568 - StatusBarHeight - BarHeight);
        // The table is handed pointers to m_rows, which is a member of this screen, so the rows
        // live exactly as long as the screen that owns the table.
        m_table->setDataSource(&m_rows);
        m_table->setDelegate(&m_rows);
        m_table->addInfiniteScrolling([] {});
        m_table->reloadData();
    }

private:
    PictureRows m_rows;
    TableView *m_table;
};

QWidget *tableShot(shots::Context &context)
{
    return new TableScreen(context.site());
}

// The five bar icons are each 38 wide, placed at x 5, 88, 148, 208 and 265, that is 160 − 12
// offset by −60, 0 and +60, plus 320 − 55 for the last. The badge at x 168 sits over the right
// part of the third icon.
QWidget *controlsShot(shots::Context &)
{
    auto *screen = new DemoScreen(QColor(0xdd, 0xdd, 0xdd), QString());
    auto *bar = new ImageView(screen);
    bar->setImage(QStringLiteral("navigation_bar_background"));
    bar->setGeometry(0, 20, 320, 44);
    const QStringList barIcons{QStringLiteral("sidebar_button.png"), QStringLiteral("friend_btn.png"),
                               QStringLiteral("mail_btn_active.png"), QStringLiteral("notification_btn.png"),
                               QStringLiteral("chat_icon.png")};
    const QList<int> xs{5, 160 - 12 - 60, 160 - 12, 160 - 12 + 60, 320 - 55};
    for (int i = 0; i < barIcons.size(); ++i) {
        auto *b = new Button(bar);
        b->setImage(barIcons.at(i));
        b->setGeometry(xs.at(i), 0, 38, 44);
    }
    auto *badge = new QLabel(QStringLiteral("3"), bar);
    badge->setAlignment(Qt::AlignCenter);
    badge->setGeometry(160 - 12 + 20, 5, 18, 18);
    badge->setStyleSheet(QStringLiteral("background: red; color: white; border-radius: 9px; font-size: 12px;"));
    // Each strip button shifts its title right by the title's text width minus 14. A title 40
    // pixels wide gets a left inset of 26.
    const auto stripButton = [screen](const QString &background, const QString &title, int x, int width) {
        auto *b = new Button(screen);
        b->setBackgroundImage(background);
        b->setTitle(title);
        b->setTitleColor(Qt::gray);
        b->setGeometry(x, 64, width, 40);
        b->setTitleEdgeInsets(QMargins(QFontMetrics(b->font()).horizontalAdvance(title) - 14, 0, 0, 0));
    };
    stripButton(QStringLiteral("status_button_normal.png"), QStringLiteral("Status"), 0, 159);
    stripButton(QStringLiteral("photo_button_normal.png"), QStringLiteral("Photo"), 160, 160);
    const QStringList tabs{QStringLiteral("All"), QStringLiteral("My"), QStringLiteral("Friends")};
    // Tab x positions come from integer division: 0, 106 and 213. The widths are 106, 106 and, for
    // the last tab, 106 + 2 = 108.
    for (int i = 0; i < 3; ++i) {
        auto *tab = new Button(screen);
        tab->setBackgroundImage(i == 0 ? QStringLiteral("blue_button_bg.png") : QStringLiteral("black_button_bg.png"));
        tab->setTitle(tabs.at(i));
        tab->setGeometry(i * 320 / 3, 528, 320 / 3 + (i == 2 ? 2 : 0), 40);
    }
    // Two spinners are made: grey at y 200 and large white at y 260. The white one gets a
    // translucent 100×100 box centred on (160, 260). That box is created after the spinner and
    // would cover it, so the spinner is raised again.
    for (auto [style, y] :
         {std::pair{ActivityIndicator::Style::Gray, 200}, std::pair{ActivityIndicator::Style::WhiteLarge, 260}}) {
        auto *spinner = new ActivityIndicator(style, screen);
        if (style == ActivityIndicator::Style::WhiteLarge) {
            auto *box = new QWidget(screen);
            box->setGeometry(110, y - 50, 100, 100);
            box->setStyleSheet(QStringLiteral("background: rgba(0,0,0,128); border-radius: 12px;"));
            spinner->raise();
        }
        spinner->centerAt(QPoint(160, y));
        spinner->startAnimating();
        spinner->raise();
    }
    auto *avatar = new ImageView(screen);
    avatar->setImage(QStringLiteral("no-image.png"));
    avatar->setGeometry(12, 380, 62, 62);
    // A radius of 31 on a 62-pixel square makes the avatar a circle, ringed by a 4-pixel dark
    // border.
    avatar->setCornerRadius(31);
    avatar->setBorder(4, QColor(0x2e, 0x2e, 0x2e));
    auto *placeholder = new ImageView(screen);
    placeholder->setImage(QStringLiteral("photo-placeholder.png"));
    placeholder->setGeometry(90, 370, 210, 140);
    return screen;
}

shots::Registration pictures("platform-pictures", &pictureSheet, 100);
shots::Registration navigation("platform-navigation", &navigationShot, 100);
shots::Registration sidePanels("platform-side-panels", &sidePanelsShot, 100);
shots::Registration table("platform-table", &tableShot, 1200);
shots::Registration controls("platform-controls", &controlsShot, 100);

}
