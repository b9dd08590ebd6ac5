#include "platform/Controls.h"

#include <QBitmap>
#include <QHBoxLayout>
#include <QPainter>
#include <QRadioButton>
#include <QRegion>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace platform {

QColor rgb(quint32 value)
{
    return QColor::fromRgb((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

BevelButton::BevelButton(QWidget *parent) : QPushButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void BevelButton::setTextColor(const QColor &color)
{
    m_textColor = color;
    update();
}

void BevelButton::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void BevelButton::setHasBackgroundColor(bool on)
{
    m_hasBackgroundColor = on;
    update();
}

void BevelButton::setPicture(const QPixmap &picture)
{
    // Its mask is costly to find, and the picture a button already shows has not changed.
    if (picture.cacheKey() == m_picture.cacheKey())
        return;
    m_picture = picture;
    // Only the painted part counts for placing it: a bar drawn off-centre in its picture
    // still sits in the middle of the face, with the caption centred over it.
    QRect painted = picture.rect();
    if (!picture.isNull() && picture.hasAlpha())
        painted = QRegion(picture.mask()).boundingRect();
    const qreal ratio = picture.devicePixelRatio();
    m_paintedPart = QRectF(painted.topLeft() / ratio, painted.size() / ratio).toRect();
    update();
}

void BevelButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();

    if (m_hasBackgroundColor) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Mid), 1));
        painter.setBrush(isDown() ? m_backgroundColor.darker(115) : m_backgroundColor);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        painter.setRenderHint(QPainter::Antialiasing, false);
    } else {
        painter.drawControl(QStyle::CE_PushButtonBevel, option);
    }

    // The picture sits in the middle of the face, under the caption. Pressed, it lets the
    // sunken face show through, so a lit button still answers the click.
    if (!m_picture.isNull() && !m_paintedPart.isEmpty()) {
        const QPoint at((width() - m_paintedPart.width()) / 2 - m_paintedPart.x(),
                        (height() - m_paintedPart.height()) / 2 - m_paintedPart.y());
        painter.setOpacity(isDown() ? 0.7 : 1.0);
        painter.drawPixmap(at, m_picture);
        painter.setOpacity(1.0);
    }

    painter.setPen(isEnabled() ? m_textColor : palette().color(QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(2, 2, -2, -2);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

Oval::Oval(QWidget *parent) : QWidget(parent) {}

void Oval::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    update();
}

void Oval::setFillColor(const QColor &color)
{
    m_fillColor = color;
    update();
}

void Oval::setBorderWidth(int width)
{
    m_borderWidth = width;
    update();
}

void Oval::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal inset = m_borderWidth / 2.0;
    painter.setPen(m_borderWidth > 0 ? QPen(m_borderColor, m_borderWidth) : QPen(Qt::NoPen));
    painter.setBrush(m_fillColor);
    painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

TextField::TextField(QWidget *parent) : QLineEdit(parent) {}

void TextField::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (!hasFocus())
        return;
    // Drawn over the field's own background, so its size and colours stay as laid out.
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), FocusRingWidth));
    painter.setBrush(Qt::NoBrush);
    const qreal half = FocusRingWidth / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}

RadioGroup::RadioGroup(const QStringList &choices, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < choices.size(); ++i) {
        auto *button = new QRadioButton(choices.at(i), this);
        m_group.addButton(button, i);
        layout->addWidget(button);
    }
    // Clicks and arrow keys alike end in a toggle.
    connect(&m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            m_selected = id;
    });
    connect(&m_group, &QButtonGroup::idClicked, this, &RadioGroup::selectionChanged);
}

void RadioGroup::setSelectedIndex(qint64 index)
{
    m_selected = index;
    // Checked before narrowing: 2^32 must not pass for choice 0.
    const bool isChoice = index >= 0 && index < m_group.buttons().size();
    QAbstractButton *button = isChoice ? m_group.button(int(index)) : nullptr;
    if (!button) {
        // An index with no choice selects nothing, as a hand-edited link type may ask.
        const bool exclusive = m_group.exclusive();
        m_group.setExclusive(false);
        for (QAbstractButton *b : m_group.buttons())
            b->setChecked(false);
        m_group.setExclusive(exclusive);
        return;
    }
    if (!button->isChecked()) {
        button->setChecked(true);
        emit selectionChanged(int(index));
    }
}

QAbstractButton *RadioGroup::choice(int index) const
{
    return m_group.button(index);
}

} // namespace platform
