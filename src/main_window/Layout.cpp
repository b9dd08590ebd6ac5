/*
 * Builds the panel from one table of control rows. Layout sets the window and a fixed-size central
 * area. CreateControls0 then walks the rows in order: it creates each widget under the area or the
 * group box, registers it by name, colours and configures it by its kind, wires its press handler
 * and collects its tab stop. The group box row comes first because the band rows look it up as
 * their parent. The accessors at the end and layoutRect read back what the table placed, so each
 * row's name is the key they look up.
 */
#include "main_window/formMainWindow.h"
#include "main_window/Layout.h"

#include <QLayout>
#include <QPalette>

#include <array>
#include <limits>

#include "app/MainMenuBar.h"

namespace formMainWindow {

namespace {

// The control area's fixed size. It holds every row's rectangle: the rightmost ends at 326
// (bbUpCourse, bbNormal) and the lowest at 181 (bb34).
constexpr int kAreaWidth = 334;
constexpr int kAreaHeight = 189;

// Chooses the widget class in makeControl and how setColours and applySettings treat the row's
// colours and caption.
enum class Kind { GroupBox, BevelButton, Oval, Label, TextField };

using PressHandler = void (Window::*)(platform::BevelButton *);

// One control as the panel places it. Positions are window coordinates, also for the band
// buttons that sit in the group box. The two colours mean, by kind: bevel button
// background and text, oval border and fill, label text, text field background and text.
struct ControlRow
{
    // Key for addControl, the accessors and layoutRect; layoutRect returns the first row with a
    // name, so a repeated name would hide the later row.
    const char *name;
    Kind kind;
    // When true the widget is a child of GroupBox1, its window position is shifted by the group
    // box's origin and its tab index counts inside the group box.
    bool inGroupBox;
    int left, top, width, height;
    int tabIndex;  // inside the group box for the band buttons, inside the window otherwise
    const char *caption;
    quint32 firstColour;
    quint32 secondColour;
    // Member called with the clicked button; null for rows that only show something, which get no
    // click connection.
    PressHandler pressed;
};

using W = Window;
// Short name that keeps each button row on one line.
constexpr Kind Bevel = Kind::BevelButton;

// In creation order.
constexpr std::array<ControlRow, 30> kControls{{
    {"GroupBox1", Kind::GroupBox, false, 8, 61, 194, 86, 0, "Bands", 0, 0, nullptr},
    {"bb40", Bevel, true, 89, 87, 31, 22, 0, "40", 0x000000, 0x000000, &W::bb40_Pressed},
    {"bb30", Bevel, true, 124, 87, 31, 22, 1, "30", 0x000000, 0x000000, &W::bb30_Pressed},
    {"bb20", Bevel, true, 159, 87, 31, 22, 2, "20", 0x000000, 0x000000, &W::bb20_Pressed},
    {"bb17", Bevel, true, 18, 115, 31, 22, 3, "17", 0x000000, 0x000000, &W::bb17_Pressed},
    {"bb15", Bevel, true, 54, 115, 31, 22, 4, "15", 0x000000, 0x000000, &W::bb15_Pressed},
    {"bb12", Bevel, true, 89, 115, 31, 22, 5, "12", 0x000000, 0x000000, &W::bb12_Pressed},
    {"bb10", Bevel, true, 124, 115, 31, 22, 6, "10", 0x000000, 0x000000, &W::bb10_Pressed},
    {"bb6", Bevel, true, 159, 115, 31, 22, 7, "6", 0x000000, 0x000000, &W::bb6_Pressed},
    {"bb60", Bevel, true, 53, 87, 31, 22, 8, "60", 0x000000, 0x000000, &W::bb60_Pressed},
    {"bb80", Bevel, true, 18, 87, 31, 22, 9, "80", 0x000000, 0x000000, &W::bb80_Pressed},
    {"bbDownCoarse", Bevel, false, 260, 24, 31, 22, 1, "<<", 0x000000, 0x000000, &W::bbDownCoarse_Pressed},
    {"bbUpCourse", Bevel, false, 295, 24, 31, 22, 2, ">>", 0x000000, 0x000000, &W::bbUpCourse_Pressed},
    {"bbDownFine", Bevel, false, 260, 48, 31, 22, 3, "<", 0x000000, 0x000000, &W::bbDownFine_Pressed},
    {"bbUpFine", Bevel, false, 295, 48, 31, 22, 4, ">", 0x000000, 0x000000, &W::bbUpFine_Pressed},
    {"bbNormal", Bevel, false, 266, 82, 60, 22, 5, "Normal", 0x000000, 0x000000, &W::bbNormal_Pressed},
    {"bb180", Bevel, false, 266, 108, 60, 22, 6, "180", 0x000000, 0x000000, &W::bb180_Pressed},
    {"bbBiDir", Bevel, false, 266, 134, 60, 22, 7, "Bi-Dir", 0x000000, 0x000000, &W::bbBiDir_Pressed},
    {"bb34", Bevel, false, 266, 159, 60, 22, 8, "3/4", 0x000000, 0x000000, &W::bb34_Pressed},
    {"bbAuto", Bevel, false, 8, 154, 60, 22, 9, "Auto", 0x00F900, 0x000000, &W::bbAuto_Pressed},
    {"bbManual", Bevel, false, 80, 154, 60, 22, 10, "Calibrate", 0x000000, 0x000000, &W::bbManual_Pressed},
    {"bbHome", Bevel, false, 152, 154, 60, 22, 11, "Home", 0x000000, 0x000000, &W::bbHome_Pressed},
    {"bbGo", Bevel, false, 109, 37, 31, 22, 12, "Go", 0x000000, 0x000000, &W::bbGo_Pressed},
    {"AntennaStatus", Kind::Oval, false, 311, 7, 12, 12, 13, "", 0xC0C0C0, 0xFF7E79, nullptr},
    {"Label1", Kind::Label, false, 196, 82, 64, 20, 14, "Tuning", 0x000000, 0, nullptr},
    {"oTuning", Kind::Oval, false, 216, 104, 20, 20, 15, "", 0x000000, 0xFFFFFF, nullptr},
    {"NewFreqText", Kind::TextField, false, 10, 37, 96, 22, 16, "14.175", 0x76D6FF, 0x000000, nullptr},
    {"FreqLabel", Kind::TextField, false, 152, 37, 96, 22, 17, "14.175", 0x76D6FF, 0x000000, nullptr},
    {"Label2", Kind::Label, false, 8, 13, 131, 20, 18, "Send To Antenna", 0x000000, 0, nullptr},
    {"Label3", Kind::Label, false, 152, 13, 100, 20, 19, "Tuned To", 0x000000, 0, nullptr},
}};

// Creates the widget for a kind under the given parent, which owns it through Qt's parent-child
// tree.
QWidget *makeControl(Kind kind, QWidget *parent)
{
    switch (kind) {
    case Kind::GroupBox:
        return new QGroupBox(parent);
    case Kind::BevelButton:
        return new platform::BevelButton(parent);
    case Kind::Oval:
        return new platform::Oval(parent);
    case Kind::Label:
        return new QLabel(parent);
    case Kind::TextField:
        return new platform::TextField(parent);
    }
    // Reached only for a value outside Kind, since each enumerator returns above.
    return nullptr;
}

// The casts rely on the widget coming from makeControl with the same row's kind; the group box
// takes no colours, and its row holds 0 for both.
void setColours(QWidget *control, const ControlRow &row)
{
    switch (row.kind) {
    case Kind::GroupBox:
        break;
    case Kind::BevelButton: {
        auto *button = static_cast<platform::BevelButton *>(control);
        button->setBackgroundColor(platform::rgb(row.firstColour));
        button->setTextColor(platform::rgb(row.secondColour));
        break;
    }
    case Kind::Oval: {
        auto *oval = static_cast<platform::Oval *>(control);
        oval->setBorderColor(platform::rgb(row.firstColour));
        oval->setFillColor(platform::rgb(row.secondColour));
        break;
    }
    case Kind::Label: {
        // A label's colour goes to WindowText, the role a QLabel draws its text with; the row's
        // second colour is not used.
        QPalette palette = control->palette();
        palette.setColor(QPalette::WindowText, platform::rgb(row.firstColour));
        control->setPalette(palette);
        break;
    }
    case Kind::TextField: {
        // Base is the field's background and Text the colour of its characters.
        QPalette palette = control->palette();
        palette.setColor(QPalette::Base, platform::rgb(row.firstColour));
        palette.setColor(QPalette::Text, platform::rgb(row.secondColour));
        control->setPalette(palette);
        break;
    }
    }
}

// The frequency fields' font. Its size is in the same unit as the window's coordinates,
// so the text keeps its proportion to the 22-high field on every screen.
QFont frequencyFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(18);
    font.setBold(true);
    return font;
}

void applySettings(QWidget *control, const ControlRow &row, const QPoint &parentOrigin)
{
    // Rows hold window coordinates, while Qt places a child in its parent's coordinates: bb40 at
    // (89, 87) inside GroupBox1 at (8, 61) lands at (81, 26).
    control->setGeometry(row.left - parentOrigin.x(), row.top - parentOrigin.y(), row.width, row.height);
    const QString caption = QString::fromLatin1(row.caption);
    switch (row.kind) {
    case Kind::GroupBox:
        static_cast<QGroupBox *>(control)->setTitle(caption);
        break;
    case Kind::BevelButton: {
        auto *button = static_cast<platform::BevelButton *>(control);
        button->setText(caption);
        button->setAutoDefault(false);
        button->setCheckable(false);
        // Only bbAuto draws a background colour, its row's first colour; the other buttons' first
        // colour is set but not drawn.
        button->setHasBackgroundColor(row.name == QLatin1String("bbAuto"));
        break;
    }
    case Kind::Oval:
        static_cast<platform::Oval *>(control)->setBorderWidth(1);
        break;
    case Kind::Label: {
        auto *label = static_cast<QLabel *>(control);
        label->setText(caption);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
        label->setTextInteractionFlags(Qt::NoTextInteraction);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        break;
    }
    case Kind::TextField: {
        auto *field = static_cast<QLineEdit *>(control);
        field->setFrame(false);
        field->setFont(frequencyFont());
        field->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        // No length limit on what the field holds.
        field->setMaxLength(std::numeric_limits<int>::max());
        field->setText(caption);
        // FreqLabel shows the reported frequency and is read-only; NewFreqText takes typing.
        field->setReadOnly(row.name == QLatin1String("FreqLabel"));
        // Focus is taken both by tabbing and by clicking.
        field->setFocusPolicy(Qt::StrongFocus);
        break;
    }
    }
}

} // namespace

