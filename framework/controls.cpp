#include "controls.h"

#include "keys.h"
#include "system.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QValidator>

#include <algorithm>
#include <limits>

namespace framework {

namespace {

// Refuses any text longer than the limit. QLineEdit's own maximum length would
// cut pasted text short instead, silently changing the number.
class LengthLimit : public QValidator
{
public:
    LengthLimit(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}
    State validate(QString& text, int&) const override
    {
        return text.size() > limit_ ? Invalid : Acceptable;
    }

private:
    int limit_;
};

int textWidth(const QWidget* control, const QFont& font)
{
    const QFontMetrics metrics(font);
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return metrics.horizontalAdvance(label->text());
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return metrics.horizontalAdvance(button->text()) + 12; // room for the bevel
    return 0;
}

} // namespace

void applyFont(QWidget* control, int pixelSize, bool bold)
{
    QFont font = QApplication::font();
    font.setBold(bold);
    font.setItalic(false);
    font.setUnderline(false);
    font.setPixelSize(pixelSize);
    while (font.pixelSize() > 6 && textWidth(control, font) > control->width())
        font.setPixelSize(font.pixelSize() - 1);
    control->setFont(font);
}

void matchFontSizes(std::initializer_list<QWidget*> controls)
{
    int smallest = std::numeric_limits<int>::max();
    for (const QWidget* control : controls)
        smallest = std::min(smallest, control->font().pixelSize());
    for (QWidget* control : controls) {
        QFont font = control->font();
        font.setPixelSize(smallest);
        control->setFont(font);
    }
}

TextField::TextField(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::inputRejected, this, [] { Beep(); });
}

void TextField::setKeyDownHandler(KeyDownHandler handler)
{
    keyDown_ = std::move(handler);
    setAttribute(Qt::WA_InputMethodEnabled, !keyDown_);
}

void TextField::setMaximumCharactersAllowed(int limit)
{
    setValidator(limit > 0 ? new LengthLimit(limit, this) : nullptr);
}

bool TextField::event(QEvent* event)
{
    if (event->type() == QEvent::InputMethod && keyDown_) {
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::KeyPress && keyDown_) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isModifierOnly(*key) && !isEditingShortcut(*key) &&
            keyDown_(this, keyDownText(*key))) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

PushButton::PushButton(QWidget* parent) : QPushButton(parent) {}

void PushButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && mouseDown_) {
        const QPointer<PushButton> self(this);
        const QPoint at = event->position().toPoint();
        const bool consumed = mouseDown_(this, at.x(), at.y());
        if (!self)
            return;
        // A modal box opened by the handler takes the release with it; pressing
        // the button now would leave it looking held down.
        if (consumed || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
            event->accept();
            return;
        }
    }
    QPushButton::mousePressEvent(event);
}

Canvas::Canvas(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void Canvas::setBackdrop(const QPixmap& picture)
{
    backdrop_ = picture;
    update();
}

void Canvas::paintEvent(QPaintEvent*)
{
    if (backdrop_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QSize shown = backdrop_.deviceIndependentSize().toSize();
    if (shown.width() > width() || shown.height() > height())
        shown.scale(size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(QPoint(0, 0), shown), backdrop_);
}

} // namespace framework
