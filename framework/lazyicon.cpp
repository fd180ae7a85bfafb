#include "lazyicon.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace framework {

namespace {

class LazyIconEngine : public QIconEngine
{
public:
    LazyIconEngine(std::map<int, QString> files, QList<int> offered)
        : files_(std::move(files)), offered_(std::move(offered))
    {
        if (offered_.isEmpty()) {
            for (const auto& [side, file] : files_)
                offered_ << side;
        }
    }

    QIconEngine* clone() const override { return new LazyIconEngine(*this); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int side : offered_)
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
        auto file = files_.lower_bound(wanted);
        if (file == files_.end())
            file = std::prev(files_.end());
        // Kept at the size asked for: a larger picture a size is drawn from is
        // read, scaled and let go.
        QPixmap& shown = loaded_[qMax(size.width(), size.height())];
        if (!shown.isNull())
            return shown;
        // Read as the format its name says, by Qt's own decoder: no image plugin is
        // loaded to be asked which format it is.
        QImageReader reader(file->second, QFileInfo(file->second).suffix().toLatin1());
        reader.setAutoDetectImageFormat(false);
        QPixmap picture = QPixmap::fromImage(reader.read());
        shown = picture.isNull() || picture.size() == size
                    ? picture
                    : picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return shown;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

private:
    std::map<int, QString> files_;
    QList<int> offered_;
    std::map<int, QPixmap> loaded_;
};

// Sets the icon on the turn after the first paint of any window.
class IconOncePainted : public QObject
{
public:
    explicit IconOncePainted(const QIcon& icon) : QObject(qApp), icon_(icon)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !done_ && watched->isWidgetType()) {
            done_ = true;
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                QApplication::setWindowIcon(icon_);
                deleteLater();
            });
        }
        return false;
    }

private:
    QIcon icon_;
    bool done_ = false;
};

} // namespace

QIcon lazyIcon(std::map<int, QString> filesBySide, QList<int> offered)
{
    return QIcon(new LazyIconEngine(std::move(filesBySide), std::move(offered)));
}

void setWindowIconOncePainted(const QIcon& icon)
{
    new IconOncePainted(icon);
}

} // namespace framework
