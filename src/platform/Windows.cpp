/*
 * Keeps each window's named controls, one open window per qualified name, and keyboard tab chains.
 * Controls are held through QPointer, so a deleted one drops out of find, all and list. Each
 * window entry carries a closed flag that DialogWindow sets through windowClosed, after which
 * openWindow returns null and implicitInstance makes a new window.
 */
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

#include <algorithm>

#include "platform/Controls.h"

namespace platform {

void ControlRegistry::add(const QString &name, QObject *control)
{
    // Lookup goes by objectName, so a later rename changes what find matches; of two live controls
    // with one name, the earlier wins.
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
        // Non-widgets such as timers and sockets report width 0.
        result.append({controlKind(control), control->objectName(), widget ? widget->width() : 0});
    }
    return result;
}

QString controlKind(const QObject *control)
{
    // First match wins, so a QCheckBox, being a QAbstractButton, reports PushButton; an unlisted
    // class reports its Qt class name.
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

bool takesTab(const QWidget *widget)
{
    // True for TabFocus, StrongFocus and WheelFocus, which all hold the tab bit.
    return widget->focusPolicy() & Qt::TabFocus;
}

void appendTabChain(QList<QWidget *> &chain, QWidget *container, const QList<TabStop> &stops)
{
    QList<TabStop> inside;
    for (const TabStop &stop : stops) {
        if (stop.container == container)
            inside.append(stop);
    }
    // Stops with equal indices keep the order they were given in.
    std::stable_sort(inside.begin(), inside.end(), [](const TabStop &a, const TabStop &b) { return a.index < b.index; });
    for (const TabStop &stop : std::as_const(inside)) {
        // A stop named as another's container is expanded in its own place; stops under a
        // container that is never reached stay out.
        const bool isContainer = std::any_of(stops.begin(), stops.end(),
                                             [&stop](const TabStop &other) { return other.container == stop.control; });
        if (isContainer) {
            appendTabChain(chain, stop.control, stops);
        } else if (takesTab(stop.control)) {
            chain.append(stop.control);
        } else {
            // Only direct children that take tab focus join, in the order findChildren returns
            // them.
            for (QWidget *part : stop.control->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                if (takesTab(part))
                    chain.append(part);
            }
        }
    }
}

} // namespace

void setTabOrder(QWidget *window, const QList<TabStop> &stops)
{
    QList<QWidget *> chain;
    appendTabChain(chain, window, stops);
    // An empty or one-widget chain links nothing.
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

namespace {

struct OpenWindow
{
    QPointer<QWidget> window;
    // QPointer nulls itself on deletion; closed covers the time between closing and deletion.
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
    // Replaces any earlier entry of that name.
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
    // Marked before QDialog::done emits its finished signal, so a handler asking for this window
    // class already gets none.
    windowClosed(this);
    QDialog::done(result);
}

void DialogWindow::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    // An ignored close event leaves the dialog open and still registered.
    if (event->isAccepted())
        windowClosed(this);
}

} // namespace platform
