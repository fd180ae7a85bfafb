#include "controls.h"

#include "keys.h"
#include "plaintext.h"
#include "resources.h"
#include "system.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QValidator>

#include <algorithm>
#include <tuple>
#include <limits>

namespace framework {

// Refuses a text longer than the limit, unless it is no longer than the text it
// replaces: the program may write more than a user may type, and the user can
// still shorten it. QLineEdit's own maximum length would cut pasted text short
// instead, silently changing the number.
class LengthLimit : public QValidator
{
public:
    LengthLimit(int limit, TextField* field) : QValidator(field), limit_(limit), field_(field) {}
    State validate(QString& text, int&) const override
    {
        return text.size() > limit_ && text.size() > field_->acceptedText_.size() ? Invalid
                                                                                  : Acceptable;
    }

private:
    int limit_;
    const TextField* field_;
};

namespace {

// The smallest size a shrunk field text is set in; below it digits blur together.
constexpr int legiblePixelSize = 9;
// QLineEdit keeps this much room between its contents rectangle and the text.
constexpr int lineEditTextMargin = 2;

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
    // A refused edit is undone inside QLineEdit, which still reports it as an edit.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text != acceptedText_)
            emit userChangedText();
    });
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        acceptedText_ = text;
        fitText();
    });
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

void TextField::setText(const QString& text)
{
    acceptedText_ = text;
    QLineEdit::setText(text);
}

bool TextField::refusesInsertion(const QString& inserted) const
{
    if (!validator())
        return false;
    QString candidate = text();
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    candidate.replace(start, hasSelectedText() ? selectedText().size() : 0, inserted);
    int position = start + int(inserted.size());
    return validator()->validate(candidate, position) == QValidator::Invalid;
}

