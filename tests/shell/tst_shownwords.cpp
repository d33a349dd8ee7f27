// The words on every screen as the member reads them: with a phrase dictionary whose every text
// holds an entity, as a site's translation does ("J&#039;aime"), and the demo site's items, whose
// texts the site keeps escaped, no label, button, field or placeholder of any screen the route
// catalogue opens (nor the sign-in screen, nor the menu) shows an entity undecoded, and every
// label shows its text as plain text.
#include "catalogueroutes.h"
#include "looktesting.h"
#include "support/testsupport.h"

#include "core/englishphrases.h"
#include "core/phrases.h"
#include "platform/ui/button.h"
#include "shell/customtextview.h"
#include "shell/loginviewcontroller.h"
#include "shell/sidepanelshell.h"
#include "shell/textlabel.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>

Q_DECLARE_METATYPE(Route)

namespace {

// Each phrase as a site that writes its apostrophes and ampersands as entities sends it.
QVariantMap escapedPhrases()
{
    QVariantMap phrases;
    for (const Phrases::BuiltInPhrase &entry : Phrases::builtInEnglish)
        phrases.insert(QString::fromLatin1(entry.key),
                       QString(QString::fromUtf8(entry.english).toHtmlEscaped() + QStringLiteral(" &amp; co&#039;s")));
    return phrases;
}

// Every text a widget of `frame` shows or will show (a hidden note shows once its list is empty),
// with the widget that shows it.
QStringList texts(const QWidget *frame)
{
    QStringList shown;
    const auto add = [&shown](const QObject *widget, const QString &text) {
        if (!text.isEmpty())
            shown << QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(": ") + text;
    };
    for (const QWidget *widget : frame->findChildren<QWidget *>()) {
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            add(label, label->text());
        if (const auto *label = qobject_cast<const TextLabel *>(widget))
            add(label, label->text());
        if (const auto *button = qobject_cast<const Button *>(widget)) {
            for (const Button::State state : {Button::Normal, Button::Highlighted, Button::Selected, Button::Disabled})
                add(button, button->title(state));
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            add(button, button->text());
        }
        if (const auto *field = qobject_cast<const QLineEdit *>(widget)) {
            add(field, field->text());
            add(field, field->placeholderText());
        }
        if (const auto *area = qobject_cast<const QPlainTextEdit *>(widget))
            add(area, area->placeholderText());
        if (const auto *area = qobject_cast<const CustomTextView *>(widget))
            add(area, area->placeholder());
    }
    return shown;
}

// What the member would read wrong on `frame`: a text that holds a character entity as written
// ("&amp;", "&#039;", "&eacute;"), or a label that would lay out a text shaped like markup as rich
// text ("<b>x</b>" in bold).
QStringList misread(const QWidget *frame)
{
    static const QRegularExpression entity(QStringLiteral("&(?:#[0-9]+|#[xX][0-9a-fA-F]+|[A-Za-z][A-Za-z0-9]*);"));
    QStringList found;
    for (const QString &text : texts(frame)) {
        if (entity.match(text).hasMatch())
            found << QStringLiteral("undecoded: ") + text;
    }
    for (const QLabel *label : frame->findChildren<QLabel *>()) {
        if (label->textFormat() != Qt::PlainText && !label->text().isEmpty())
            found << QStringLiteral("not plain text: ") + QString::fromLatin1(label->metaObject()->className()) +
                    QStringLiteral(": ") + label->text();
    }
    return found;
}

}

class TestShownWords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_site = looktesting::startDemo();
        QVERIFY(m_site);
        m_calls = std::make_unique<looktesting::ApiCalls>(m_site.get());
        Phrases::setPhraseDict(escapedPhrases());
    }

    void cleanupTestCase()
    {
        Phrases::setPhraseDict(std::nullopt);
        testsupport::stopSite(m_site);
    }

    void everyScreenShowsItsWordsDecoded_data()
    {
        QTest::addColumn<Route>("route");
        for (const auto &[name, route] : catalogueroutes::everyRouteAndDemoItem(m_site->url()))
            QTest::addRow("%s", qPrintable(name)) << route;
    }

    void everyScreenShowsItsWordsDecoded()
    {
        QFETCH(Route, route);
        looktesting::Frame frame;
        QPointer<ViewController> screen = frame.open(route);
        QVERIFY2(screen, "the route opens nothing");
        QVERIFY(m_calls->arrive());
        apptesting::settle();
        // The screen shows words, so finding nothing misread says something.
        QVERIFY(!texts(frame.container.get()).isEmpty());
        const QStringList found = misread(frame.container.get());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));

        frame.container.reset();
        apptesting::settle();
        QVERIFY(m_calls->arrive());
    }

    // The screens the catalogue does not open: the sign-in screen and the shell's menu.
    void screensOutsideTheCatalogueShowTheirWordsDecoded_data()
    {
        QTest::addColumn<QString>("screen");
        for (const char *screen : {"sign-in", "menu"})
            QTest::addRow("%s", screen) << QString::fromLatin1(screen);
    }

    void screensOutsideTheCatalogueShowTheirWordsDecoded()
    {
        QFETCH(QString, screen);
        std::unique_ptr<ViewController> frame;
        if (screen == QLatin1String("menu")) {
            const SidePanelShell shell = SidePanelShell::build();
            frame.reset(shell.container);
            shell.container->showLeftPanel(false);
            shell.container->finishTransition();
        } else {
            frame.reset(new LoginViewController);
        }
        frame->resize(ViewController::DefaultSize);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        QVERIFY(m_calls->arrive());
        apptesting::settle();
        QVERIFY(!texts(frame.get()).isEmpty());
        const QStringList found = misread(frame.get());
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));

        frame.reset();
        apptesting::settle();
        QVERIFY(m_calls->arrive());
    }

private:
    std::unique_ptr<fixture::FixtureSite> m_site;
    std::unique_ptr<looktesting::ApiCalls> m_calls;
};

QUORVIA_TEST_MAIN(TestShownWords)
#include "tst_shownwords.moc"
