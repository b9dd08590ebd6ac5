#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace platform {

// A one-shot call that can be cancelled: arming it again replaces any pending run.
class DeferredCall : public QObject
{
    Q_OBJECT
public:
    explicit DeferredCall(std::function<void()> call, QObject *parent = nullptr)
        : QObject(parent), m_call(std::move(call))
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] { m_call(); });
    }

    void arm(int milliseconds) { m_timer.start(milliseconds); }
    void cancel() { m_timer.stop(); }
    bool isArmed() const { return m_timer.isActive(); }

private:
    std::function<void()> m_call;
    QTimer m_timer;
};

} // namespace platform