bool TextField::event(QEvent* event)
{
    if (event->type() == QEvent::InputMethod && keyDown_) {
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // QLineEdit would paste the empty text over the selection.
        if (key->matches(QKeySequence::Paste) && QGuiApplication::clipboard()->text().isEmpty()) {
            event->accept();
            return true;
        }
        const QString typed = key->text();
        const bool types = !typed.isEmpty() && typed.at(0).isPrint() &&
                           !(key->modifiers() & Qt::ControlModifier) && !isReadOnly();
        if (types && refusesInsertion(typed)) {
            Beep();
            event->accept();
            return true;
        }
        if (keyDown_ && !isModifierOnly(*key) && !isEditingShortcut(*key) &&
            keyDown_(this, keyDownText(*key))) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TextField::dragMoveEvent(QDragMoveEvent* event)
{
    QLineEdit::dragMoveEvent(event); // puts the cursor where the text would go
    // Many drag sources take the answer given while the text hovers as the
    // outcome: a text this field would refuse is offered a copy at most, so the
    // source never deletes what was not taken.
    if (!event->isAccepted() || event->source() == this ||
        !refusesInsertion(event->mimeData()->text()))
        return;
    if (event->possibleActions() & Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TextField::dropEvent(QDropEvent* event)
{
    const QString before = text();
    QLineEdit::dropEvent(event);
    // A refused drop is refused to the source too, or it deletes what it moved.
    if (text() == before) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

void TextField::focusOutEvent(QFocusEvent* event)
{
    // The menu bar takes the focus when reached by keyboard; the selection must
    // survive for its editing commands, as it does for a menu opened by mouse.
    if (event->reason() == Qt::MenuBarFocusReason) {
        QFocusEvent asForAMenu(QEvent::FocusOut, Qt::PopupFocusReason);
        QLineEdit::focusOutEvent(&asForAMenu);
        return;
    }
    QLineEdit::focusOutEvent(event);
}

void TextField::setShrinkToFit(bool shrink)
{
    shrinkToFit_ = shrink;
    fullPixelSize_ = font().pixelSize();
    plainDescription_ = accessibleDescription();
    fitText();
}

int TextField::textRoomWidth() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    return contents.marginsRemoved(textMargins()).width() - 2 * lineEditTextMargin;
}

void TextField::fitText()
{
    if (!shrinkToFit_)
        return;
    QFont shown = font();
    shown.setPixelSize(fullPixelSize_);
    const int room = textRoomWidth();
    while (shown.pixelSize() > legiblePixelSize &&
           QFontMetrics(shown).horizontalAdvance(text()) > room)
        shown.setPixelSize(shown.pixelSize() - 1);
    if (shown != font())
        setFont(shown);
    elided_ = QFontMetrics(shown).horizontalAdvance(text()) > room;
    setToolTip(elided_ ? plainToolTip(text()) : QString());
    setAccessibleDescription(elided_ ? text() : plainDescription_);
    update();
}

void TextField::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    fitText();
}

void TextField::paintEvent(QPaintEvent* event)
{
    // While the user edits, the field scrolls as usual; otherwise a text that does
    // not fit shows an ellipsis where characters are hidden, never a silent cut.
    if (!elided_ || hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    const QRect room = style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                           .marginsRemoved(textMargins())
                           .adjusted(lineEditTextMargin, 0, -lineEditTextMargin, 0);
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(room, Qt::AlignCenter,
                     fontMetrics().elidedText(text(), Qt::ElideMiddle, room.width()));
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

void Canvas::setBackdrop(const QPixmap& picture, DenserPicture denser, FittedPicture fitted)
{
    backdrop_ = picture;
    denser_ = std::move(denser);
    fitted_ = std::move(fitted);
    shown_ = QPixmap();
    update();
}

namespace {

// Nearer 1 than this, a scaled picture only blurs: draw it pixel for pixel, cropped.
constexpr qreal cropAbove = 0.95;
// Scaled down by this much or more, a picture comes out sharp.
constexpr qreal sharpBelow = 0.6;

} // namespace

void Canvas::prepareShown(qreal ratio)
{
    QSize fitted = backdrop_.deviceIndependentSize().toSize();
    if (fitted.width() > width() || fitted.height() > height())
        fitted.scale(size(), Qt::KeepAspectRatio);
    std::tie(shown_, shownScale_) = versionFor((QSizeF(fitted) * ratio).toSize());
    shown_.setDevicePixelRatio(ratio);
    shownFor_ = size();
    shownRatio_ = ratio;
}

std::pair<QPixmap, qreal> Canvas::versionFor(QSize needed) const
{
    const auto scaleFrom = [&](int width) { return qreal(needed.width()) / width; };
    const auto crops = [&](int width) {
        const qreal scale = scaleFrom(width);
        return scale <= 1 && scale >= cropAbove;
    };
    // A version drawn at the very size needed is sharper than any scaling, and
    // spares reading a denser one to scale.
    if (fitted_ && !crops(backdrop_.width())) {
        if (QImage exact = fitted_(needed); !exact.isNull())
            return {QPixmap::fromImage(std::move(exact)), 1};
    }

    // The least dense version that serves; denser ones are read only when needed.
    QImage denser; // the version chosen, unless it is the backdrop itself
    int width = backdrop_.width();
    for (int density = 2; !crops(width) && scaleFrom(width) > sharpBelow && denser_ &&
                          density <= CachedPicture::densest;
         ++density) {
        if (QImage version = denser_(density); !version.isNull()) {
            denser = std::move(version);
            width = denser.width();
        }
    }
    if (crops(width))
        return {denser.isNull() ? backdrop_ : QPixmap::fromImage(denser), 1};
    // Converted before scaling: Qt 6.4 crashes scaling a picture with a palette smoothly.
    return {denser.isNull()
                ? backdrop_.scaled(needed, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                : QPixmap::fromImage(denser.convertToFormat(QImage::Format_RGB32)
                                         .scaled(needed, Qt::IgnoreAspectRatio,
                                                 Qt::SmoothTransformation)),
            scaleFrom(width)};
}

void Canvas::showEvent(QShowEvent* event)
{
    // Made ready before the window's first painting, while a denser version
    // scaled down need not share the memory with the window's own buffer.
    if (!backdrop_.isNull())
        prepareShown(devicePixelRatioF());
    QWidget::showEvent(event);
}

void Canvas::paintEvent(QPaintEvent*)
{
    if (backdrop_.isNull())
        return;
    const qreal ratio = devicePixelRatioF();
    if (shown_.isNull() || shownFor_ != size() || shownRatio_ != ratio)
        prepareShown(ratio);
    QPainter painter(this);
    painter.drawPixmap(0, 0, shown_);
}

} // namespace framework
