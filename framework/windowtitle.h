#pragma once

class QWidget;

namespace framework {

// Puts the window's title on its title bar exactly as it is. Qt's platform
// windows add the application's name to a title and stand in with it for an
// empty one; a Tarnex window's title bar shows its Title and nothing else.
void showExactTitle(QWidget* window);

} // namespace framework
