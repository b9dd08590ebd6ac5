#pragma once

#include <QAbstractSocket>
#include <QAction>
#include <QByteArray>
#include <QDateTime>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <tuple>

#include "main_window/Components.h"
#include "main_window/Protocol.h"
#include "main_window/RadioStatus.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/DeferredCall.h"
#include "platform/Windows.h"

namespace formMainWindow {

class formMainWindow;
using Window = formMainWindow;

// The control panel: holds the controller and radio links' live state, owns the panel's
// controls and components, and carries every command, decode and display step.
class formMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    formMainWindow();
    ~formMainWindow() override;

    // Layout and control creation.
    void Layout();
    void CreateControls();
    void CreateControls0();
    void CreateControls1();

    // Controls, looked up by name at each use.
    QGroupBox *GroupBox1() const;
    platform::BevelButton *bb40() const;
    platform::BevelButton *bb30() const;
    platform::BevelButton *bb20() const;
    platform::BevelButton *bb17() const;
    platform::BevelButton *bb15() const;
    platform::BevelButton *bb12() const;
    platform::BevelButton *bb10() const;
    platform::BevelButton *bb6() const;
    platform::BevelButton *bb60() const;
    platform::BevelButton *bb80() const;
    platform::BevelButton *bbDownCoarse() const;
    platform::BevelButton *bbUpCourse() const;
    platform::BevelButton *bbDownFine() const;
    platform::BevelButton *bbUpFine() const;
    platform::BevelButton *bbNormal() const;
    platform::BevelButton *bb180() const;
    platform::BevelButton *bbBiDir() const;
    platform::BevelButton *bb34() const;
    platform::BevelButton *bbAuto() const;
    platform::BevelButton *bbManual() const;
    platform::BevelButton *bbHome() const;
    platform::BevelButton *bbGo() const;
    platform::Oval *AntennaStatus() const;
    QLabel *Label1() const;
    platform::Oval *oTuning() const;
    QLineEdit *NewFreqText() const;
    QLineEdit *FreqLabel() const;
    QLabel *Label2() const;
    QLabel *Label3() const;

    // Components.
    _wrapper_AntennaSocket1 *AntennaSocket1() const;
    _wrapper_AntennaStatusUpdated *AntennaStatusUpdated() const;
    _wrapper_AntennaSerial1 *AntennaSerial1() const;
    _wrapper_Radio *Radio() const;

    // Button presses.
    void bb40_Pressed(platform::BevelButton *button);
    void bb30_Pressed(platform::BevelButton *button);
    void bb20_Pressed(platform::BevelButton *button);
    void bb17_Pressed(platform::BevelButton *button);
    void bb15_Pressed(platform::BevelButton *button);
    void bb12_Pressed(platform::BevelButton *button);
    void bb10_Pressed(platform::BevelButton *button);
    void bb6_Pressed(platform::BevelButton *button);
    void bb60_Pressed(platform::BevelButton *button);
    void bb80_Pressed(platform::BevelButton *button);
    void bbDownCoarse_Pressed(platform::BevelButton *button);
    void bbUpCourse_Pressed(platform::BevelButton *button);
    void bbDownFine_Pressed(platform::BevelButton *button);
    void bbUpFine_Pressed(platform::BevelButton *button);
    void bbNormal_Pressed(platform::BevelButton *button);
    void bb180_Pressed(platform::BevelButton *button);
    void bbBiDir_Pressed(platform::BevelButton *button);
    void bb34_Pressed(platform::BevelButton *button);
    void bbAuto_Pressed(platform::BevelButton *button);
    void bbManual_Pressed(platform::BevelButton *button);
    void bbHome_Pressed(platform::BevelButton *button);
    void bbGo_Pressed(platform::BevelButton *button);

    // Component events.
    void AntennaSocket1_DataAvailable(QTcpSocket *socket);
    void AntennaStatusUpdated_Action(QTimer *timer);
    void AntennaSerial1_DataReceived(QSerialPort *serial);
    void Radio_DataAvailable(QTcpSocket *socket);
    void Radio_Connected(QTcpSocket *socket);
    void Radio_Error(QTcpSocket *socket, QAbstractSocket::SocketError error);

    // Menu items of the shared bar, by their names.
    QAction *HelpMenu() const;
    QAction *EditMenu() const;
    QAction *EditSelectAll() const;
    QAction *EditSeparator2() const;
    QAction *EditClear() const;
    QAction *EditPaste() const;
    QAction *EditCopy() const;
    QAction *EditCut() const;
    QAction *EditSeparator1() const;
    QAction *EditUndo() const;
    QAction *FileMenu() const;
    QAction *FileQuit() const;
    QAction *FileBandSettings() const;
    QAction *FileSettings() const;

