#pragma once

#include "plotdata.h"
#include "plotstyle.h"

#include <QWidget>

#include <vector>

class ModelsTable;

// Paints the plot data of the table (plotdata.h): one line per label and
// criterion (Tarnex, BIC, and SABIC and AIC where given), the minimum of each
// ringed, Tarnex's rounding band as an error bar. Values show on hover; the
// accessible description reads the same as text. Redraws whenever the table
// changes.
class ElbowPlot : public QWidget
{
    Q_OBJECT

public:
    using Point = PlotPoint;
    // How a series is drawn: the criterion's colour (from a palette that
    // colour-blind readers tell apart), the label's dashes and marker, so
    // that every series differs also in greyscale print.
    struct Style
    {
        QColor colour;
        std::vector<double> dashes; // in line widths; empty for a solid line
        PlotMarker marker;
        bool operator==(const Style&) const = default;
    };
    struct Series : PlotSeries
    {
        Style style{};
    };

    explicit ElbowPlot(ModelsTable* table, QWidget* parent = nullptr);

    // Models of different data or N are never compared, so the plot shows one
    // group: this one when the table has it, else the group with the most models.
    void showGroup(std::optional<ModelGroup> group);
    std::optional<std::int64_t> shownSampleSize() const { return data_.n; }

    const std::vector<Series>& series() const { return series_; }
    // Draws the plot into any painter: the widget, a picture file or an SVG.
    void render(QPainter& painter, const QRectF& area) const;
    // Where a point of a series is drawn when the plot fills the area.
    QPointF position(const Series& series, std::size_t point, const QRectF& area) const;
    // How many series the legend names in that area; the rest it counts.
    std::size_t legendEntries(const QRectF& area) const;
    // The plot as text, for screen readers and the window's text alternative.
    QString textAlternative() const;
    // PNG, or SVG by the suffix, written whole or not at all; what went wrong, if anything.
    QString savePicture(const QString& path) const;

    QSize sizeHint() const override { return {640, 320}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void rebuild();
    QString seriesName(const Series& series) const;
    QRectF frameIn(const QRectF& area) const;
    void drawAxes(QPainter& painter, const QRectF& area, const QRectF& frame, double bottom,
                  double top) const;
    void drawSeries(QPainter& painter, const QRectF& area, const QRectF& frame, double bottom,
                    double top) const;
    void drawLegend(QPainter& painter, const QRectF& area, const QRectF& frame) const;

    ModelsTable* table_;
    PlotData data_;                // the numbers; series_ adds how each line is drawn
    std::vector<Series> series_;
    std::optional<ModelGroup> wanted_;
};
