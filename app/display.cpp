/*
 * Ends a start that has no usable display with one line on stderr. checkDisplayAvailable looks
 * only at environment variables and leaves the exit to its caller, while PlatformStartGuard covers
 * a platform that fails later, by swapping in a Qt message handler for its lifetime. Handler and
 * guard share the two file-scope variables, so only one guard may live at a time.
 */
#include "display.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

namespace {

void explainAndExit(const QString& whatFailed)
{
    std::fprintf(stderr,
                 "Tarnex could not reach a display (%s); to run it without one, start it under "
                 "xvfb-run.\n",
                 whatFailed.toLocal8Bit().constData());
    std::fflush(stderr);
    // _Exit runs no destructors or exit handlers and need not flush streams, hence the fflush
    // before it.
    std::_Exit(1);
}

struct HeldMessage
{
    QtMsgType type;
    QByteArray category;
    QString text;
};

QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> heldMessages;

void holdOrExit(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        // Qt's warnings before the fatal one say what failed; its last words only
        // suggest reinstalling.
        for (const HeldMessage& held : heldMessages) {
            if (held.category.startsWith("qt.qpa"))
                explainAndExit(held.text);
        }
        explainAndExit(text.section(QLatin1Char('\n'), 0, 0));
    }
    // The category pointer belongs to the caller of the handler, so its bytes are copied to last
    // until the replay.
    heldMessages.push_back({type, QByteArray(context.category), text});
}

} // namespace

bool checkDisplayAvailable()
{
#if defined(__unix__) && !defined(__APPLE__)
    const auto isSet = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    // An explicitly chosen platform (offscreen, eglfs, ...) needs no window system.
    if (isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY"))
        return true;
    std::fprintf(stderr, "Tarnex needs a graphical display, and none was found (DISPLAY is not "
                         "set); to run it without one, start it under xvfb-run.\n");
    return false;
#else
    return true;
#endif
}

PlatformStartGuard::PlatformStartGuard()
{
    heldMessages.clear();
    previousHandler = qInstallMessageHandler(holdOrExit);
}

PlatformStartGuard::~PlatformStartGuard()
{
    // Restored before the replay: with holdOrExit still installed, qt_message_output would append
    // to the vector this loop is walking.
    qInstallMessageHandler(previousHandler);
    for (const HeldMessage& held : heldMessages) {
        const QMessageLogContext context(nullptr, 0, nullptr, held.category.constData());
        qt_message_output(held.type, context, held.text);
    }
    heldMessages.clear();
}
