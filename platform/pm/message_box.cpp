#include "platform/pm/core_state.h"

#include <cassert>

using namespace platform::pm;

namespace platform::pm {
void setMessageBoxResponder(MessageBoxResponder responder) {
    state().responder = std::move(responder);
}
} // namespace platform::pm

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, const char* pszText, const char* pszCaption,
                    ULONG idWindow, ULONG flStyle) {
    State& s = state();
    if (!s.initialized) return MBID_ERROR;
    MessageBoxRequest request{hwndParent,
                              hwndOwner,
                              idWindow,
                              flStyle,
                              pszCaption ? pszCaption : "",
                              pszText ? pszText : ""};
    // Once the session asked to end, a box closes as Cancel would have, at
    // once: nobody is there to answer it.
    if (s.terminating) return messageBoxEscapeAnswer(flStyle);
    if (s.responder) return s.responder(request);
    return s.driver->runMessageBox(request, [] { runQueueOnce(); });
}
