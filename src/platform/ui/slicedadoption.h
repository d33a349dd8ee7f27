#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Takes a long list into a screen a slice per turn of the event loop, so no turn is long: the
// first slice at once, the next ones on later turns. `adopt(from, to)` prepares rows [from, to)
// (measures them, builds their layout) and `shown(count)` says the first `count` rows are ready.
// Starting again, or stopping, drops the adoption under way.
class SlicedAdoption : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype SliceRows = 250;
    using Adopt = std::function<void(qsizetype from, qsizetype to)>;
    using Shown = std::function<void(qsizetype count)>;

    explicit SlicedAdoption(QObject *parent = nullptr);

    void start(qsizetype count, Adopt adopt, Shown shown);
    void stop();
    bool isRunning() const { return m_timer.isActive(); }
    qsizetype adopted() const { return m_adopted; }

private:
    void step();

    QTimer m_timer;
    qsizetype m_count = 0;
    qsizetype m_adopted = 0;
    Adopt m_adopt;
    Shown m_shown;
};
