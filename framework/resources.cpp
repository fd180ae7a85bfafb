#include "resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace framework {

namespace {
QStringList& folders()
{
    static QStringList list;
    return list;
}
} // namespace

void setResourceFolders(const QStringList& list)
{
    folders() = list;
}

QStringList resourceFolders()
{
    if (folders().isEmpty())
        return {QCoreApplication::applicationDirPath() + QStringLiteral("/resources")};
    return folders();
}

QString resourcePath(const QString& fileName)
{
    for (const QString& folder : resourceFolders()) {
        const QFileInfo file(QDir(folder), fileName);
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return {};
}

QImage loadImage(const QString& fileName)
{
    // Far beyond any picture of a window, far below what would strain memory.
    constexpr qint64 maximumPixels = 4096LL * 4096;
    const QString path = resourcePath(fileName);
    if (path.isEmpty())
        return {};
    // Told the format by the name, Qt reads with its own decoder instead of
    // loading every image plugin (and their libraries) to ask which one can.
    QImageReader reader(path, QFileInfo(path).suffix().toLatin1());
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > maximumPixels)
        return {};
    return reader.read();
}

QPixmap loadPicture(const QString& fileName)
{
    QImage image = loadImage(fileName);
    // Moved, not copied: no second copy of the picture, even for a moment.
    return image.isNull() ? QPixmap() : QPixmap::fromImage(std::move(image));
}

QPixmap CachedPicture::get()
{
    if (picture_.isNull())
        picture_ = loadPicture(fileName_);
    return picture_;
}

QImage CachedPicture::denser(int density)
{
    if (density <= 1 || density > densest)
        return {};
    std::optional<QImage>& picture = denser_[std::size_t(density)];
    if (!picture) {
        picture = loadVersion(QStringLiteral("@%1x").arg(density));
        picture->setDevicePixelRatio(density);
    }
    return *picture;
}

QImage CachedPicture::fitted(QSize pixels)
{
    for (const auto& [size, picture] : fitted_) {
        if (size == pixels)
            return picture;
    }
    QImage picture = loadVersion(QStringLiteral("-%1x%2").arg(pixels.width()).arg(pixels.height()));
    if (picture.size() != pixels)
        picture = QImage();
    fitted_.emplace_back(pixels, picture);
    return picture;
}

QImage CachedPicture::loadVersion(const QString& suffix) const
{
    const QFileInfo name(fileName_);
    return loadImage(name.completeBaseName() + suffix + QLatin1Char('.') + name.suffix());
}

} // namespace framework
