#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

// Work on a thread pool with its result as a QFuture, from QtCore alone.
namespace framework {

// Runs work() on the pool; the future holds its result.
template <typename Work>
auto runPooled(QThreadPool* pool, Work work) -> QFuture<decltype(work())>
{
    using Result = decltype(work());
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    pool->start([promise, work = std::move(work)]() mutable {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}

// Runs work(i, cancelled) for i from 0 to count - 1 on the pool's threads, in
// order of i, each result at its index; the progress counts the items done.
// Cancelling the future stops taking items (cancelled() says so to an item
// under way); the items taken are finished first, so the results run from 0
// without a gap.
template <typename Result, typename Work>
QFuture<Result> mapPooled(QThreadPool* pool, qsizetype count, Work work)
{
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    promise->setProgressRange(0, int(count));
    if (count == 0) {
        promise->finish();
        return future;
    }
    struct Shared
    {
        std::atomic<qsizetype> next{0}, done{0};
        std::atomic<int> running{0};
    };
    auto shared = std::make_shared<Shared>();
    const int workers = int(std::clamp<qsizetype>(pool->maxThreadCount(), 1, count));
    shared->running = workers;
    for (int w = 0; w < workers; ++w) {
        pool->start([promise, shared, count, work] {
            const std::function<bool()> cancelled = [&promise] { return promise->isCanceled(); };
            for (qsizetype i = 0; !promise->isCanceled() && (i = shared->next++) < count;) {
                promise->addResult(work(i, cancelled), int(i));
                promise->setProgressValue(int(++shared->done));
            }
            if (--shared->running == 0)
                promise->finish();
        });
    }
    return future;
}

} // namespace framework