    // Window hooks.
    void AddMenuHandlers(QObject *target);
    void Event_Closing();
    void Event_Opening();

    // Menu actions.
    bool FileQuit_Action();
    bool FileSettings_Action();
    bool FileBandSettings_Action();

    // Controller and display.
    QString Hex32(qint32 value) const;
    void myProcessingMethodAntenna();
    void ProcessResponseAntenna(const QString &hexReply);
    void SetDirection(const QString &direction);
    void SetFrequency(qint64 kHz);
    void Shutdown();
    void StartUP();
    void UpdateColors();

    // Every control and component, in creation order, with kind, name and width.
    QList<platform::ControlInfo> controlList() const { return m_controls.list(); }
    QList<QObject *> controls() const { return m_controls.all(); }
    QObject *control(const QString &name) const { return m_controls.find(name); }

    // The radio's command port; tests point it at their own fake radio.
    static quint16 radioPort();
    static void setRadioPortForTesting(quint16 port);

    // A connect started and not yet come up (or failed).
    static bool isConnecting(const QAbstractSocket *socket);

    // What the controller links have delivered so far and what came of it, and whether the
    // assembly still waits to run over the last bytes: tests wait on these.
    qint64 bytesReceived() const { return m_bytesReceived; }
    qint64 framesTaken() const { return m_framesTaken; }  // replies and noise alike
    qint64 repliesDecoded() const { return m_repliesDecoded; }
    bool isAssemblyArmed() const { return m_assembly->isArmed(); }

    // Runs on every new window once it is built and just before it opens, so tests can
    // see the window as the opening handler finds it.
    static void setBeforeOpeningHookForTesting(std::function<void(formMainWindow *)> hook);

    // Whether the controller has reported since the start: TrackFlag is -1 until its first
    // reply, and 0 or 1 from then on.
    bool hasReported() const { return TrackFlag != -1; }

    // State.
    qint64 CmdNbr = 0;
    QString Direction;
    qint64 RadioFreq = 0;
    qint64 Frequency = 0;
    QString NewDir;
    protocol::ReplyBuffer Antennabuffer;  // the controller's bytes until they make a frame
    qint64 TrackFlag = -1;
    // The last bytes' time of day, null until the window opens. The lamp does not read it:
    // it ages the bytes by m_lastBytesAt, which a change of the system time leaves alone.
    QDateTime tsAntennaLast;

    QPointer<formMainWindow> implicitInstance;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void addControl(const QString &name, QObject *control) { m_controls.add(name, control); }
    QAction *menuItem(const QString &name) const;

    static QDateTime openingStamp();
    void closeUnchosenLink();
    void closeSerial();
    void closeSocket();
    void connectionChanged();
    void startTcp(const QString &address);
    void startSerial(const QString &deviceName);
    QIODevice *openLink() const;
    void connectAntenna();
    void receive(QIODevice *link);
    void endReplyWait(QIODevice *link);
    void sendFrame(const QByteArray &frame);
    void radioReconnectStep();
    bool outlivedATick(qint64 connectStartedAt) const;
    const QPixmap &barPicture(const QSize &size, quint32 colour);

    platform::ControlRegistry m_controls;
    std::map<std::tuple<int, int, quint32>, QPixmap> m_barPictures;  // by width, height and colour
    platform::DeferredCall *m_assembly = nullptr;
    radiostatus::FrequencyReader m_radioStatus;
    bool processingData = false;
    qint64 m_bytesReceived = 0;
    qint64 m_framesTaken = 0;
    qint64 m_repliesDecoded = 0;
    // When the controller's last bytes came, on the steady clock; none since the link started.
    std::optional<platform::SteadyTime> m_lastBytesAt;
    // Set while a direction the operator asked for on this connection is not yet reported.
    // Otherwise the request is whatever the controller reports.
    bool m_directionRequested = false;

    // A peer that was switched off drops connection requests unanswered, and the system
    // asks again only seconds later, ever more seldom; a connect made then would hold the
    // link down long after the peer is back. So a connect still under way once a whole
    // status tick has passed over it is started afresh. Counted in ticks, not time: the
    // timer may fire a little early, and a connect made by one tick must count as old at
    // the next. One made between ticks (a restart from the settings) is old at the second.
    qint64 m_ticksDone = 0;
    qint64 m_antennaConnectAt = 0;  // m_ticksDone when each socket's connect began
    qint64 m_radioConnectAt = 0;
};

// The open main window, or a new one.
formMainWindow *formMainWindow();

} // namespace formMainWindow
