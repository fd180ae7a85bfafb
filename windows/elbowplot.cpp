/*
 * Draws one group of models as lines over K, with markers, error bars, ringed minima and a legend.
 * A change of the table or of the wanted group leads to rebuild(), which renews data_ and series_
 * and asks for a repaint; the drawing and hover methods only read these two. render() paints into
 * whatever area it is given, for the widget and for PNG files alike, and leaves axes, series and
 * legend to three helpers. position() places the points both for drawing and for hovering, so a
 * tip appears where the marker is seen.
 */
#include "elbowplot.h"

#include "axis.h"
#include "modelstable.h"
#include "plotpicture.h"

#include "savefile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>


namespace {

void drawMarker(QPainter& painter, PlotMarker marker, const QPointF& at,
                const QColor& colour)
{
    constexpr double r = 4;
    // Pen and brush are put back at the end, so a caller's settings survive each marker.
    painter.save();
    painter.setPen(QPen(colour, 1.6));
    painter.setBrush(colour);
    switch (marker) {
    case PlotMarker::disc:
        painter.drawEllipse(at, r, r);
        break;
    case PlotMarker::square:
        painter.drawRect(QRectF(at - QPointF(r, r), QSizeF(2 * r, 2 * r)));
        break;
    case PlotMarker::triangle:
        painter.drawPolygon(
            QPolygonF{at + QPointF(0, -r - 1), at + QPointF(r + 1, r), at + QPointF(-r - 1, r)});
        break;
    case PlotMarker::diamond:
        painter.drawPolygon(QPolygonF{at + QPointF(0, -r - 1), at + QPointF(r + 1, 0),
                                      at + QPointF(0, r + 1), at + QPointF(-r - 1, 0)});
        break;
    case PlotMarker::cross:
        painter.drawLine(at + QPointF(-r, -r), at + QPointF(r, r));
        painter.drawLine(at + QPointF(-r, r), at + QPointF(r, -r));
        break;
    case PlotMarker::plus:
        painter.drawLine(at + QPointF(-r - 1, 0), at + QPointF(r + 1, 0));
        painter.drawLine(at + QPointF(0, -r - 1), at + QPointF(0, r + 1));
        break;
    case PlotMarker::ring:
        // The white fill covers the line already drawn beneath, which makes the ring look hollow.
        painter.setBrush(Qt::white);
        painter.drawEllipse(at, r, r);
        break;
    }
    painter.restore();
}

// A marker drawn once into a small picture and then copied: on screen and in
// PNG files hundreds of models draw as fast as a few.
void drawMarkers(QPainter& painter, PlotMarker marker, const QPolygonF& at,
                 const QColor& colour)
{
    // Half the side of the small picture. The widest markers reach r + 1 = 5 from the centre, and
    // half of the 1.6 wide pen brings that to 5.8, so 8 cuts nothing off. Larger markers need a
    // larger half.
    constexpr int half = 8;
    const qreal ratio = painter.device()->devicePixelRatioF();
    // The cache lives on between calls, so the key has to name everything that changes the
    // picture: shape, colour and pixel ratio. A further input to drawMarker() belongs in the key
    // too, or an old picture would be drawn in its place.
    static QHash<QString, QPixmap> sprites;
    const QString key = QStringLiteral("%1 %2 %3").arg(int(marker)).arg(colour.rgba()).arg(ratio);
    QPixmap sprite = sprites.value(key);
    if (sprite.isNull()) {
        // Made in device pixels but measured in painter units, so markers stay sharp on dense
        // screens: at a ratio of 2 the picture has 32 by 32 pixels and still covers 16 by 16
        // units.
        sprite = QPixmap(QSize(2 * half, 2 * half) * ratio);
        sprite.setDevicePixelRatio(ratio);
        sprite.fill(Qt::transparent);
        QPainter spritePainter(&sprite);
        spritePainter.setRenderHint(QPainter::Antialiasing);
        drawMarker(spritePainter, marker, QPointF(half, half), colour);
        spritePainter.end();
        sprites.insert(key, sprite);
    }
    for (const QPointF& point : at)
        painter.drawPixmap(point - QPointF(half, half), sprite);
}

// The segments a dashed pen draws along a line, its pattern in pen widths, to
// be drawn solid in one call: the stroker's own dashing costs more than all
// the rest of the plot.
QVector<QLineF> dashed(const QPolygonF& line, const std::vector<double>& pattern, double width)
{
    QVector<QLineF> segments;
    // Entries with an even index are drawn, those with an odd index are gaps, so the pattern needs
    // an even number of entries; otherwise its last and first dash would run together. Both
    // variables live outside the loop, so the pattern runs on around corners. With pattern {4, 2},
    // width 2 and two pieces of length 10, the first is drawn from 0 to 8; the gap of 4 takes its
    // last 2 and the first 2 of the next piece, which is then drawn from 2 to 10.
    std::size_t dash = 0;
    double left = pattern.empty() ? 0 : pattern.front() * width;
    for (qsizetype i = 1; i < line.size(); ++i) {
        const QLineF piece(line[i - 1], line[i]);
        const double length = piece.length();
        // Without a pattern each piece passes through whole, as a solid line. A piece of no length
        // does too, which keeps it away from the divisions by length below.
        if (pattern.empty() || length <= 0) {
            segments << piece;
            continue;
        }
        for (double done = 0; done < length;) {
            const double step = std::min(left, length - done);
            if (dash % 2 == 0)
                segments << QLineF(piece.pointAt(done / length), piece.pointAt((done + step) / length));
            done += step;
            left -= step;
            // Repeated subtraction can leave a tiny remainder instead of 0; the tolerance goes on
            // to the next entry rather than draw that sliver as a segment of its own.
            if (left <= 1e-9) {
                dash = (dash + 1) % pattern.size();
                left = pattern[dash] * width;
            }
        }
    }
    return segments;
}

// Height of a legend line. drawLegend() steps by it and legendEntries() divides by it, so the rows
// counted are the rows drawn.
constexpr double legendRow = 18;

// Width that frameIn() keeps free to the right of the frame, with 10 more as a margin. Names start
// 40 from the frame and are cut at legendWidth - 34 = 166, so they end at 206 of these 210.
constexpr double legendWidth = 200;

} // namespace

