#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

// Takes a long list in a slice per turn of the event loop, so no turn is long (a slice ends early
// once its turn has lasted `SliceMs`): the first slice at
// once, the next ones on later turns, in order. `adopt(from, to)` takes items [from, to) (a screen
// measures its rows, the store joins its entities) and `shown(count)` says the first `count` are
// in. Starting again, or stopping, drops the adoption under way; `extend` adds items behind those
// still to come. A taker that cannot keep up says so with `setReady`: no slice is taken while it
// answers false, until `resume()`.
class SlicedAdoption : public QObject
{
    Q_OBJECT
public:
    // The most items a turn takes, a part at a time; a turn that has lasted SliceMs takes no
    // further part.
    static constexpr qsizetype SliceRows = 250;
    static constexpr qsizetype PartRows = 25;
    static constexpr qint64 SliceMs = 8;
    using Adopt = std::function<void(qsizetype from, qsizetype to)>;
    using Shown = std::function<void(qsizetype count)>;

    explicit SlicedAdoption(QObject *parent = nullptr);

    void start(qsizetype count, Adopt adopt, Shown shown);
    // `more` items follow the ones of the adoption under way (or of the last one, which then goes
    // on from where it ended).
    void extend(qsizetype more);
    void stop();
    void setReady(std::function<bool()> ready) { m_ready = std::move(ready); }
    // Takes the next slice on a later turn, if any is left and the taker is ready.
    void resume();
    bool isRunning() const { return m_adopted < m_count && !m_stopped; }
    qsizetype adopted() const { return m_adopted; }
    qsizetype count() const { return m_count; }

private:
    void step();

    QTimer m_timer;
    qsizetype m_count = 0;
    qsizetype m_adopted = 0;
    bool m_stopped = true;
    quint64 m_run = 0;
    Adopt m_adopt;
    Shown m_shown;
    std::function<bool()> m_ready;
};
