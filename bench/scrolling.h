#pragma once

// Scrolling figures shared by every list benchmark: the time per frame of a list scrolled from top
// to bottom, and the plain-Qt baseline it is compared with, a bare QListView of the same size,
// scroll bar, row count and scroll distance whose delegate paints a text and a 100 x 100 picture
// per row.

#include "harness.h"
#include "platform/ui/tableview.h"

#include <QAbstractListModel>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCache>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QStyledItemDelegate>
#include <QThreadPool>

#include <functional>
#include <memory>

#include <sys/resource.h>
#include <vector>

namespace bench {

constexpr int ScrollStep = 37; // points per frame: a brisk flick

// What the main thread spent in the frame that took it longest: user and system time, and the
// page faults it met (memory the kernel had to find); which frame it was, how its time split
// between the scroll step, the events it caused and the repaint, how many rows it built anew and
// how many queued calls (pictures landing among them) it ran.
struct CostliestFrame
{
    double userMs = 0;
    double systemMs = 0;
    long pageFaults = 0;
    int index = -1;
    int frames = 0;
    double scrollMs = 0;
    double eventsMs = 0;
    double paintMs = 0;
    int rowsBuilt = 0;
    int queuedCalls = 0;
    double longestEventMs = 0;
    QByteArray longestEvent;
};

// Watches the events the main thread handles: counts the queued calls (a picture's landing is
// one) and finds the event that took the most processor time (the time until the next event
// began, or until `close()`), named by its type and receiver's class.
class EventWatch : public QObject
{
public:
    EventWatch() { QCoreApplication::instance()->installEventFilter(this); }
    int queuedCalls = 0;
    double longestMs = 0;
    QByteArray longest;

    void startFrame()
    {
        longestMs = 0;
        longest.clear();
        m_current.clear();
    }
    void close()
    {
        account(threadCpuMs());
        m_current.clear();
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++queuedCalls;
        const double now = threadCpuMs();
        account(now);
        m_current = QByteArray::number(int(event->type())) + ' ' + receiver->metaObject()->className();
        m_started = now;
        return false;
    }

private:
    void account(double now)
    {
        if (!m_current.isEmpty() && now - m_started > longestMs) {
            longestMs = now - m_started;
            longest = m_current;
        }
    }
    QByteArray m_current;
    double m_started = 0;
};

inline rusage threadUsage()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage;
}

inline double msOf(const timeval &t)
{
    return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
}

// One frame is a scroll step, the events it causes (pictures landing among them), and a repaint.
// Gives the time on the clock per frame; `cpu` receives the main thread's processor time per frame,
// which the machine's load does not stretch.
inline std::vector<double> scrollFrames(QAbstractScrollArea &area, int step = ScrollStep,
                                        std::vector<double> *cpu = nullptr, CostliestFrame *costliest = nullptr,
                                        int distance = 0)
{
    double costliestCpu = -1;
    auto *table = qobject_cast<TableView *>(&area);
    // Watching every event costs the list time the bare list does not spend, so it is only done
    // when asked for: BENCH_EXPLAIN=<ms> also writes each frame over that many milliseconds of
    // processor time to stderr with its start and end on the monotonic clock, to find its
    // samples in a profile recorded with `perf record -k CLOCK_MONOTONIC`.
    static const double explainOver =
        qEnvironmentVariableIsSet("BENCH_EXPLAIN") ? qEnvironmentVariable("BENCH_EXPLAIN").toDouble() : -1;
    std::unique_ptr<EventWatch> calls;
    if (costliest && explainOver >= 0)
        calls = std::make_unique<EventWatch>();
    QScrollBar *bar = area.verticalScrollBar();
    bar->setValue(0);
    QCoreApplication::processEvents();
    std::vector<double> times;
    QElapsedTimer timer;
    // A bare list compared with a list scrolls as far as the list does.
    const int end = distance > 0 ? qMin(distance, bar->maximum()) : bar->maximum();
    while (bar->value() < end) {
        timer.start();
        timespec monotonicStart{};
        clock_gettime(CLOCK_MONOTONIC, &monotonicStart);
        const double cpuStart = threadCpuMs();
        const rusage usageStart = threadUsage();
        const int rowsBefore = table ? table->createdCellCount() : 0;
        const int callsBefore = calls ? calls->queuedCalls : 0;
        if (calls)
            calls->startFrame();
        bar->setValue(qMin(bar->value() + step, end));
        const double scrolled = threadCpuMs();
        QCoreApplication::processEvents();
        if (calls)
            calls->close();
        const double handled = threadCpuMs();
        area.viewport()->repaint();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        const double done = threadCpuMs();
        const double spent = done - cpuStart;
        if (cpu)
            cpu->push_back(spent);
        if (calls && spent > explainOver) {
            timespec monotonicEnd{};
            clock_gettime(CLOCK_MONOTONIC, &monotonicEnd);
            std::fprintf(stderr, "slow frame %zu: %.2f ms, %ld.%09ld,%ld.%09ld, longest event %.1f ms %s\n",
                         times.size() - 1, spent, long(monotonicStart.tv_sec), monotonicStart.tv_nsec,
                         long(monotonicEnd.tv_sec), monotonicEnd.tv_nsec, calls->longestMs, calls->longest.constData());
        }
        if (costliest && spent > costliestCpu) {
            const rusage usage = threadUsage();
            costliestCpu = spent;
            *costliest = {msOf(usage.ru_utime) - msOf(usageStart.ru_utime),
                          msOf(usage.ru_stime) - msOf(usageStart.ru_stime),
                          usage.ru_minflt - usageStart.ru_minflt,
                          int(times.size()) - 1,
                          0,
                          scrolled - cpuStart,
                          handled - scrolled,
                          done - handled,
                          table ? table->createdCellCount() - rowsBefore : 0,
                          calls ? calls->queuedCalls - callsBefore : 0,
                          calls ? calls->longestMs : 0,
                          calls ? calls->longest : QByteArray()};
        }
    }
    if (costliest)
        costliest->frames = int(times.size());
    return times;
}

