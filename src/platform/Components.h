#pragma once

#include <QPointer>
#include <QWidget>

namespace platform {

// Each non-visual component is a class made for its one place on its window. It adds
// only the component's side of the attachment: a weak reference to the window and its
// index there. Nothing in the program reads them back.
template<class Base>
class WindowComponent : public Base
{
public:
    using Base::Base;

    void SetWindow(QWidget *window) { ownerWindow = window; }
    QWidget *Window() const { return ownerWindow; }
    qint64 Index() const { return mIndex; }
    void SetIndex(qint64 index) { mIndex = index; }

private:
    QPointer<QWidget> ownerWindow;
    qint64 mIndex = -1;
};

// Attaches a component to its window as it is created; the index is its place among the
// window's controls.
template<class Component>
Component *bind(QWidget *window, Component *component, qint64 index)
{
    component->SetWindow(window);
    component->SetIndex(index);
    return component;
}

} // namespace platform
