#pragma once

#include <QPixmap>

// The program's two pictures, read from the resource folder on first use and kept
// for the rest of the process; shared by the main and the About window. A null
// pixmap when the file cannot be loaded (the next call tries again).
QPixmap Morvax();
QPixmap bic();