// Lets pictures and timers that are still on their way land.
inline void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// What the bare list copies from the list it is compared with: the scroll area's whole size, the
// number of rows, how far it scrolls, and whether its pictures arrive while it scrolls.
struct ListShape
{
    QSize size{320, 504};
    int rows = 1000;
    int distance = 0; // scroll range in points; 0 scrolls the bare list's own
    bool pictures = true;
    int pictureEvery = 1; // a picture on every Nth row
    // Where the pictures of round N come from (`pictureUrl(round, row)`); none: they are at hand.
    std::function<QString(int round, int row)> pictureUrl;
    // Arrived pictures are kept up to this many KiB (the client's two picture caches hold as much).
    int pictureCacheKiB = 96 * 1024;
};

// The baseline, the floor of a scrolling list in plain Qt: a QListView with the project's thin
// scroll bar, rows of a text and (unless told otherwise) a picture, painted by a plain delegate.
// Pictures are at hand (decoded, at the size shown) or arrive: fetched with the network access
// manager on first paint of their row, decoded and scaled on a pool thread, then only kept and
// painted.
class BareList
{
public:
    explicit BareList(const ListShape &shape)
        : m_shape(shape)
        , m_model(shape)
        , m_delegate(shape)
    {
        m_view.setModel(&m_model);
        m_view.setItemDelegate(&m_delegate);
        m_view.setFrameShape(QFrame::NoFrame);
        m_view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_view.setUniformItemSizes(true);
        TableView::useThinScrollBar(&m_view);
        m_view.resize(shape.size);
        m_view.show();
        QCoreApplication::processEvents();
    }

    // Round N's pictures are new to the list: they arrive again.
    void startRound(int round) { m_model.startRound(round); }
    // One pass from the top with round N's pictures.
    std::vector<double> scroll(int round, std::vector<double> *cpu = nullptr)
    {
        startRound(round);
        return scrollFrames(m_view, ScrollStep, cpu, nullptr, m_shape.distance);
    }
    // The same pass again, with what the first one brought at hand.
    std::vector<double> scrollAgain(std::vector<double> *cpu = nullptr)
    {
        return scrollFrames(m_view, ScrollStep, cpu, nullptr, m_shape.distance);
    }
    QListView &view() { return m_view; }

    // The row height that makes `rows` rows span `distance` plus a viewport of `viewportHeight`.
    static int rowHeightFor(const ListShape &shape)
    {
        const int viewport = shape.size.height();
        const int content = shape.distance > 0 ? shape.distance + viewport : 116 * shape.rows;
        return qMax(1, (content + shape.rows - 1) / qMax(1, shape.rows));
    }

private:
    static constexpr int PictureSide = 100;

