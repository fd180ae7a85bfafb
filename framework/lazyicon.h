#pragma once

#include <QIcon>
#include <QSize>
#include <QString>

#include <map>

namespace framework {

// An icon made of one picture file per size, read only when a size is first
// asked for: QIcon::addFile reads every file at once, which start-up would pay
// for on platforms that never show the icon.
QIcon lazyIcon(std::map<int, QString> filesBySide);

} // namespace framework
