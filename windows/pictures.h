#pragma once

#include <QPixmap>

// The program's two pictures, read from the resource folder on first use and kept
// for the rest of the process; shared by the main and the About window. A null
// pixmap when the file cannot be loaded (the next call tries again). With a
// density of 2 or 3, the same picture drawn for screens that scale, or null.
QPixmap Morvax(int density = 1);
QPixmap bic(int density = 1);
