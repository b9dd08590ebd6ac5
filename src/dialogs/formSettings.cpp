#include "dialogs/formSettings.h"

#include <QKeyEvent>

#include <array>
#include <limits>

#include "main_window/formMainWindow.h"
#include "platform/Messages.h"
#include "platform/SerialDevices.h"
#include "prefs/PrefKeys.h"
#include "prefs/Prefs.h"

namespace formSettings {

namespace {

// "9600" leads, as the row chosen when nothing was saved, and comes again in its place.
const QStringList kBaudRows{
    QStringLiteral("9600"),  QStringLiteral("600"),   QStringLiteral("1200"),  QStringLiteral("1800"),
    QStringLiteral("2400"),  QStringLiteral("3600"),  QStringLiteral("4800"),  QStringLiteral("7200"),
    QStringLiteral("9600"),  QStringLiteral("14400"), QStringLiteral("19200"), QStringLiteral("28800"),
    QStringLiteral("38400"), QStringLiteral("57600"), QStringLiteral("115200"), QStringLiteral("230400"),
};

// The link types, at the index that AntennaComType stores.
const QStringList kLinkTypes{QStringLiteral("Network"), QStringLiteral("Serial")};

enum class Kind { GroupBox, RadioGroup, Label, TextField, ComboBox, PushButton, Timer };

// One control as the dialog places it. Positions are dialog coordinates, also for the
// controls that sit in the group box; the timer has none.
struct ControlRow
{
    const char *name;
    Kind kind;
    bool inGroupBox;
    int left, top, width, height;
    const char *caption;
    bool enabled;
    int tabIndex;  // inside the group box or the dialog; none for the timer
};

constexpr int NoTab = -1;

// In creation order.
const std::array<ControlRow, 15> kControls{{
    {"GroupBox1", Kind::GroupBox, false, 20, 20, 382, 192, "Connection Type", true, 1},
    {"RadioGroup1", Kind::RadioGroup, true, 40, 46, 172, 23, "", true, 0},
    {"lblIPorPort", Kind::Label, true, 40, 81, 75, 20, "IP Address", true, 1},
    {"AntennaIP", Kind::TextField, true, 127, 81, 138, 22, "", true, 2},
    {"Label1", Kind::Label, true, 40, 113, 75, 20, "Port", true, 3},
    {"AntennaPort", Kind::TextField, true, 127, 113, 80, 22, "", true, 4},
    {"Label2", Kind::Label, true, 40, 145, 75, 20, "Serial Port", true, 5},
    {"DevicesPopupMenu", Kind::ComboBox, true, 127, 145, 255, 20, "", false, 6},
    {"Label3", Kind::Label, true, 40, 177, 75, 20, "Baud Rate", true, 7},
    {"cmbBaud", Kind::ComboBox, true, 127, 177, 138, 20, "", false, 8},
    {"ButtonSave", Kind::PushButton, false, 115, 287, 80, 20, "Save", true, 2},
    {"ButtonClose", Kind::PushButton, false, 207, 287, 80, 20, "Close", true, 3},
    {"DeviceListUpdator", Kind::Timer, false, 0, 0, 0, 0, "", true, NoTab},
    {"Label4", Kind::Label, false, 40, 231, 90, 20, "Radio Address", true, 4},
    {"RadioIP", Kind::TextField, false, 142, 229, 204, 22, "", true, 5},
}};

QWidget *makeControl(Kind kind, QWidget *parent)
{
    switch (kind) {
    case Kind::GroupBox:
        return new QGroupBox(parent);
    case Kind::RadioGroup:
        return new platform::RadioGroup(kLinkTypes, parent);
    case Kind::Label:
        return new QLabel(parent);
    case Kind::TextField:
        return new QLineEdit(parent);
    case Kind::ComboBox:
        return new QComboBox(parent);
    case Kind::PushButton:
        return new QPushButton(parent);
    case Kind::Timer:
        break;
    }
    return nullptr;
}

// The colours hold while a control is usable; a disabled one keeps the style's greyed
// look, so that a switched-off address field reads as switched off.
void setUsableColor(QPalette &palette, QPalette::ColorRole role, const QColor &color)
{
    palette.setColor(QPalette::Active, role, color);
    palette.setColor(QPalette::Inactive, role, color);
}

// Colours go first, before the control's other settings.
void setColours(QWidget *control, Kind kind)
{
    QPalette palette = control->palette();
    if (kind == Kind::Label) {
        setUsableColor(palette, QPalette::WindowText, platform::rgb(0x000000));
    } else if (kind == Kind::TextField) {
        setUsableColor(palette, QPalette::Base, platform::rgb(0xFFFFFF));
        setUsableColor(palette, QPalette::Text, platform::rgb(0x000000));
    } else {
        return;
    }
    control->setPalette(palette);
}

void applySettings(QWidget *control, const ControlRow &row, const QPoint &parentOrigin)
{
    control->setGeometry(row.left - parentOrigin.x(), row.top - parentOrigin.y(), row.width, row.height);
    control->setEnabled(row.enabled);
    const QString caption = QString::fromLatin1(row.caption);
    switch (row.kind) {
    case Kind::GroupBox:
        static_cast<QGroupBox *>(control)->setTitle(caption);
        break;
    case Kind::RadioGroup:
        static_cast<platform::RadioGroup *>(control)->setSelectedIndex(0);
        break;
    case Kind::Label:
        static_cast<QLabel *>(control)->setText(caption);
        break;
    case Kind::TextField:
        // QLineEdit would cut a pasted text at 32,767 characters; these fields take any length.
        static_cast<QLineEdit *>(control)->setMaxLength(std::numeric_limits<int>::max());
        break;
    case Kind::PushButton: {
        auto *button = static_cast<QPushButton *>(control);
        button->setText(caption);
        // Return and Escape must not save or close behind the user's back.
        button->setAutoDefault(false);
        button->setDefault(false);
        break;
    }
    case Kind::ComboBox:
    case Kind::Timer:
        break;
    }
}

QString textOf(QLatin1StringView key) { return prefs()[QString(key)].text(); }

} // namespace

formSettings::formSettings() : platform::DialogWindow(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    Layout();
    CreateControls();
    Event_Opening();
}

formSettings::~formSettings() = default;

void formSettings::Layout()
{
    // The dialog is white on paper, but its own background stays switched off: the
    // standard window background shows, as the other windows of the desktop do.
    setFixedSize(422, 340);
    setWindowTitle(QStringLiteral("Settings"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
    // With no parent, Qt centres the dialog on the screen when it is first shown.
    setWindowModality(Qt::ApplicationModal);
}

void formSettings::CreateControls()
{
    CreateControls0();
}

void formSettings::CreateControls0()
{
    QList<platform::TabStop> tabStops;
    for (const ControlRow &row : kControls) {
        const QString name = QString::fromLatin1(row.name);
        if (row.kind == Kind::Timer) {
            addControl(name, platform::bind(this, new _wrapper_DeviceListUpdator(this), m_controls.all().size()));
            continue;
        }
        QWidget *parent = row.inGroupBox ? static_cast<QWidget *>(GroupBox1()) : this;
        const QPoint origin = row.inGroupBox ? parent->pos() : QPoint(0, 0);

        addControl(name, makeControl(row.kind, parent));
        auto *control = qobject_cast<QWidget *>(this->control(name));
        setColours(control, row.kind);
        applySettings(control, row, origin);
        tabStops.append({control, parent, row.tabIndex});
    }
    platform::setTabOrder(this, tabStops);

    cmbBaud()->addItems(kBaudRows);
    cmbBaud()->setCurrentIndex(0);

    connect(RadioGroup1(), &platform::RadioGroup::selectionChanged, this,
            [this](int index) { RadioGroup1_SelectionChanged(RadioGroup1(), RadioGroup1()->choice(index)); });
    connect(ButtonSave(), &QPushButton::clicked, this, [this] { ButtonSave_Pressed(ButtonSave()); });
    connect(ButtonClose(), &QPushButton::clicked, this, [this] { ButtonClose_Pressed(ButtonClose()); });

    _wrapper_DeviceListUpdator *timer = DeviceListUpdator();
    timer->setSingleShot(false);
    timer->setInterval(500);
    connect(timer, &QTimer::timeout, this, [this] { DeviceListUpdator_Action(DeviceListUpdator()); });
    timer->start();
}

QGroupBox *formSettings::GroupBox1() const { return m_controls.get<QGroupBox>(QStringLiteral("GroupBox1")); }
platform::RadioGroup *formSettings::RadioGroup1() const { return m_controls.get<platform::RadioGroup>(QStringLiteral("RadioGroup1")); }
QLabel *formSettings::lblIPorPort() const { return m_controls.get<QLabel>(QStringLiteral("lblIPorPort")); }
QLineEdit *formSettings::AntennaIP() const { return m_controls.get<QLineEdit>(QStringLiteral("AntennaIP")); }
QLabel *formSettings::Label1() const { return m_controls.get<QLabel>(QStringLiteral("Label1")); }
QLineEdit *formSettings::AntennaPort() const { return m_controls.get<QLineEdit>(QStringLiteral("AntennaPort")); }
QLabel *formSettings::Label2() const { return m_controls.get<QLabel>(QStringLiteral("Label2")); }
QComboBox *formSettings::DevicesPopupMenu() const { return m_controls.get<QComboBox>(QStringLiteral("DevicesPopupMenu")); }
QLabel *formSettings::Label3() const { return m_controls.get<QLabel>(QStringLiteral("Label3")); }
QComboBox *formSettings::cmbBaud() const { return m_controls.get<QComboBox>(QStringLiteral("cmbBaud")); }
QPushButton *formSettings::ButtonSave() const { return m_controls.get<QPushButton>(QStringLiteral("ButtonSave")); }
QPushButton *formSettings::ButtonClose() const { return m_controls.get<QPushButton>(QStringLiteral("ButtonClose")); }
_wrapper_DeviceListUpdator *formSettings::DeviceListUpdator() const { return m_controls.get<_wrapper_DeviceListUpdator>(QStringLiteral("DeviceListUpdator")); }
QLabel *formSettings::Label4() const { return m_controls.get<QLabel>(QStringLiteral("Label4")); }
QLineEdit *formSettings::RadioIP() const { return m_controls.get<QLineEdit>(QStringLiteral("RadioIP")); }

void formSettings::Event_Opening()
{
    AntennaIP()->setText(textOf(PrefKeys::AntennaIP));
    AntennaPort()->setText(textOf(PrefKeys::AntennaPort));
    RadioGroup1()->setSelectedIndex(prefs()[QString(PrefKeys::AntennaComType)].int64());

    DeviceListUpdator_Action(DeviceListUpdator());

    // The first device of that name wins; without one the refresh's choice stands.
    const QString savedPort = textOf(PrefKeys::AntennaSerialPort);
    for (int i = 0; i <= DevicesPopupMenu()->count() - 1; ++i) {
        if (DevicesPopupMenu()->itemText(i) == savedPort && !savedPort.isEmpty()) {
            DevicesPopupMenu()->setCurrentIndex(i);
            break;
        }
    }

    // Every match is taken in turn, so a saved "9600" lands on its ascending place.
    const QString savedBaud = textOf(PrefKeys::AntennaSerialBaud);
    for (int i = 0; i <= cmbBaud()->count() - 1; ++i) {
        if (cmbBaud()->itemText(i) == savedBaud && !savedBaud.isEmpty())
            cmbBaud()->setCurrentIndex(i);
    }

    setLinkControlsEnabled(RadioGroup1()->selectedIndex());
    RadioIP()->setText(textOf(PrefKeys::Radio));

    formMainWindow::formMainWindow()->StartUP();
}

void formSettings::setLinkControlsEnabled(qint64 comType)
{
    const bool network = comType == 0;
    AntennaIP()->setEnabled(network);
    AntennaPort()->setEnabled(network);
    cmbBaud()->setEnabled(!network);
    DevicesPopupMenu()->setEnabled(!network);
}

void formSettings::RadioGroup1_SelectionChanged(platform::RadioGroup *, QAbstractButton *)
{
    setLinkControlsEnabled(RadioGroup1()->selectedIndex());
}

void formSettings::ButtonSave_Pressed(QPushButton *)
{
    // Both link types keep their values, whichever is chosen now.
    prefs()[QString(PrefKeys::AntennaIP)] = AntennaIP()->text();
    prefs()[QString(PrefKeys::AntennaPort)] = AntennaPort()->text();
    prefs()[QString(PrefKeys::AntennaComType)] = RadioGroup1()->selectedIndex();
    prefs()[QString(PrefKeys::AntennaSerialPort)] = DevicesPopupMenu()->currentText();
    prefs()[QString(PrefKeys::AntennaSerialBaud)] = cmbBaud()->currentText();
    prefs()[QString(PrefKeys::Radio)] = RadioIP()->text();

    if (!prefs().Save())
        platform::showMessage(QStringLiteral("Error Saving Preferences!"));

    // The new values are in memory even when the file refused them, so the link uses them.
    formMainWindow::formMainWindow()->Shutdown();
    formMainWindow::formMainWindow()->StartUP();
    ::formSettings::formSettings()->close();
}

void formSettings::ButtonClose_Pressed(QPushButton *)
{
    ::formSettings::formSettings()->close();
}

void formSettings::DeviceListUpdator_Action(QTimer *)
{
    const int old = DevicesPopupMenu()->count();
    if (platform::serialDevices().size() == old)
        return;

    DevicesPopupMenu()->clear();
    // The system may add or drop a device while we fill, so the list is asked again per row.
    for (int i = 0;; ++i) {
        const QList<platform::SerialDevice> devices = platform::serialDevices();
        if (i > devices.size() - 1)
            break;
        DevicesPopupMenu()->addItem(devices.at(i).name);
    }

    const int now = platform::serialDevices().size();
    if (now < old)
        DevicesPopupMenu()->setCurrentIndex(DevicesPopupMenu()->count() > 0 ? 0 : -1);
    else
        DevicesPopupMenu()->setCurrentIndex(DevicesPopupMenu()->count() - 1);
}

void formSettings::keyPressEvent(QKeyEvent *event)
{
    // Neither button is the default or the cancel button: Return and Escape do nothing here.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        DialogWindow::keyPressEvent(event);
    }
}

class formSettings *formSettings()
{
    return platform::implicitInstance<class formSettings>(QStringLiteral("formSettings.formSettings"));
}

} // namespace formSettings
