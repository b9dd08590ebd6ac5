#include "dialogs/formSettings.h"

#include <QKeyEvent>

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

// The box's own origin in the dialog: controls inside it are placed relative to it.
constexpr int kBoxLeft = 20;
constexpr int kBoxTop = 20;

// The colours hold while a control is usable; a disabled one keeps the style's greyed
// look, so that a switched-off address field reads as switched off.
void setUsableColor(QPalette &palette, QPalette::ColorRole role, const QColor &color)
{
    palette.setColor(QPalette::Active, role, color);
    palette.setColor(QPalette::Inactive, role, color);
}

void setLabelColor(QLabel *label)
{
    QPalette palette = label->palette();
    setUsableColor(palette, QPalette::WindowText, platform::rgb(0x000000));
    label->setPalette(palette);
}

void setUpField(QLineEdit *field)
{
    QPalette palette = field->palette();
    setUsableColor(palette, QPalette::Base, platform::rgb(0xFFFFFF));
    setUsableColor(palette, QPalette::Text, platform::rgb(0x000000));
    field->setPalette(palette);
    // QLineEdit would cut a pasted text at 32,767 characters; these fields take any length.
    field->setMaxLength(std::numeric_limits<int>::max());
}

void placeInBox(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(left - kBoxLeft, top - kBoxTop, width, height);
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
    addControl(QStringLiteral("GroupBox1"), new QGroupBox(this));
    {
        QGroupBox *box = GroupBox1();
        box->setGeometry(kBoxLeft, kBoxTop, 382, 192);
        box->setTitle(QStringLiteral("Connection Type"));
    }

    addControl(QStringLiteral("RadioGroup1"),
               new platform::RadioGroup({QStringLiteral("Network"), QStringLiteral("Serial")}, GroupBox1()));
    {
        platform::RadioGroup *group = RadioGroup1();
        placeInBox(group, 40, 46, 172, 23);
        group->setSelectedIndex(0);
        connect(group, &platform::RadioGroup::selectionChanged, this,
                [this](int index) { RadioGroup1_SelectionChanged(RadioGroup1(), RadioGroup1()->choice(index)); });
    }

    addControl(QStringLiteral("lblIPorPort"), new QLabel(GroupBox1()));
    {
        QLabel *label = lblIPorPort();
        setLabelColor(label);
        placeInBox(label, 40, 81, 75, 20);
        label->setText(QStringLiteral("IP Address"));
    }

    addControl(QStringLiteral("AntennaIP"), new QLineEdit(GroupBox1()));
    {
        QLineEdit *field = AntennaIP();
        setUpField(field);
        placeInBox(field, 127, 81, 138, 22);
    }

    addControl(QStringLiteral("Label1"), new QLabel(GroupBox1()));
    {
        QLabel *label = Label1();
        setLabelColor(label);
        placeInBox(label, 40, 113, 75, 20);
        label->setText(QStringLiteral("Port"));
    }

    addControl(QStringLiteral("AntennaPort"), new QLineEdit(GroupBox1()));
    {
        QLineEdit *field = AntennaPort();
        setUpField(field);
        placeInBox(field, 127, 113, 80, 22);
    }

    addControl(QStringLiteral("Label2"), new QLabel(GroupBox1()));
    {
        QLabel *label = Label2();
        setLabelColor(label);
        placeInBox(label, 40, 145, 75, 20);
        label->setText(QStringLiteral("Serial Port"));
    }

    addControl(QStringLiteral("DevicesPopupMenu"), new QComboBox(GroupBox1()));
    {
        QComboBox *box = DevicesPopupMenu();
        placeInBox(box, 127, 145, 255, 20);
        box->setEnabled(false);
    }

    addControl(QStringLiteral("Label3"), new QLabel(GroupBox1()));
    {
        QLabel *label = Label3();
        setLabelColor(label);
        placeInBox(label, 40, 177, 75, 20);
        label->setText(QStringLiteral("Baud Rate"));
    }

    addControl(QStringLiteral("cmbBaud"), new QComboBox(GroupBox1()));
    {
        QComboBox *box = cmbBaud();
        placeInBox(box, 127, 177, 138, 20);
        box->addItems(kBaudRows);
        box->setCurrentIndex(0);
        box->setEnabled(false);
    }

    addControl(QStringLiteral("ButtonSave"), new QPushButton(this));
    {
        QPushButton *button = ButtonSave();
        button->setGeometry(115, 287, 80, 20);
        button->setText(QStringLiteral("Save"));
        // Return and Escape must not save or close behind the user's back.
        button->setAutoDefault(false);
        button->setDefault(false);
        connect(button, &QPushButton::clicked, this, [this] { ButtonSave_Pressed(ButtonSave()); });
    }

    addControl(QStringLiteral("ButtonClose"), new QPushButton(this));
    {
        QPushButton *button = ButtonClose();
        button->setGeometry(207, 287, 80, 20);
        button->setText(QStringLiteral("Close"));
        button->setAutoDefault(false);
        button->setDefault(false);
        connect(button, &QPushButton::clicked, this, [this] { ButtonClose_Pressed(ButtonClose()); });
    }

    {
        addControl(QStringLiteral("DeviceListUpdator"),
                   platform::bind(this, new _wrapper_DeviceListUpdator(this), m_controls.all().size()));
        auto *timer = DeviceListUpdator();
        timer->setSingleShot(false);
        timer->setInterval(500);
        connect(timer, &QTimer::timeout, this, [this] { DeviceListUpdator_Action(DeviceListUpdator()); });
        timer->start();
    }

    addControl(QStringLiteral("Label4"), new QLabel(this));
    {
        QLabel *label = Label4();
        setLabelColor(label);
        label->setGeometry(40, 231, 90, 20);
        label->setText(QStringLiteral("Radio Address"));
    }

    addControl(QStringLiteral("RadioIP"), new QLineEdit(this));
    {
        QLineEdit *field = RadioIP();
        setUpField(field);
        field->setGeometry(142, 229, 204, 22);
    }

    // Inside the box first, then Save, Close and the radio address, as the tab indices say.
    QWidget::setTabOrder(RadioGroup1()->choice(0), RadioGroup1()->choice(1));
    QWidget::setTabOrder(RadioGroup1()->choice(1), AntennaIP());
    QWidget::setTabOrder(AntennaIP(), AntennaPort());
    QWidget::setTabOrder(AntennaPort(), DevicesPopupMenu());
    QWidget::setTabOrder(DevicesPopupMenu(), cmbBaud());
    QWidget::setTabOrder(cmbBaud(), ButtonSave());
    QWidget::setTabOrder(ButtonSave(), ButtonClose());
    QWidget::setTabOrder(ButtonClose(), RadioIP());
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