// Linear search of the table by name; an unknown name gives an empty QRect.
QRect layoutRect(QStringView name)
{
    for (const ControlRow &row : kControls) {
        if (QLatin1StringView(row.name) == name)
            return QRect(row.left, row.top, row.width, row.height);
    }
    return {};
}

void formMainWindow::Layout()
{
    // The window's own colour FFFFFF stays unused: the panel shows the platform's
    // standard window background.
    setMenuBar(::MainMenuBar());

    setWindowTitle(QStringLiteral("Tolvane"));
    // A normal window with a title, a system menu, and minimise, maximise and close buttons.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    // The area becomes the central widget that CreateControls0 reads back through centralWidget,
    // so Layout has to run before it.
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("controlArea"));
    // Fixed at the table's extent, so the controls' absolute positions always fit.
    area->setFixedSize(kAreaWidth, kAreaHeight);
    setCentralWidget(area);
    // The control area never changes size; where the menu bar sits inside the window the
    // window is that much taller.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void formMainWindow::CreateControls()
{
    CreateControls0();
    CreateControls1();
}

void formMainWindow::CreateControls0()
{
    QWidget *area = centralWidget();
    QList<platform::TabStop> tabStops;
    for (const ControlRow &row : kControls) {
        const QString name = QString::fromLatin1(row.name);
        // GroupBox1() finds the group box by name, which works because its row precedes every band
        // row.
        QWidget *parent = row.inGroupBox ? GroupBox1() : area;
        // Group box children are placed relative to the box, so its position is subtracted from
        // their window coordinates.
        const QPoint origin = row.inGroupBox ? parent->pos() : QPoint(0, 0);

        // The widget is registered under its row name and fetched back by that name, so the rest
        // of the loop works on the registered control.
        addControl(name, makeControl(row.kind, parent));
        auto *control = qobject_cast<QWidget *>(this->control(name));
        setColours(control, row);
        applySettings(control, row, origin);
        if (row.pressed) {
            auto *button = static_cast<platform::BevelButton *>(control);
            const PressHandler handler = row.pressed;
            // The lambda holds the member pointer and button by value; the window is the
            // connection's context, so the connection ends with it.
            connect(button, &QPushButton::clicked, this, [this, button, handler] { (this->*handler)(button); });
        }

        // Tab indices count inside their parent; the group box's buttons take its place.
        tabStops.append({control, row.inGroupBox ? GroupBox1() : static_cast<QWidget *>(this), row.tabIndex});
    }
    // Set once after the loop, when every control the stops link already exists.
    platform::setTabOrder(this, tabStops);
}

