// A bare Qt program whose one window shows one line of text, quitting once it
// has been painted: the floor for any program that draws text, since the first
// text sets up the font system.
#include "firstpaint.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("\u00a9 2026 The Tarnex authors"));
    window.resize(525, 300);
    new QuitAfterFirstPaint(&window);
    window.show();
    return QApplication::exec();
}
