#pragma once

// Scrolling figures shared by every list benchmark: the time per frame of a list scrolled from top
// to bottom, and the plain-Qt baseline it is compared with, a bare QListView whose delegate paints
// a text and a 100 x 100 picture per row.

#include "harness.h"

#include <QAbstractListModel>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <memory>

#include <sys/resource.h>
#include <vector>

namespace bench {

constexpr int ScrollStep = 37; // points per frame: a brisk flick

// What the main thread spent in the frame that took it longest: user and system time, and the
// page faults it met (memory the kernel had to find).
struct CostliestFrame
{
    double userMs = 0;
    double systemMs = 0;
    long pageFaults = 0;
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
                                        std::vector<double> *cpu = nullptr, CostliestFrame *costliest = nullptr)
{
    double costliestCpu = -1;
    QScrollBar *bar = area.verticalScrollBar();
    bar->setValue(0);
    QCoreApplication::processEvents();
    std::vector<double> times;
    QElapsedTimer timer;
    while (bar->value() < bar->maximum()) {
        timer.start();
        const double cpuStart = threadCpuMs();
        const rusage usageStart = threadUsage();
        bar->setValue(bar->value() + step);
        QCoreApplication::processEvents();
        area.viewport()->repaint();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        const double spent = threadCpuMs() - cpuStart;
        if (cpu)
            cpu->push_back(spent);
        if (costliest && spent > costliestCpu) {
            const rusage usage = threadUsage();
            costliestCpu = spent;
            *costliest = {msOf(usage.ru_utime) - msOf(usageStart.ru_utime),
                          msOf(usage.ru_stime) - msOf(usageStart.ru_stime), usage.ru_minflt - usageStart.ru_minflt};
        }
    }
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

// The baseline: rows of a text and a distinct 100 x 100 picture, painted by a plain delegate.
class BareList
{
public:
    explicit BareList(int rows, QSize size = QSize(320, 504))
        : m_model(rows)
    {
        m_view.setModel(&m_model);
        m_view.setItemDelegate(&m_delegate);
        m_view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_view.setUniformItemSizes(true);
        m_view.resize(size);
        m_view.show();
    }

    std::vector<double> scroll(std::vector<double> *cpu = nullptr) { return scrollFrames(m_view, ScrollStep, cpu); }
    QListView &view() { return m_view; }

private:
    class Model : public QAbstractListModel
    {
    public:
        explicit Model(int rows)
            : m_rows(rows)
        {
            for (int i = 0; i < Pictures; ++i) {
                QImage picture(100, 100, QImage::Format_RGB32);
                picture.fill(QColor::fromHsv((i * 37) % 360, 160, 220));
                QPainter p(&picture);
                p.fillRect(10 + i % 40, 10 + i % 30, 40, 40, QColor::fromHsv((i * 91) % 360, 200, 120));
                m_pictures.push_back(picture);
            }
        }
        int rowCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : m_rows; }
        QVariant data(const QModelIndex &index, int role) const override
        {
            if (role == Qt::DisplayRole)
                return QStringLiteral("Row %1: a status line long enough to wrap over more than one line of the row.")
                    .arg(index.row());
            if (role == Qt::DecorationRole)
                return m_pictures[size_t(index.row() % Pictures)];
            return {};
        }

    private:
        static constexpr int Pictures = 64;
        int m_rows;
        std::vector<QImage> m_pictures;
    };

    class Delegate : public QStyledItemDelegate
    {
    public:
        void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
        {
            const QRect r = option.rect;
            painter->fillRect(r, Qt::white);
            painter->drawImage(QRect(r.left() + 8, r.top() + 8, 100, 100),
                               index.data(Qt::DecorationRole).value<QImage>());
            painter->drawText(r.adjusted(116, 8, -8, -8), Qt::TextWordWrap, index.data(Qt::DisplayRole).toString());
        }
        QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {320, 116}; }
    };

    Model m_model;
    Delegate m_delegate;
    QListView m_view;
};

}
