#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <stdexcept>

namespace platform {

// Raised when a control or window is looked up as the wrong kind, or is missing.
class TypeMismatch : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

struct ControlInfo
{
    QString kind;
    QString name;
    int width = 0;
};

// The named controls and components of one window, in creation order.
class ControlRegistry
{
public:
    void add(const QString &name, QObject *control);
    QObject *find(const QString &name) const;
    QList<QObject *> all() const;
    QList<ControlInfo> list() const;

    template<class T>
    T *get(const QString &name) const
    {
        T *typed = qobject_cast<T *>(find(name));
        if (!typed)
            throw TypeMismatch("no control of the expected kind named " + name.toStdString());
        return typed;
    }

private:
    QList<QPointer<QObject>> m_controls;
};

QString controlKind(const QObject *control);

// A control's place in the tab order: its index among the controls of its container.
struct TabStop
{
    QWidget *control;
    QWidget *container;
    int index;
};

// Chains keyboard focus through a window's controls by their tab indices. A container's
// controls take its place in the chain, and a control whose focus lies in widgets of its
// own (a radio group's buttons) brings them in their order. What takes no focus is passed by.
void setTabOrder(QWidget *window, const QList<TabStop> &stops);

// The open instance of a window class, by qualified name. A window that has closed is
// never returned, even before Qt has deleted it.
QWidget *openWindow(const QString &qualifiedName);
void registerWindow(const QString &qualifiedName, QWidget *window);
void windowClosed(QWidget *window);

// The base of the program's dialogs, which reports the dialog's closing whichever way it
// closes. Qt closes a shown dialog through done() and keeps the close event from it, while
// a dialog closed before it was ever shown gets the close event alone.
class DialogWindow : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

public slots:
    void done(int result) override;

protected:
    void closeEvent(QCloseEvent *event) override;
};

// Shared by every window accessor: the open instance, or a new one.
template<class W>
W *implicitInstance(const QString &qualifiedName)
{
    QWidget *window = openWindow(qualifiedName);
    if (!window) {
        window = new W();
        registerWindow(qualifiedName, window);
    }
    W *typed = qobject_cast<W *>(window);
    if (!typed)
        throw TypeMismatch("window " + qualifiedName.toStdString() + " is of another class");
    typed->implicitInstance = QPointer<W>(typed);
    return typed;
}

} // namespace platform
