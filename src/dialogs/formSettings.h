#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "platform/Components.h"
#include "platform/Controls.h"
#include "platform/Windows.h"

namespace formSettings {

class _wrapper_DeviceListUpdator : public platform::WindowComponent<QTimer>
{
    Q_OBJECT
public:
    using WindowComponent::WindowComponent;
};

class formSettings;
using Dialog = formSettings;

// How the program reaches the antenna controller and where the radio is. Its state lives
// in its controls and in the preferences store, never in members of its own.
class formSettings : public platform::DialogWindow
{
    Q_OBJECT
public:
    formSettings();
    ~formSettings() override;

    // Layout and control creation.
    void Layout();
    void CreateControls();
    void CreateControls0();

    // Controls, looked up by name at each use.
    QGroupBox *GroupBox1() const;
    platform::RadioGroup *RadioGroup1() const;
    QLabel *lblIPorPort() const;
    QLineEdit *AntennaIP() const;
    QLabel *Label1() const;
    QLineEdit *AntennaPort() const;
    QLabel *Label2() const;
    QComboBox *DevicesPopupMenu() const;
    QLabel *Label3() const;
    QComboBox *cmbBaud() const;
    QPushButton *ButtonSave() const;
    QPushButton *ButtonClose() const;
    _wrapper_DeviceListUpdator *DeviceListUpdator() const;
    QLabel *Label4() const;
    QLineEdit *RadioIP() const;

    // Event handlers.
    void RadioGroup1_SelectionChanged(platform::RadioGroup *group, QAbstractButton *choice);
    void ButtonSave_Pressed(QPushButton *button);
    void ButtonClose_Pressed(QPushButton *button);
    void DeviceListUpdator_Action(QTimer *timer);
    void Event_Opening();

    // Every control and component, in creation order, with kind, name and width.
    QList<platform::ControlInfo> controlList() const { return m_controls.list(); }
    QObject *control(const QString &name) const { return m_controls.find(name); }

    QPointer<formSettings> implicitInstance;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void addControl(const QString &name, QObject *control) { m_controls.add(name, control); }
    void setLinkControlsEnabled(qint64 comType);

    platform::ControlRegistry m_controls;
};

// The open settings dialog, or a new one.
formSettings *formSettings();

} // namespace formSettings
