/*
 * Routes named menu items to per-window handlers, kept in one list of windows, each with its
 * handlers by item name. bindMenuItem ties an action's trigger to chooseMenuItem by the action's
 * object name. chooseMenuItem tries the active window's handler, then the first open window's,
 * then the edit commands on the focused text field. Items bound as quit items then close every
 * window and quit, whatever the handlers returned.
 */
#include "platform/Menus.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QWidget>

namespace platform {

namespace {

struct WindowHandlers
{
    QPointer<QWidget> window;
    QHash<QString, MenuHandler> handlers;
};

QList<WindowHandlers> &registry()
{
    static QList<WindowHandlers> windows;
    return windows;
}

QSet<QString> &quitItems()
{
    static QSet<QString> names;
    return names;
}

MenuHandler handlerFor(QWidget *window, const QString &itemName)
{
    for (const auto &entry : registry()) {
        // A destroyed window's entry reads null, so the first test keeps it from matching a null
        // active window.
        if (entry.window && entry.window == window && entry.handlers.contains(itemName))
            return entry.handlers.value(itemName);
    }
    return {};
}

QLineEdit *focusedField()
{
    QWidget *focused = QApplication::focusWidget();
    if (auto *field = qobject_cast<QLineEdit *>(focused))
        return field;
    // An editable combo box counts through its line edit; a non-editable one gives no line edit,
    // so nothing is edited.
    if (auto *combo = qobject_cast<QComboBox *>(focused))
        return combo->lineEdit();
    return nullptr;
}

bool editFocusedField(const QString &itemName)
{
    QLineEdit *field = focusedField();
    if (!field)
        return false;
    // QLineEdit's own slots ignore read-only; a display field must not change from the menu.
    const bool canChange = !field->isReadOnly();
    // Cut and Delete take the selection only; with none, QLineEdit::del would take the
    // character after the cursor.
    const bool canTake = canChange && field->hasSelectedText();
    if (itemName == QLatin1String("EditUndo")) {
        if (canChange)
            field->undo();
    } else if (itemName == QLatin1String("EditCut")) {
        if (canTake)
            field->cut();
    } else if (itemName == QLatin1String("EditCopy")) {
        field->copy();
    } else if (itemName == QLatin1String("EditPaste")) {
        if (canChange)
            field->paste();
    } else if (itemName == QLatin1String("EditClear")) {
        if (canTake)
            field->del();
    } else if (itemName == QLatin1String("EditSelectAll")) {
        field->selectAll();
    } else {
        return false;
    }
    return true;
}

} // namespace

void addMenuHandler(QWidget *window, const QString &itemName, MenuHandler handler)
{
    // Entries of destroyed windows go first, so the list does not grow as windows come and go. A
    // second handler for the same window and name replaces the first.
    registry().removeIf([](const WindowHandlers &e) { return !e.window; });
    for (auto &entry : registry()) {
        if (entry.window == window) {
            entry.handlers.insert(itemName, std::move(handler));
            return;
        }
    }
    registry().append({window, {{itemName, std::move(handler)}}});
}

bool chooseMenuItem(const QString &itemName)
{
    bool handled = false;
    if (MenuHandler handler = handlerFor(QApplication::activeWindow(), itemName)) {
        handled = handler();
    } else {
        // With no active window, or one without a handler for the name, the first live window
        // holding one answers, in registration order.
        for (const auto &entry : registry()) {
            if (entry.window && entry.handlers.contains(itemName)) {
                handled = entry.handlers.value(itemName)();
                break;
            }
        }
    }
    // A handler that returns false still lets a focused field take an Edit item.
    if (!handled)
        handled = editFocusedField(itemName);
    if (quitItems().contains(itemName)) {
        // The window's own Quit handling (the save and its message) comes first.
        QApplication::closeAllWindows();
        QCoreApplication::quit();
        handled = true;
    }
    return handled;
}

void bindMenuItem(QAction *action, bool isQuitItem)
{
    if (isQuitItem) {
        quitItems().insert(action->objectName());
        action->setMenuRole(QAction::QuitRole);
    } else {
        action->setMenuRole(QAction::NoRole);
    }
    // The action is the connection's context, so the connection ends with it. The name is read at
    // each trigger, not at binding.
    QObject::connect(action, &QAction::triggered, action, [action] { chooseMenuItem(action->objectName()); });
}

} // namespace platform
