#include "platform/Windows.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSerialPort>
#include <QTcpSocket>
#include <QTimer>
#include <QTreeWidget>

#include "platform/Controls.h"

namespace platform {

void ControlRegistry::add(const QString &name, QObject *control)
{
    control->setObjectName(name);
    m_controls.append(control);
}

QObject *ControlRegistry::find(const QString &name) const
{
    for (const auto &control : m_controls) {
        if (control && control->objectName() == name)
            return control;
    }
    return nullptr;
}

QList<QObject *> ControlRegistry::all() const
{
    QList<QObject *> result;
    for (const auto &control : m_controls) {
        if (control)
            result.append(control);
    }
    return result;
}

QList<ControlInfo> ControlRegistry::list() const
{
    QList<ControlInfo> result;
    for (QObject *control : all()) {
        auto *widget = qobject_cast<QWidget *>(control);
        result.append({controlKind(control), control->objectName(), widget ? widget->width() : 0});
    }
    return result;
}

QString controlKind(const QObject *control)
{
    if (qobject_cast<const BevelButton *>(control))
        return QStringLiteral("BevelButton");
    if (qobject_cast<const Oval *>(control))
        return QStringLiteral("Oval");
    if (qobject_cast<const RadioGroup *>(control))
        return QStringLiteral("RadioGroup");
    if (qobject_cast<const QGroupBox *>(control))
        return QStringLiteral("GroupBox");
    if (qobject_cast<const QLabel *>(control))
        return QStringLiteral("Label");
    if (qobject_cast<const QLineEdit *>(control))
        return QStringLiteral("TextField");
    if (qobject_cast<const QComboBox *>(control))
        return QStringLiteral("ComboBox");
    if (qobject_cast<const QTreeWidget *>(control))
        return QStringLiteral("ListBox");
    if (qobject_cast<const QAbstractButton *>(control))
        return QStringLiteral("PushButton");
    if (qobject_cast<const QTcpSocket *>(control))
        return QStringLiteral("TCPSocket");
    if (qobject_cast<const QSerialPort *>(control))
        return QStringLiteral("SerialConnection");
    if (qobject_cast<const QTimer *>(control))
        return QStringLiteral("Timer");
    return QString::fromLatin1(control->metaObject()->className());
}

namespace {

struct OpenWindow
{
    QPointer<QWidget> window;
    bool closed = false;
};

QHash<QString, OpenWindow> &openWindows()
{
    static QHash<QString, OpenWindow> windows;
    return windows;
}

} // namespace

QWidget *openWindow(const QString &qualifiedName)
{
    const auto it = openWindows().constFind(qualifiedName);
    if (it == openWindows().constEnd() || it->closed || !it->window)
        return nullptr;
    return it->window;
}

void registerWindow(const QString &qualifiedName, QWidget *window)
{
    openWindows().insert(qualifiedName, OpenWindow{window, false});
}

void windowClosed(QWidget *window)
{
    for (auto &entry : openWindows()) {
        if (entry.window == window)
            entry.closed = true;
    }
}

void DialogWindow::done(int result)
{
    windowClosed(this);
    QDialog::done(result);
}

void DialogWindow::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    if (event->isAccepted())
        windowClosed(this);
}

} // namespace platform
