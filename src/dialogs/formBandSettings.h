#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTreeWidget>

#include "platform/Windows.h"

namespace formBandSettings {

class formBandSettings;
using Dialog = formBandSettings;

// The ten band-button frequencies, shown and typed in MHz, stored in whole kHz. All its
// state is the text of the list's cells until Save converts them.
class formBandSettings : public platform::DialogWindow
{
    Q_OBJECT
public:
    formBandSettings();
    ~formBandSettings() override;

    void Layout();
    void CreateControls();
    void CreateControls0();

    QLabel *InstructionsLabel() const;
    QTreeWidget *BandList() const;
    QPushButton *SaveButton() const;
    QPushButton *CancelButton() const;

    void SaveButton_Pressed(QPushButton *button);
    void CancelButton_Pressed(QPushButton *button);
    void Event_Opening();

    void AddBand(const QString &label, qint64 kHz);
    // Whole kHz from 1 to 60000; std::invalid_argument for anything else.
    qint64 FrequencyAt(qint64 row) const;

    QList<platform::ControlInfo> controlList() const { return m_controls.list(); }

    QPointer<formBandSettings> implicitInstance;

private:
    void addControl(const QString &name, QObject *control) { m_controls.add(name, control); }
    void commitOpenEdit();

    platform::ControlRegistry m_controls;
};

// The open band settings dialog, or a new one.
formBandSettings *formBandSettings();

} // namespace formBandSettings
