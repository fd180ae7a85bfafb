#pragma once

#include <QImage>
#include <QPixmap>

// The program's two pictures, read from the resource folder on first use and kept
// for the rest of the process; shared by the main and the About window. A null
// pixmap when the file cannot be loaded (the next call tries again).
QPixmap Morvax();
QPixmap bic();

// The same pictures drawn at 2 or 3 pixels a unit, for screens that scale and for
// canvases smaller than their picture; null when there is no such file.
QImage denserMorvax(int density);
QImage denserBic(int density);
// The formula drawn at the size the About window shows it, or null.
QImage fittedBic(QSize pixels);
