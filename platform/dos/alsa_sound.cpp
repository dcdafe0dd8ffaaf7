// Tones on the default ALSA device. Written non-blocking against a
// deadline, and run on a worker: a blocking write, or an open that waits
// for a sound server, was seen to hang for ever. The ALSA library is
// loaded at the first tone: a monitor that never beeps keeps a quarter of
// a megabyte less in memory.
#include "platform/dos/alsa_sound.h"

#include "platform/dos/deadline.h"
#include "platform/dos/dos.h"
#include "platform/dos/linux_backends.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <mutex>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <thread>
#include <vector>

namespace platform::dos {

namespace {

using Clock = std::chrono::steady_clock; // real time: a device drains in real time

constexpr unsigned kRate = 48000;
// How long past the tone's length we wait for a device before giving up.
constexpr std::chrono::milliseconds kGrace{300};

// ALSA reports a missing card on stderr; a missing card is normal here.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The entries of the ALSA library a tone needs, all or none.
struct Alsa {
    decltype(&snd_pcm_open) open = nullptr;
    decltype(&snd_pcm_set_params) setParams = nullptr;
    decltype(&snd_pcm_writei) writei = nullptr;
    decltype(&snd_pcm_wait) wait = nullptr;
    decltype(&snd_pcm_recover) recover = nullptr;
    decltype(&snd_pcm_state) state = nullptr;
    decltype(&snd_pcm_start) start = nullptr;
    decltype(&snd_pcm_delay) delay = nullptr;
    decltype(&snd_pcm_drop) drop = nullptr;
    decltype(&snd_pcm_close) close = nullptr;
};

// Null when the library or one of its entries is missing (no sound then).
const Alsa* alsa() {
    static std::once_flag once;
    static Alsa* loaded = nullptr;
    std::call_once(once, [] {
        void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return;
        auto* a = new Alsa;
        auto find = [&](auto& entry, const char* name) {
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(lib, name));
            return entry != nullptr;
        };
        decltype(&snd_lib_error_set_handler) setHandler = nullptr;
        const bool all = find(a->open, "snd_pcm_open") && find(a->setParams, "snd_pcm_set_params") &&
                         find(a->writei, "snd_pcm_writei") && find(a->wait, "snd_pcm_wait") &&
                         find(a->recover, "snd_pcm_recover") && find(a->state, "snd_pcm_state") &&
                         find(a->start, "snd_pcm_start") && find(a->delay, "snd_pcm_delay") &&
                         find(a->drop, "snd_pcm_drop") && find(a->close, "snd_pcm_close") &&
                         find(setHandler, "snd_lib_error_set_handler");
        if (!all) {
            delete a;
            dlclose(lib);
            return;
        }
        setHandler(quietAlsa);
        loaded = a;
    });
    return loaded;
}

std::vector<std::int16_t> toneSamples(ULONG frequency, ULONG ms) {
    std::size_t frames = static_cast<std::size_t>(kRate) * ms / 1000;
    std::vector<std::int16_t> samples(frames, 0);
    if (frequency * 2 >= kRate) return samples; // above what the device can play
    const std::size_t ramp = std::min<std::size_t>(frames / 2, kRate / 200); // 5 ms, no clicks
    for (std::size_t i = 0; i < frames; ++i) {
        double gain = 0.3;
        if (i < ramp) gain *= static_cast<double>(i) / ramp;
        if (frames - i < ramp) gain *= static_cast<double>(frames - i) / ramp;
        samples[i] = static_cast<std::int16_t>(
            32767.0 * gain * std::sin(2 * std::numbers::pi * frequency * i / kRate));
    }
    return samples;
}

int msUntil(Clock::time_point t) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 50));
}

APIRET play(const std::string& device, ULONG frequency, ULONG ms) {
    const auto start = Clock::now();
    const auto toneEnd = start + std::chrono::milliseconds(ms);
    const auto deadline = toneEnd + kGrace;
    const Alsa* a = alsa();
    if (!a) return ERROR_NOT_READY;
    snd_pcm_t* pcm = nullptr;
    if (a->open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return ERROR_NOT_READY;
    if (a->setParams(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1,
                           100'000) < 0) {
        a->close(pcm);
        return ERROR_NOT_READY;
    }
    auto samples = toneSamples(frequency, ms);
    std::size_t written = 0;
    APIRET rc = NO_ERROR;
    while (written < samples.size()) {
        if (Clock::now() >= deadline) {
            rc = ERROR_TIMEOUT;
            break;
        }
        snd_pcm_sframes_t n =
            a->writei(pcm, samples.data() + written, samples.size() - written);
        if (n == -EAGAIN) {
            a->wait(pcm, msUntil(deadline));
            continue;
        }
        if (n < 0 && a->recover(pcm, static_cast<int>(n), 1) < 0) {
            rc = ERROR_NOT_READY;
            break;
        }
        if (n > 0) written += static_cast<std::size_t>(n);
    }
    // A tone shorter than the start threshold has not started yet.
    if (rc == NO_ERROR && a->state(pcm) == SND_PCM_STATE_PREPARED) a->start(pcm);
    // Wait for the device to play what it holds, but only until the deadline.
    while (rc == NO_ERROR && a->state(pcm) == SND_PCM_STATE_RUNNING) {
        snd_pcm_sframes_t delay = 0;
        if (a->delay(pcm, &delay) < 0 || delay <= 0) break;
        if (Clock::now() >= deadline) {
            rc = ERROR_TIMEOUT;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(1, msUntil(deadline) / 5)));
    }
    a->drop(pcm);
    a->close(pcm);
    // A device that swallows samples faster than it plays them (a null sink)
    // must still give a tone of the asked length.
    if (rc == NO_ERROR) std::this_thread::sleep_until(toneEnd);
    return rc;
}

} // namespace

AlsaSound::AlsaSound(std::string device) : device_(std::move(device)) {}

APIRET AlsaSound::tone(ULONG frequency, ULONG durationMs) {
    auto rc = std::make_shared<APIRET>(ERROR_TIMEOUT);
    std::string device = device_;
    auto limit = std::chrono::milliseconds(durationMs) + kGrace + std::chrono::milliseconds(200);
    if (!runWithDeadline(
            "sound:" + device, [=] { *rc = play(device, frequency, durationMs); }, limit))
        return ERROR_TIMEOUT;
    return *rc;
}

Sound& alsaSound() {
    static AlsaSound* s = new AlsaSound("default");
    return *s;
}

} // namespace platform::dos
