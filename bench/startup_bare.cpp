// A bare Qt program: one empty window, quitting once it has been painted.
#include "firstpaint.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(525, 300);
    new QuitAfterFirstPaint(&window);
    window.show();
    return QApplication::exec();
}