QString ElbowPlot::seriesName(const Series& series) const
{
    // The leading :: reaches the free function; without it the name would mean this method.
    return QString::fromStdString(::seriesName(series));
}

ElbowPlot::ElbowPlot(ModelsTable* table, QWidget* parent) : QWidget(parent), table_(table)
{
    // Without tracking, Qt reports mouse moves only while a button is held, and hovering would
    // show no values.
    setMouseTracking(true);
    setMinimumSize(320, 200);
    setAccessibleName(QStringLiteral("Criteria by number of classes"));
    connect(table_, &ModelsTable::changed, this, &ElbowPlot::rebuild);
    // The signal tells only of later changes, so the models already in the table are fetched here.
    rebuild();
}

void ElbowPlot::showGroup(std::optional<ModelGroup> group)
{
    if (group == wanted_)
        return;
    // Keeps the wish itself, not the group that ends up shown. rebuild() hands it to plotData()
    // each time and never overwrites it, so a wanted group that comes back to the table can be
    // shown again.
    wanted_ = std::move(group);
    rebuild();
}

void ElbowPlot::rebuild()
{
    data_ = plotData(table_->comparison(), table_->candidates(), wanted_);
    // Emptied and filled anew in the order of data_.series, so references taken through series()
    // do not outlive a rebuild.
    series_.clear();
    for (const PlotSeries& data : data_.series) {
        Series series{data};
        // Each label its dashes and marker (35 labels before a pair repeats),
        // each criterion its colour: no two series drawn alike.
        const SeriesStyle style = seriesStyle(data);
        series.style = {QColor(QLatin1String(style.colour)), style.dashes, style.marker};
        series_.push_back(std::move(series));
    }
    setAccessibleDescription(textAlternative());
    update();
}

QRectF ElbowPlot::frameIn(const QRectF& area) const
{
    // The margins hold the value labels at the left, the K labels and title below, and the legend
    // at the right. An area of 640 by 320 leaves a frame of 352 by 260.
    return area.adjusted(78, 14, -legendWidth - 10, -46);
}

QPointF ElbowPlot::position(const Series& series, std::size_t point, const QRectF& area) const
{
    const QRectF frame = frameIn(area);
    const Point& p = series.points[point];
    const double padding = (data_.high - data_.low) * 0.06;
    // Needs lastK above firstK, as their difference is the divisor. In an area of 640 by 320 at
    // the origin the frame starts at x = 78 and is 352 wide; with K from 1 to 5, the point for K =
    // 3 lies at 78 + 352 * 2 / 4 = 254.
    const double x = frame.left() + frame.width() * double(p.k - data_.firstK) /
                                        double(data_.lastK - data_.firstK);
    // Painter coordinates grow downwards, so a height is taken off the bottom edge. With values
    // from 100 to 200 the padding is 6 and the range 94 to 206; in the same area the value 150
    // lies at 274 - 260 * 56 / 112 = 144.
    const double y = frame.bottom() - frame.height() * (p.value - (data_.low - padding)) /
                                          ((data_.high + padding) - (data_.low - padding));
    return {x, y};
}

