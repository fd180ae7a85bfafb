#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <utility>

namespace framework {

// Gives a label or button the "System" font at the given size and weight. Text
// that would not fit the control at that size is set a little smaller, so no
// caption is ever cut off.
void applyFont(QWidget* control, int pixelSize, bool bold);

// Sets the controls' fonts to the smallest size among them, so captions that
// belong together keep one size after any of them had to be set smaller.
void matchFontSizes(std::initializer_list<QWidget*> controls);

class Label : public QLabel
{
    Q_OBJECT

public:
    explicit Label(QWidget* parent) : QLabel(parent) {}
};

// A single-line text field whose KeyDown handler sees every key the field can
// take before the field does; the handler's true swallows the key. A user's edit
// (key, paste, drop, undo) that would leave more than MaximumCharactersAllowed
// characters, and more than the field held before, is refused whole with a beep;
// a key refused so never reaches the handler. The program's own writes are never
// cut or refused.
class TextField : public QLineEdit
{
    Q_OBJECT

public:
    using KeyDownHandler = std::function<bool(TextField*, const QString& key)>;

    explicit TextField(QWidget* parent);

    // A field with a handler takes no text from input methods, which would bypass it.
    void setKeyDownHandler(KeyDownHandler handler);
    void setMaximumCharactersAllowed(int limit);
    // Writes the field's Text as the program does: whole, whatever its length.
    void setText(const QString& text);
    // Sets a text that is too wide smaller, down to a legible size; past that,
    // shows it cut with an ellipsis and gives the whole text as the tooltip and
    // accessible description.
    void setShrinkToFit(bool shrink);
    // True while the text is shown cut.
    bool isTextElided() const { return elided_; }

signals:
    // The user changed the text by any path: a key, paste, drop, cut, delete,
    // undo or redo. Refused edits and the program's own writes do not count.
    void userChangedText();

protected:
    bool event(QEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class LengthLimit;
    // Whether the field would refuse this text in place of the selection.
    bool refusesInsertion(const QString& inserted) const;
    void fitText();
    int textRoomWidth() const;

    KeyDownHandler keyDown_;
    QString acceptedText_; // the text before the edit in progress
    bool shrinkToFit_ = false;
    int fullPixelSize_ = 0;
    bool elided_ = false;
    QString plainDescription_;
};

// A push button whose MouseDown handler runs the moment the left mouse button
// goes down on it. The handler's false lets the button go on as usual.
class PushButton : public QPushButton
{
    Q_OBJECT

public:
    using MouseDownHandler = std::function<bool(PushButton*, qint64 x, qint64 y)>;

    explicit PushButton(QWidget* parent);

    void setMouseDownHandler(MouseDownHandler handler) { mouseDown_ = std::move(handler); }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    MouseDownHandler mouseDown_;
};

// A canvas that shows only its backdrop picture, at its top left, fitted so that
// it stays sharp: drawn pixel for pixel where it (nearly) fits, cropping a few
// units at most; otherwise scaled down smoothly from a version with enough
// pixels to spare, or drawn pixel for pixel from a version made at the size shown.
// It is never blown up while a denser version exists.
class Canvas : public QWidget
{
    Q_OBJECT

public:
    using DenserPicture = std::function<QImage(int density)>;
    using FittedPicture = std::function<QImage(QSize pixels)>;

    explicit Canvas(QWidget* parent);

    // The picture, where to find it at 2 or 3 pixels a unit for screens that
    // scale, and where to find it drawn at the size it is shown at, if at all.
    void setBackdrop(const QPixmap& picture, DenserPicture denser = {}, FittedPicture fitted = {});
    QPixmap backdrop() const { return backdrop_; }
    // Screen pixels per picture pixel in the last drawing: 1 when drawn pixel for
    // pixel; 0 before the first.
    qreal backdropScale() const { return shownScale_; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void prepareShown(qreal ratio);
    // The version of the picture to draw at that many pixels, and its scale.
    std::pair<QPixmap, qreal> versionFor(QSize needed) const;

    QPixmap backdrop_;
    DenserPicture denser_;
    FittedPicture fitted_;
    QPixmap shown_; // ready to draw at the screen's pixel ratio
    QSize shownFor_;
    qreal shownRatio_ = 0;
    qreal shownScale_ = 0;
};

} // namespace framework
