#include "timer.h"

namespace framework {

Timer::Timer(QObject* window) : QObject(window)
{
    // A coarse timer may fire up to 5 % early; the period is a promise.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (mode_ == RunMode::single)
            mode_ = RunMode::off;
        if (action_)
            action_(this);
    });
}

void Timer::setRunMode(RunMode mode)
{
    mode_ = mode;
    timer_.setSingleShot(mode == RunMode::single);
    if (mode == RunMode::off)
        timer_.stop();
    else
        timer_.start();
}

} // namespace framework
