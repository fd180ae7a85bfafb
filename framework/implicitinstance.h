#pragma once

#include <QPointer>

namespace framework {

// The one window of class W: the existing one, shown or hidden, or else a new
// one, built and (being visible at creation) shown. A closed window no longer
// counts, so the next call builds a fresh one.
template <class W> W* implicitInstance()
{
    static QPointer<W> instance;
    if (!instance || instance->isDiscarded()) {
        instance = new W;
        instance->construct();
    }
    return instance;
}

} // namespace framework