    class Model : public QAbstractListModel
    {
    public:
        explicit Model(const ListShape &shape)
            : m_shape(shape)
            , m_arrived(shape.pictureCacheKiB)
        {
            for (int i = 0; i < AtHandPictures; ++i) {
                QImage picture(PictureSide, PictureSide, QImage::Format_RGB32);
                picture.fill(QColor::fromHsv((i * 37) % 360, 160, 220));
                QPainter p(&picture);
                p.fillRect(10 + i % 40, 10 + i % 30, 40, 40, QColor::fromHsv((i * 91) % 360, 200, 120));
                m_atHand.push_back(picture);
            }
            m_texts.reserve(size_t(shape.rows));
            for (int row = 0; row < shape.rows; ++row)
                m_texts.push_back(
                    QStringLiteral("Row %1: a status line long enough to wrap over more than one line of the row.")
                        .arg(row));
        }

        void startRound(int round)
        {
            m_round = round;
            m_arrived.clear();
            m_asked.clear();
        }

        int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : m_shape.rows; }
        QVariant data(const QModelIndex &index, int role) const override
        {
            if (role == Qt::DisplayRole)
                return m_texts[size_t(index.row())];
            if (role != Qt::DecorationRole || !m_shape.pictures || index.row() % m_shape.pictureEvery)
                return {};
            if (!m_shape.pictureUrl)
                return m_atHand[size_t(index.row() % AtHandPictures)];
            if (const QImage *arrived = m_arrived.object(index.row()))
                return *arrived;
            if (!m_asked.contains(index.row()))
                const_cast<Model *>(this)->fetch(index.row());
            return {};
        }

    private:
        void fetch(int row)
        {
            m_asked.insert(row);
            QNetworkReply *reply = m_network.get(QNetworkRequest(QUrl(m_shape.pictureUrl(m_round, row))));
            const int round = m_round;
            QObject::connect(reply, &QNetworkReply::finished, this, [this, reply, row, round] {
                reply->deleteLater();
                const QByteArray bytes = reply->readAll();
                QPointer<Model> self(this);
                QThreadPool::globalInstance()->start([self, bytes, row, round] {
                    const QImage picture = QImage::fromData(bytes).scaled(
                        PictureSide, PictureSide, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
                    QMetaObject::invokeMethod(
                        self.data(),
                        [self, picture, row, round] {
                            if (!self || self->m_round != round)
                                return;
                            self->m_arrived.insert(row, new QImage(picture),
                                                   int(qMax<qsizetype>(1, picture.sizeInBytes() / 1024)));
                            const QModelIndex at = self->index(row);
                            emit self->dataChanged(at, at, {Qt::DecorationRole});
                        },
                        Qt::QueuedConnection);
                });
            });
        }

        static constexpr int AtHandPictures = 64;
        ListShape m_shape;
        int m_round = 0;
        std::vector<QImage> m_atHand;
        std::vector<QString> m_texts;
        mutable QCache<int, QImage> m_arrived;
        QSet<int> m_asked;
        QNetworkAccessManager m_network;
    };

    class Delegate : public QStyledItemDelegate
    {
    public:
        explicit Delegate(const ListShape &shape)
            : m_shape(shape)
            , m_height(rowHeightFor(shape))
        {
        }
        void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
        {
            const QRect r = option.rect;
            painter->fillRect(r, Qt::white);
            int textLeft = 8;
            if (m_shape.pictures && index.row() % m_shape.pictureEvery == 0) {
                const QRect picture(r.left() + 8, r.top() + 8, PictureSide, PictureSide);
                const QImage image = index.data(Qt::DecorationRole).value<QImage>();
                if (image.isNull())
                    painter->fillRect(picture, QColor(0xee, 0xee, 0xee));
                else
                    painter->drawImage(picture, image);
                textLeft = PictureSide + 16;
            }
            painter->drawText(r.adjusted(textLeft, 8, -8, -8), Qt::TextWordWrap,
                              index.data(Qt::DisplayRole).toString());
        }
        QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {320, m_height}; }

    private:
        ListShape m_shape;
        int m_height;
    };

    ListShape m_shape;
    Model m_model;
    Delegate m_delegate;
    QListView m_view;
};

}