void ElbowPlot::render(QPainter& painter, const QRectF& area) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(area, Qt::white);
    const QRectF frame = frameIn(area);
    painter.setPen(QPen(Qt::darkGray, 1));
    painter.drawRect(frame);

    // Leaves before anything is scaled by the ranges in data_, and still pairs the save() above
    // with a restore().
    if (series_.empty()) {
        painter.setPen(Qt::darkGray);
        painter.drawText(frame, Qt::AlignCenter | Qt::TextWordWrap,
                         QStringLiteral("No model with N, K and a BIC yet."));
        painter.restore();
        return;
    }

    // The values' range, with room above and below.
    const double padding = (data_.high - data_.low) * 0.06;
    // Must use the same padding as position(). Were the two to differ, grid lines and error bars
    // would no longer fit the points.
    const double bottom = data_.low - padding, top = data_.high + padding;
    // The order is the stacking: the grid lies under the data.
    drawAxes(painter, area, frame, bottom, top);
    drawSeries(painter, area, frame, bottom, top);
    drawLegend(painter, area, frame);
    painter.restore();
}

// Axes: K below, the criterion's value to the left.
void ElbowPlot::drawAxes(QPainter& painter, const QRectF& area, const QRectF& frame, double bottom,
                         double top) const
{
    const QFontMetricsF metrics(painter.font());
    painter.setPen(Qt::black);
    for (const double tick : axisTicks(bottom, top, 7)) {
        const double y = frame.bottom() - frame.height() * (tick - bottom) / (top - bottom);
        painter.setPen(QPen(QColor(225, 225, 225), 1));
        painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(area.left(), y - 9, frame.left() - area.left() - 6, 18),
                         Qt::AlignRight | Qt::AlignVCenter, QString::number(tick, 'g', 7));
    }
    const double firstK = double(data_.firstK), lastK = double(data_.lastK);
    // A precision of 16 digits writes a large K in full, where the default of 6 would turn 1000000
    // into 1e+06.
    for (const double k : axisTicks(firstK, lastK, 12, true)) {
        const double x = frame.left() + frame.width() * (k - firstK) / (lastK - firstK);
        painter.drawLine(QPointF(x, frame.bottom()), QPointF(x, frame.bottom() + 4));
        painter.drawText(QRectF(x - 40, frame.bottom() + 5, 80, 16), Qt::AlignCenter,
                         QString::number(k, 'g', 16));
    }
    // The sample size shown goes with the axis title, outside the data.
    const QString axisTitle =
        data_.severalN ? QStringLiteral("K, the number of classes; %1 (one at a time)")
                             .arg(QString::fromStdString(data_.phrase))
                       : QStringLiteral("K, the number of classes");
    painter.drawText(QRectF(frame.left(), frame.bottom() + 22, frame.width(), 18), Qt::AlignCenter,
                     metrics.elidedText(axisTitle, Qt::ElideRight, frame.width()));
    painter.save();
    // Moves the origin to the middle of the frame's height, near the left edge, and turns the text
    // to read upwards. The rectangle is therefore centred on 0, and its width, like the limit for
    // shortening the text, is the frame's height.
    painter.translate(area.left() + 12, frame.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-frame.height() / 2, -9, frame.height(), 18), Qt::AlignCenter,
                     metrics.elidedText(QStringLiteral("value, smaller is better"), Qt::ElideRight,
                                        frame.height()));
    painter.restore();
}

void ElbowPlot::drawSeries(QPainter& painter, const QRectF& area, const QRectF& frame,
                           double bottom, double top) const
{
    // Tarnex drawn last, over the criteria whose lines meet it; listed first.
    std::vector<std::size_t> drawingOrder;
    // Two passes over series_, each keeping its order: with Tarnex at 0, BIC at 1 and AIC at 2 the
    // drawing order is 1, 2, 0. series_ itself stays as it is, since the legend follows it.
    for (const bool tarnex : {false, true}) {
        for (std::size_t index = 0; index < series_.size(); ++index) {
            if ((series_[index].criterion == ModelColumn::tarnex) == tarnex)
                drawingOrder.push_back(index);
        }
    }
    for (const std::size_t index : drawingOrder) {
        const Series& series = series_[index];
        const QColor colour = series.style.colour;
        painter.setPen(QPen(colour, 2));
        // Holds one entry per point in the same order, so the bars below find their centre by
        // index and the markers reuse the whole line.
        QPolygonF line;
        for (std::size_t i = 0; i < series.points.size(); ++i)
            line << position(series, i, area);
        if (series.style.dashes.empty())
            painter.drawPolyline(line);
        else
            painter.drawLines(dashed(line, series.style.dashes, 2));
        painter.setPen(QPen(colour, 1.5));
        QVector<QLineF> bars; // in one call: a thousand models draw as fast as ten
        for (std::size_t i = 0; i < series.points.size(); ++i) {
            const QPointF at = line[qsizetype(i)];
            const Point& point = series.points[i];
            if (point.band > 0) {
                // The band is a distance, not a position, so it is scaled without an offset: a
                // band of 2.8 in a range of 112 on a frame 260 high reaches 6.5 up and 6.5 down.
                const double half = frame.height() * point.band / (top - bottom);
                bars << QLineF(at + QPointF(0, -half), at + QPointF(0, half))
                     << QLineF(at + QPointF(-4, -half), at + QPointF(4, -half))
                     << QLineF(at + QPointF(-4, half), at + QPointF(4, half));
            }
        }
        painter.drawLines(bars);
        drawMarkers(painter, series.style.marker, line, colour);
        // The minimum, ringed.
        painter.setPen(QPen(colour, 2));
        // An empty brush keeps the marker visible inside its ring.
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(position(series, series.minimum, area), 8, 8);
    }
}

