#pragma once

#include <QIcon>
#include <QSize>
#include <QString>

#include <map>

namespace framework {

// An icon made of one picture file per size, read only when a size is first
// asked for: QIcon::addFile reads every file at once, which start-up would pay
// for on platforms that never show the icon. The files are read as the format
// their ending names, so that no image plugin is loaded to guess it. `offered`
// are the sizes the icon says it has (a platform asks for each of them); by
// default those of the files. A size without its own file is drawn from the
// smallest larger one.
QIcon lazyIcon(std::map<int, QString> filesBySide, QList<int> offered = {});

// Gives the application its window icon once its first window has been
// painted: a platform that puts the icon on its windows (X11) decodes every
// size when it is set, which the first paint need not wait for.
void setWindowIconOncePainted(const QIcon& icon);

} // namespace framework
