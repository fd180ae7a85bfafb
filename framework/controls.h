#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

#include <functional>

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

// A single-line text field whose KeyDown handler sees every key before the field
// does. The handler's true swallows the key. An edit that would make the text
// longer than MaximumCharactersAllowed is refused whole, with a beep.
class TextField : public QLineEdit
{
    Q_OBJECT

public:
    using KeyDownHandler = std::function<bool(TextField*, const QString& key)>;

    explicit TextField(QWidget* parent);

    // A field with a handler takes no text from input methods, which would bypass it.
    void setKeyDownHandler(KeyDownHandler handler);
    void setMaximumCharactersAllowed(int limit);

protected:
    bool event(QEvent* event) override;

private:
    KeyDownHandler keyDown_;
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

// A canvas that shows only its backdrop picture, at its top left, scaled down
// (never up) to fit.
class Canvas : public QWidget
{
    Q_OBJECT

public:
    explicit Canvas(QWidget* parent);

    void setBackdrop(const QPixmap& picture);
    QPixmap backdrop() const { return backdrop_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap backdrop_;
};

} // namespace framework