// Each accessor looks its control up by name with the type it was created as; each name here has
// to match its row in kControls.
QGroupBox *formMainWindow::GroupBox1() const { return m_controls.get<QGroupBox>(QStringLiteral("GroupBox1")); }
platform::BevelButton *formMainWindow::bb40() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bb40")); }
platform::BevelButton *formMainWindow::bb30() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bb30")); }
platform::BevelButton *formMainWindow::bb20() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bb20")); }
platform::BevelButton *formMainWindow::bb17() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bb17")); }
platform::BevelButton *formMainWindow::bb15() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bb15")); }
platform::BevelButton *formMainWindow::bb12() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bb12")); }
platform::BevelButton *formMainWindow::bb10() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bb10")); }
platform::BevelButton *formMainWindow::bb6() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bb6")); }
platform::BevelButton *formMainWindow::bb60() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bb60")); }
platform::BevelButton *formMainWindow::bb80() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bb80")); }
platform::BevelButton *formMainWindow::bbDownCoarse() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bbDownCoarse")); }
platform::BevelButton *formMainWindow::bbUpCourse() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bbUpCourse")); }
platform::BevelButton *formMainWindow::bbDownFine() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bbDownFine")); }
platform::BevelButton *formMainWindow::bbUpFine() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bbUpFine")); }
platform::BevelButton *formMainWindow::bbNormal() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bbNormal")); }
platform::BevelButton *formMainWindow::bb180() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bb180")); }
platform::BevelButton *formMainWindow::bbBiDir() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bbBiDir")); }
platform::BevelButton *formMainWindow::bb34() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bb34")); }
platform::BevelButton *formMainWindow::bbAuto() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bbAuto")); }
platform::BevelButton *formMainWindow::bbManual() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bbManual")); }
platform::BevelButton *formMainWindow::bbHome() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bbHome")); }
platform::BevelButton *formMainWindow::bbGo() const { return m_controls.get<platform::BevelButton>(QStringLiteral("bbGo")); }
platform::Oval *formMainWindow::AntennaStatus() const { return m_controls.get<platform::Oval>(QStringLiteral("AntennaStatus")); }
QLabel *formMainWindow::Label1() const { return m_controls.get<QLabel>(QStringLiteral("Label1")); }
platform::Oval *formMainWindow::oTuning() const { return m_controls.get<platform::Oval>(QStringLiteral("oTuning")); }
QLineEdit *formMainWindow::NewFreqText() const { return m_controls.get<QLineEdit>(QStringLiteral("NewFreqText")); }
QLineEdit *formMainWindow::FreqLabel() const { return m_controls.get<QLineEdit>(QStringLiteral("FreqLabel")); }
QLabel *formMainWindow::Label2() const { return m_controls.get<QLabel>(QStringLiteral("Label2")); }
QLabel *formMainWindow::Label3() const { return m_controls.get<QLabel>(QStringLiteral("Label3")); }

} // namespace formMainWindow
