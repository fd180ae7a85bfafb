#include "windowtitle.h"

#include <QGuiApplication>
#include <QWidget>

#if defined(TARNEX_HAVE_XCB)
#include <xcb/xcb.h>
#elif defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace framework {

#if defined(TARNEX_HAVE_XCB)

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const auto cookie = xcb_intern_atom(connection, false, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return found;
}

} // namespace

void showExactTitle(QWidget* window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !connection ||
        !window->testAttribute(Qt::WA_WState_Created))
        return;
    const auto id = xcb_window_t(window->winId());
    const QByteArray title = window->windowTitle().toUtf8();
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    for (const xcb_atom_t name : {xcb_atom_t(XCB_ATOM_WM_NAME), atom(connection, "_NET_WM_NAME")})
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, name, utf8, 8,
                            uint32_t(title.size()), title.constData());
    xcb_flush(connection);
}

#elif defined(Q_OS_WIN)

void showExactTitle(QWidget* window)
{
    if (!window->testAttribute(Qt::WA_WState_Created))
        return;
    const QString title = window->windowTitle();
    SetWindowTextW(reinterpret_cast<HWND>(window->winId()),
                   reinterpret_cast<const wchar_t*>(title.utf16()));
}

#else

// macOS shows a window's title as it is.
void showExactTitle(QWidget*) {}

#endif

} // namespace framework
