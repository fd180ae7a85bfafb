#pragma once

#include <QPointer>

#include <utility>

namespace framework {

// Where the one window of class W is kept, whatever it was built from.
template <class W> QPointer<W>& instanceOf()
{
    static QPointer<W> instance;
    return instance;
}

// The one window of class W: the existing one, shown or hidden, or else a new
// one, built from the arguments and (being visible at creation) shown. A closed
// window no longer counts, so the next call builds a fresh one.
template <class W, class... Args> W* implicitInstance(Args&&... args)
{
    QPointer<W>& instance = instanceOf<W>();
    if (!instance || instance->isDiscarded()) {
        instance = new W(std::forward<Args>(args)...);
        instance->construct();
    }
    return instance;
}

} // namespace framework
