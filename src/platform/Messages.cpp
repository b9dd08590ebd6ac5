/*
 * Shows modal messages and beeps; tests may answer each message in place of the box, and see every
 * beep through a hook, after which the real beep still sounds.
 */
#include "platform/Messages.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

namespace {
MessageAnswer &messageAnswer()
{
    static MessageAnswer answer;
    return answer;
}

std::function<void()> &beepHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void showMessage(const QString &text)
{
    if (messageAnswer()) {
        messageAnswer()(text);
        return;
    }
    // The box is titled with the application's name and offers only OK.
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok);
    box.exec();
}

void beep()
{
    if (beepHook())
        beepHook()();
    QApplication::beep();
}

void setMessageAnswerForTesting(MessageAnswer answer)
{
    messageAnswer() = std::move(answer);
}

void setBeepHookForTesting(std::function<void()> hook)
{
    beepHook() = std::move(hook);
}

} // namespace platform
