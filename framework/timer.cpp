#include "timer.h"

namespace framework {

Timer::Timer(QObject* window) : QObject(window)
{
    // A coarse timer may fire up to 5 % early; the period is a promise.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (action_)
            action_(this);
    });
}

void Timer::setRunMode(RunMode mode)
{
    if (mode == RunMode::single)
        timer_.start();
    else
        timer_.stop();
}

} // namespace framework
