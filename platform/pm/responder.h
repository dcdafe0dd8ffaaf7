// Message boxes answered without a screen: tests install a responder that
// sees every box (title, text, style) and gives the answer.
#pragma once

#include "platform/base_types.h"

#include <functional>
#include <string>

namespace platform::pm {

struct MessageBoxRequest {
    HWND parent = 0;
    HWND owner = 0;
    ULONG id = 0;
    ULONG style = 0;
    std::string title;
    std::string text;
};

using MessageBoxResponder = std::function<ULONG(const MessageBoxRequest&)>;

// While set, every WinMessageBox goes to the responder instead of the screen.
void setMessageBoxResponder(MessageBoxResponder responder);

} // namespace platform::pm
