// Huge site texts (1 MB without a space, and 1 MB of words) where a list shows them: a feed row's
// presentation (title and status decoded, bounded and measured) against plain Qt measuring the
// bounded status with QFontMetricsF; a notification row's label set and painted for the first
// time, and painted again ten times, against a plain word-wrapping QLabel holding the bounded
// text. Budgets (ratios of medians): the feed row within 3.0, the first paint within 2.0, the
// repaints within 1.5 (the label keeps its laid-out lines).

#include "feed/feedlayout.h"
#include "harness.h"
#include "platform/ui/textmeasure.h"
#include "shell/popupcell.h"
#include "shell/shellstyle.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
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
};

QList<Case> cases()
{
    QString words;
    while (words.size() < (1 << 20))
        words += QStringLiteral("word ");
    return {{"1 MB without a space", QString(1 << 20, QLatin1Char('x'))}, {"1 MB of words", words}};
}

// A plain QLabel as the baseline shows the bounded text: the same font, width and wrapping.
void prepare(QLabel &label, const QString &text)
{
    label.setTextFormat(Qt::PlainText);
    label.setWordWrap(true);
    label.setFont(ShellStyle::systemFont(12));
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label.setText(text);
    const QFontMetricsF metrics(label.font());
    label.resize(
        PopupCell::TextWidth,
        qCeil(metrics.boundingRect(QRectF(0, 0, PopupCell::TextWidth, 40000), Qt::TextWordWrap, text).height()));
}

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
            const QFontMetricsF metrics(FeedLayout::statusFont());
            sink += metrics.boundingRect(QRectF(0, 0, FeedLayout::StatusWidth, 40000), Qt::TextWrapAnywhere, shown)
                        .height();
        });
    };
    bench::report(qPrintable(QStringLiteral("feed row of %1: presentation, against QFontMetricsF measuring the "
                                            "bounded status (processor time)")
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
            QLabel label;
            prepare(label, bounded);
            label.grab();
        });
    };
    bench::report(qPrintable(QStringLiteral("notification row of %1: label set and first painted, against a "
                                            "QLabel of the bounded text (processor time)")
                                 .arg(QLatin1StringView(c.name))),
                  bench::compare(Rounds, ours, bare), "ms", 2.0);

    WrappingLabel shown;
    shown.setFont(font);
    shown.setText(c.text);
    shown.resize(WrappingLabel::measure(c.text, font, {PopupCell::TextWidth, PopupCell::SubContentMaxHeight}));
    QPixmap target(shown.size());
    QLabel plain;
    prepare(plain, bounded);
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
                                            "the QLabel (processor time)")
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
