/*
 * Overwrites the title of an existing native window with the window's own windowTitle(). The build
 * picks one body of showExactTitle: under X11 it sets the title properties through xcb functions
 * looked up at run time, on Windows it calls SetWindowTextW, and elsewhere it does nothing. A
 * window without a native handle is left alone, so the call has to come after creation.
 */
#include "windowtitle.h"

#include <QGuiApplication>
#include <QWidget>

#if defined(TARNEX_HAVE_XCB)
#include <QLibrary>
#include <xcb/xcb.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace framework {

#if defined(TARNEX_HAVE_XCB)

namespace {

// The X library as Qt's platform plugin loaded it. Linked to the program, it
// would be loaded under every platform, and searched for every symbol the
// program's libraries look up as they start.
struct Xcb
{
    // decltype takes each signature from the xcb header without linking to the function; null
    // means the lookup failed.
    decltype(&xcb_intern_atom) internAtom = nullptr;
    decltype(&xcb_intern_atom_reply) internAtomReply = nullptr;
    decltype(&xcb_change_property) changeProperty = nullptr;
    decltype(&xcb_flush) flush = nullptr;
};

const Xcb* xcb()
{
    // Looked up once, on the first call, and a failure is kept too. The pointers outlive the local
    // QLibrary because its destructor does not unload the library.
    static const Xcb functions = [] {
        QLibrary library(QStringLiteral("xcb"), 1);
        const auto resolve = [&library](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                library.resolve(name));
        };
        Xcb found;
        resolve(found.internAtom, "xcb_intern_atom");
        resolve(found.internAtomReply, "xcb_intern_atom_reply");
        resolve(found.changeProperty, "xcb_change_property");
        resolve(found.flush, "xcb_flush");
        return found;
    }();
    const bool complete = functions.internAtom && functions.internAtomReply &&
                          functions.changeProperty && functions.flush;
    return complete ? &functions : nullptr;
}

// Waits for the server's reply, so each call costs a round trip. The false has the server create
// an atom it does not know yet. The reply belongs to the caller, hence the free, which accepts
// null.
xcb_atom_t atom(const Xcb& x, xcb_connection_t* connection, const char* name)
{
    const auto cookie = x.internAtom(connection, false, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = x.internAtomReply(connection, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return found;
}

} // namespace

void showExactTitle(QWidget* window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // The created state is tested before winId() is called below, because winId() would itself
    // create the native window.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !connection ||
        !window->testAttribute(Qt::WA_WState_Created))
        return;
    const Xcb* x = xcb();
    if (!x)
        return;
    const auto id = xcb_window_t(window->winId());
    const QByteArray title = window->windowTitle().toUtf8();
    const xcb_atom_t utf8 = atom(*x, connection, "UTF8_STRING");
    for (const xcb_atom_t name :
         {xcb_atom_t(XCB_ATOM_WM_NAME), atom(*x, connection, "_NET_WM_NAME")})
        x->changeProperty(connection, XCB_PROP_MODE_REPLACE, id, name, utf8, 8,
                          uint32_t(title.size()), title.constData());
    // xcb buffers its requests; without the flush the new title could wait there unsent.
    x->flush(connection);
}

#elif defined(Q_OS_WIN)

void showExactTitle(QWidget* window)
{
    if (!window->testAttribute(Qt::WA_WState_Created))
        return;
    // Held in a local because utf16() points into the string's own data.
    const QString title = window->windowTitle();
    SetWindowTextW(reinterpret_cast<HWND>(window->winId()),
                   reinterpret_cast<const wchar_t*>(title.utf16()));
}

#else

// macOS shows a window's title as it is.
void showExactTitle(QWidget*) {}

#endif

} // namespace framework
