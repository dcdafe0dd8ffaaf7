// The sound backend on ALSA, named so tests can aim it at another device.
#pragma once

#include "platform/dos/services.h"

#include <string>

namespace platform::dos {

class AlsaSound final : public Sound {
  public:
    explicit AlsaSound(std::string device = "default");
    APIRET tone(ULONG frequency, ULONG durationMs) override;

  private:
    std::string device_;
};

} // namespace platform::dos
