#pragma once

#include <QButtonGroup>
#include <QColor>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

namespace platform {

// A bevel button: a caption over the standard button face, an optional background
// colour, and a picture drawn as the face, beneath the caption.
class BevelButton : public QPushButton
{
    Q_OBJECT
public:
    explicit BevelButton(QWidget *parent = nullptr);

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    bool hasBackgroundColor() const { return m_hasBackgroundColor; }
    void setHasBackgroundColor(bool on);

    QPixmap picture() const { return m_picture; }
    void setPicture(const QPixmap &picture);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_textColor = Qt::black;
    QColor m_backgroundColor = Qt::black;
    bool m_hasBackgroundColor = false;
    QPixmap m_picture;
    QRect m_paintedPart;  // of the picture, in device-independent pixels
};

// An indicator lamp: an ellipse with a border and a fill.
class Oval : public QWidget
{
    Q_OBJECT
public:
    explicit Oval(QWidget *parent = nullptr);

    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &color);
    int borderWidth() const { return m_borderWidth; }
    void setBorderWidth(int width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_borderColor = Qt::black;
    QColor m_fillColor = Qt::white;
    int m_borderWidth = 1;
};

// A one-line text field that marks keyboard focus itself, with a ring in the highlight
// colour just inside its edge: without a border the style draws no focus at all.
class TextField : public QLineEdit
{
    Q_OBJECT
public:
    static constexpr int FocusRingWidth = 2;

    explicit TextField(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A row of radio buttons that acts as one control with a selected index. The index is kept
// whole: one that names no choice checks none, and reads back as it was set until the user
// picks a choice.
class RadioGroup : public QWidget
{
    Q_OBJECT
public:
    explicit RadioGroup(const QStringList &choices, QWidget *parent = nullptr);

    qint64 selectedIndex() const { return m_selected; }
    void setSelectedIndex(qint64 index);
    QAbstractButton *choice(int index) const;

signals:
    void selectionChanged(int index);

private:
    QButtonGroup m_group;
    qint64 m_selected = -1;
};

// Colours are given as six hex digits, as the window tables write them.
QColor rgb(quint32 value);

} // namespace platform
