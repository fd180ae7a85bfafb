#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace framework {

// The folders searched for the application's resource files, in order. Never the
// current directory: the program must find its files wherever it is started from.
void setResourceFolders(const QStringList& folders);
QStringList resourceFolders();

// The full path of a resource file, or an empty string when no folder has it.
QString resourcePath(const QString& fileName);

// A picture from the resource folders, or a null pixmap when the file is missing
// or cannot be read as a picture. A file that declares a huge picture is refused
// before anything is allocated for it.
QPixmap loadPicture(const QString& fileName);
// The same picture as read, before it is made ready to draw: a picture with a
// palette keeps its byte a pixel.
QImage loadImage(const QString& fileName);

// A picture loaded once and kept for the rest of the process. While the file
// cannot be loaded, every call asks the lookup again. Denser versions for
// screens that scale ("name@2x.png", "name@3x.png") are read on first request,
// at most once each, and kept as read: they are only ever scaled down. So are
// versions drawn at the exact size a canvas shows the picture ("name-183x87.png").
class CachedPicture
{
public:
    static constexpr int densest = 3;

    explicit CachedPicture(QString fileName) : fileName_(std::move(fileName)) {}
    QPixmap get();
    // The picture drawn at that many pixels per unit (2 to densest), or null.
    QImage denser(int density);
    // The picture drawn at exactly that many pixels, where such a file comes with
    // it, or null.
    QImage fitted(QSize pixels);

private:
    QImage loadVersion(const QString& suffix) const;

    QString fileName_;
    QPixmap picture_;
    std::array<std::optional<QImage>, densest + 1> denser_;
    std::vector<std::pair<QSize, QImage>> fitted_; // null where there is no such file
};

} // namespace framework
