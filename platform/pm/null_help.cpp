/*
 * Implements a help viewer for tests that records each shown page and its open state in a log the
 * test owns.
 */
#include "platform/pm/null_help.h"

namespace platform::pm {

bool RecordingHelpViewer::show(const HelpPage& page) {
    log_.shown.push_back(page);
    log_.open = true;
    return true;
}

void RecordingHelpViewer::close() {
    if (log_.open) ++log_.closes;
    log_.open = false;
}

HelpViewerFactory recordingHelpViewer(HelpViewerLog& log) {
    return [&log] { return std::make_unique<RecordingHelpViewer>(log); };
}

} // namespace platform::pm
