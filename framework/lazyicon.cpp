/*
 * Gives a QIcon its pictures from a map of side length to file path. lazyIcon hands the map to an
 * engine that the icon owns; paint and actualSize both go through pixmap, so either one may be the
 * call that loads a file.
 */
#include "lazyicon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

namespace framework {

namespace {

class LazyIconEngine : public QIconEngine
{
public:
    explicit LazyIconEngine(std::map<int, QString> files) : files_(std::move(files)) {}

    QIconEngine* clone() const override { return new LazyIconEngine(*this); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const auto& [side, file] : files_)
            sizes << QSize(side, side);
        return sizes;
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return pixmap(size, mode, state).size();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        if (files_.empty())
            return {};
        // The smallest picture at least as large as asked for, else the largest.
        const int wanted = qMax(size.width(), size.height());
        // With files of 16, 32 and 64, a request for 24x20 takes 32, while 100x100 runs past the
        // end and takes 64, which is then enlarged.
        auto file = files_.lower_bound(wanted);
        if (file == files_.end())
            file = std::prev(files_.end());
        // The first use of a side inserts a null picture here. A file that fails to load leaves it
        // null, so the next request tries again.
        QPixmap& picture = loaded_[file->first];
        if (picture.isNull())
            picture.load(file->second);
        if (picture.isNull() || picture.size() == size)
            return picture;
        return picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

private:
    std::map<int, QString> files_;
    std::map<int, QPixmap> loaded_;
};

} // namespace

QIcon lazyIcon(std::map<int, QString> filesBySide)
{
    return QIcon(new LazyIconEngine(std::move(filesBySide)));
}

} // namespace framework