void ElbowPlot::drawLegend(QPainter& painter, const QRectF& area, const QRectF& frame) const
{
    const QFontMetricsF metrics(painter.font());
    double legendY = frame.top();
    const std::size_t named = legendEntries(area);
    for (std::size_t index = 0; index < series_.size(); ++index) {
        const Series& series = series_[index];
        const QColor colour = series.style.colour;
        // Qt measures a pen's dash pattern in pen widths, as dashed() does. The width of 2 here
        // and in drawSeries() must stay equal for the sample to show the dashes of the plot.
        QPen pen(colour, 2);
        if (!series.style.dashes.empty())
            pen.setDashPattern(QList<qreal>(series.style.dashes.begin(), series.style.dashes.end()));
        // The legend names what fits beside the plot, and counts the rest.
        if (index < named) {
            painter.setPen(pen);
            painter.drawLine(QPointF(frame.right() + 12, legendY + 8),
                             QPointF(frame.right() + 36, legendY + 8));
            drawMarker(painter, series.style.marker, QPointF(frame.right() + 24, legendY + 8),
                       colour);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(frame.right() + 40, legendY, legendWidth - 34, 16),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(seriesName(series), Qt::ElideRight, legendWidth - 34));
            legendY += legendRow;
        } else if (index == named) {
            // Reached once, right after the last name, when some series have no row; the indexes
            // after it draw nothing.
            painter.setPen(Qt::black);
            painter.drawText(
                QRectF(frame.right() + 12, legendY, legendWidth - 6, 16),
                Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("\u2026 and %1 more (on hover)").arg(series_.size() - named));
            legendY += legendRow;
        }
    }
}

void ElbowPlot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    render(painter, rect());
}

void ElbowPlot::mouseMoveEvent(QMouseEvent* event)
{
    // The value of the nearest point, within a few pixels.
    const QPointF at = event->position();
    // Measures against rect(), the area paintEvent() draws into. The first point within 6 units
    // ends the search, so where markers overlap the tip tells of the series that comes first in
    // series_.
    for (const Series& series : series_) {
        for (std::size_t i = 0; i < series.points.size(); ++i) {
            if (QLineF(position(series, i, rect()), at).length() <= 6) {
                QToolTip::showText(event->globalPosition().toPoint(),
                                   QString::fromStdString(pointText(series, series.points[i])),
                                   this);
                return;
            }
        }
    }
    QToolTip::hideText();
}

std::size_t ElbowPlot::legendEntries(const QRectF& area) const
{
    // A frame squeezed to a negative height counts as 0 rows, since a negative number cannot be
    // converted to an unsigned one. A height of 260 gives 260 / 18 = 14 whole rows: 14 series are
    // all named, while of 20 the legend names 13 and uses the last row to count the other 7.
    const std::size_t rows = std::size_t(std::max(0.0, frameIn(area).height() / legendRow));
    // Room for every name, or for all but the line that counts the rest.
    return series_.size() <= rows ? series_.size() : (rows > 0 ? rows - 1 : 0);
}

QString ElbowPlot::textAlternative() const
{
    return QString::fromStdString(plotDescription(data_));
}

QString ElbowPlot::savePicture(const QString& path) const
{
    // The page's picture, drawn by the core; a PNG is the plot as the window paints it.
    if (QFileInfo(path).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0)
        return saveFileAtomically(path, QByteArray::fromStdString(plotDocument(data_)));
    // Drawn into memory first, then written whole: a failed write leaves no half picture.
    const QSize size(800, 450);
    // Twice the pixels at a ratio of 2: the file has 1600 by 900 pixels, while render() still lays
    // out 800 by 450 units, so text and lines keep their proportions and gain detail.
    QImage image(size * 2, QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    QPainter painter(&image);
    render(painter, QRectF(QPointF(), size));
    // Drawing has to be finished before the image is read for saving.
    painter.end();
    QBuffer picture;
    picture.open(QIODevice::WriteOnly);
    if (!image.save(&picture, "PNG"))
        return QStringLiteral("the picture could not be made");
    return saveFileAtomically(path, picture.data());
}
