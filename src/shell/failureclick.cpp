/*
 * Turns a label into a retry target through an event filter parented to the label, so the filter
 * is deleted with it. The filter takes left presses, calls the retry on a left release inside the
 * label while it is visible with text, and forwards wheel events to the wheel target while that
 * widget still exists.
 */
#include "shell/failureclick.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

namespace {

class RetryFilter : public QObject
{
public:
    RetryFilter(QLabel *label, std::function<void()> retry, QWidget *wheelTarget)
        : QObject(label)
        , m_retry(std::move(retry))
        , m_wheelTarget(wheelTarget)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *label = static_cast<QLabel *>(watched);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Taking the left press stops it at the label, so the release that ends the click
            // comes back to the label.
            return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() != Qt::LeftButton || !label->rect().contains(mouse->position().toPoint()))
                return false;
            if (label->isVisible() && !label->text().isEmpty() && m_retry)
                m_retry();
            return true;
        }
        case QEvent::Wheel:
            if (!m_wheelTarget)
                return false;
            // The wheel counts as handled even if the target ignores it, so it never reaches the
            // label's own parents.
            QCoreApplication::sendEvent(m_wheelTarget, event);
            return true;
        default:
            return false;
        }
    }

private:
    std::function<void()> m_retry;
    QPointer<QWidget> m_wheelTarget;
};

}

void FailureClick::retries(QLabel *label, std::function<void()> retry, QWidget *wheelTarget)
{
    if (!label)
        return;
    label->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(new RetryFilter(label, std::move(retry), wheelTarget));
}
