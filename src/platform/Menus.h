#pragma once

#include <QString>

#include <functional>

class QAction;
class QWidget;

namespace platform {

// A window's handler for a menu item, known by the item's name; true when it handled it.
using MenuHandler = std::function<bool()>;
void addMenuHandler(QWidget *window, const QString &itemName, MenuHandler handler);

// What choosing an item does: the handler of the active window, else of any open window
// that has one. Edit items act on the focused text field, as a desktop does by itself.
// The quit item then quits, once its handler (if any) has run.
bool chooseMenuItem(const QString &itemName);

// Makes choosing the action run chooseMenuItem with the action's name.
void bindMenuItem(QAction *action, bool isQuitItem);

} // namespace platform
