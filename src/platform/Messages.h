#pragma once

#include <QString>

#include <functional>

namespace platform {

// A modal message box with one text; returns when the user has dismissed it.
void showMessage(const QString &text);
void beep();

// Tests answer message boxes and count beeps through these; an empty function restores
// the real box.
using MessageAnswer = std::function<void(const QString &text)>;
void setMessageAnswerForTesting(MessageAnswer answer);
void setBeepHookForTesting(std::function<void()> hook);

} // namespace platform
