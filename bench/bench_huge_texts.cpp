// Huge site texts (1 MB without a space, and 1 MB of words) where a list shows them: a feed row's
// presentation (title and status decoded, bounded and measured) against plain Qt measuring the
// same bounded title and status with QFontMetricsF; a notification row's label set and painted for
// the first time, and painted again ten times, against a plain widget that measures and draws the
// bounded text with QPainter::drawText, broken the same way (between words, or anywhere in a text
// without a space: a QLabel cannot break a word, so it would draw one clipped line). Budgets
// (ratios of medians): the feed row within 3.0, the first paint within 2.0, the repaints within 1.5
// (the label keeps its laid-out lines).

#include "feed/feedlayout.h"
#include "harness.h"
#include "platform/ui/textmeasure.h"
#include "shell/popupcell.h"
#include "shell/shellstyle.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>
#include <QtMath>

#include <cstdio>

namespace {

constexpr int Rounds = 7;
constexpr int Samples = 5;

struct Case
{
    const char *name;
    QString text;
    // How plain Qt breaks this text as the project's labels do: between words where it can.
    int wrap;
};

QList<Case> cases()
{
    QString words;
    while (words.size() < (1 << 20))
        words += QStringLiteral("word ");
    return {{"1 MB without a space", QString(1 << 20, QLatin1Char('x')), Qt::TextWrapAnywhere},
            {"1 MB of words", words, Qt::TextWordWrap}};
}

// The plain-Qt floor of a label showing the bounded text: the same font, width and breaking,
// measured once and drawn with QPainter::drawText.
class PlainTextWidget : public QWidget
{
public:
    PlainTextWidget(const QString &text, int wrap)
        : m_text(text)
        , m_flags(Qt::AlignLeft | Qt::AlignTop | wrap)
    {
        setFont(ShellStyle::systemFont(12));
        const QFontMetricsF metrics(font());
        resize(PopupCell::TextWidth,
               qMin(PopupCell::SubContentMaxHeight,
                    qCeil(metrics.boundingRect(QRectF(0, 0, PopupCell::TextWidth, 40000), m_flags, m_text).height())));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.drawText(rect(), m_flags, m_text);
    }

private:
    QString m_text;
    int m_flags;
};

void feedRow(const Case &c)
{
    Feed feed;
    feed.fType = QStringLiteral("user_status");
    feed.fStatus = c.text;
    feed.fTitle = c.text;
    qreal sink = 0;
    const bench::Round ours = [&] {
        return bench::timeEach(Samples, [&] { sink += FeedPresentation::make(feed).rowHeight; });
    };
    const bench::Round bare = [&] {
        return bench::timeEach(Samples, [&] {
            const QString shown = c.text.left(TextMeasure::MaxShownLength);
            const QFontMetricsF status(FeedLayout::statusFont());
            sink += status.boundingRect(QRectF(0, 0, FeedLayout::StatusWidth, 40000), c.wrap, shown).height();
            const QFontMetricsF title(FeedLayout::titleFont());
            sink += title.boundingRect(QRectF(0, 0, FeedLayout::TitleWidth, 40000), c.wrap, shown).height();
        });
    };
    bench::report(qPrintable(QStringLiteral("feed row of %1: presentation, against QFontMetricsF measuring the "
                                            "bounded title and status (processor time)")
                                 .arg(QLatin1StringView(c.name))),
                  bench::compare(Rounds, ours, bare), "ms", 3.0);
    if (sink <= 0)
        std::fprintf(stderr, "nothing measured\n");
}

void notificationLabel(const Case &c)
{
    const QFont font = ShellStyle::systemFont(12);
    const QString bounded = TextMeasure::bounded(c.text);
    const bench::Round ours = [&] {
        return bench::timeEach(Samples, [&] {
            WrappingLabel label;
            label.setFont(font);
            label.setText(c.text);
            label.resize(WrappingLabel::measure(c.text, font, {PopupCell::TextWidth, PopupCell::SubContentMaxHeight}));
            label.grab();
        });
    };
    const bench::Round bare = [&] {
        return bench::timeEach(Samples, [&] {
            PlainTextWidget label(bounded, c.wrap);
            label.grab();
        });
    };
    bench::report(qPrintable(QStringLiteral("notification row of %1: label set and first painted, against "
                                            "drawText of the bounded text (processor time)")
                                 .arg(QLatin1StringView(c.name))),
                  bench::compare(Rounds, ours, bare), "ms", 2.0);

    WrappingLabel shown;
    shown.setFont(font);
    shown.setText(c.text);
    shown.resize(WrappingLabel::measure(c.text, font, {PopupCell::TextWidth, PopupCell::SubContentMaxHeight}));
    QPixmap target(shown.size());
    PlainTextWidget plain(bounded, c.wrap);
    QPixmap plainTarget(plain.size());
    const bench::Round repaintOurs = [&] {
        return bench::timeEach(Samples, [&] {
            for (int i = 0; i < 10; ++i)
                shown.render(&target);
        });
    };
    const bench::Round repaintBare = [&] {
        return bench::timeEach(Samples, [&] {
            for (int i = 0; i < 10; ++i)
                plain.render(&plainTarget);
        });
    };
    bench::report(qPrintable(QStringLiteral("notification row of %1: ten repaints of the shown label, against "
                                            "drawText (processor time)")
                                 .arg(QLatin1StringView(c.name))),
                  bench::compare(Rounds, repaintOurs, repaintBare), "ms", 1.5);
}

}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    for (const Case &c : cases()) {
        feedRow(c);
        notificationLabel(c);
    }
    return bench::finish("bench_huge_texts");
}
