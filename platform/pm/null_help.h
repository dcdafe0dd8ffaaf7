// The recording help viewer: shows nothing and keeps every page it was asked
// to show, for tests (chosen with useHelpViewer).
#pragma once

#include "platform/pm/help.h"

#include <memory>
#include <vector>

namespace platform::pm {

// What the viewers of one test showed; outlives the viewers.
struct HelpViewerLog {
    std::vector<HelpPage> shown;
    int closes = 0;
    bool open = false;
    HelpViewer::Callbacks callbacks; // of the latest viewer, to follow links
};

class RecordingHelpViewer final : public HelpViewer {
  public:
    explicit RecordingHelpViewer(HelpViewerLog& log) : log_(log) {}
    ~RecordingHelpViewer() override { log_.callbacks = {}; }

    void setCallbacks(Callbacks callbacks) override { log_.callbacks = std::move(callbacks); }
    bool show(const HelpPage& page) override;
    void close() override;

  private:
    HelpViewerLog& log_;
};

// A factory for useHelpViewer that records into `log`.
HelpViewerFactory recordingHelpViewer(HelpViewerLog& log);

} // namespace platform::pm
