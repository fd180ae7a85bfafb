#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace framework {

// A timer owned by its window (it ends with it). RunMode single fires once,
// Period milliseconds after it was set, and then stays off.
class Timer : public QObject
{
    Q_OBJECT

public:
    enum class RunMode { off = 0, single = 1 };

    explicit Timer(QObject* window);

    void setPeriod(int milliseconds) { timer_.setInterval(milliseconds); }
    int Period() const { return timer_.interval(); }
    void setRunMode(RunMode mode);
    bool isActive() const { return timer_.isActive(); }
    void setActionHandler(std::function<void(Timer*)> handler) { action_ = std::move(handler); }

private:
    QTimer timer_;
    std::function<void(Timer*)> action_;
};

} // namespace framework
