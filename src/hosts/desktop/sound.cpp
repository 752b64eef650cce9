/*
 * Builds three short clips from sine waves and noise and plays them by name through SDL_mixer.
 * SoundBank::open starts the device, asks which rate and channel count it got, then has synthesise
 * compute the clips at that rate through render. They stay in clips_ until the destructor stops
 * playback and gives the device back. Until open has succeeded, play does nothing, so callers need
 * no special case for silence.
 */
#include "hosts/desktop/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

namespace tx::desktop {

namespace {

constexpr double two_pi = 2.0 * std::numbers::pi;

// Little deterministic noise source for the attack of a sound.
struct Noise {
    // Must not be zero, or the shifts and xors would yield zero forever. The fixed start makes a
    // clip come out the same on every run.
    std::uint32_t s = 0x9e3779b9u;
    double next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<double>(s) / 4294967295.0 * 2.0 - 1.0;
    }
};

// Calls sample once per output sample in rising time order. The callers' lambdas rely on that,
// because they carry phase and filter state from one call to the next.
std::vector<short> render(double seconds, int rate, auto&& sample) {
    const int n = static_cast<int>(seconds * rate);
    std::vector<short> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Short fades at both ends keep the clip free of clicks.
        const double edge = std::min({1.0, t / 0.002, (seconds - t) / 0.004});
        // The clamp stops a loud mix from overflowing a short: 0.5 becomes 16000 and full scale
        // 32000, just under the limit of 32767.
        const double v = std::clamp(sample(t) * edge, -1.0, 1.0);
        out[static_cast<std::size_t>(i)] = static_cast<short>(std::lround(v * 32000.0));
    }
    return out;
}

}  // namespace

std::vector<short> synthesise(std::string_view name, int rate) {
    if (name == "merge") {
        // A bright rising "bloop": two partials gliding up, with a sparkle on top.
        double phase1 = 0, phase2 = 0, phase3 = 0;
        const double dt = 1.0 / rate;
        return render(0.32, rate, [&](double t) {
            const double glide = 1.0 - std::exp(-t / 0.05);
            const double f = 420.0 + 360.0 * glide;
            // Phase is summed step by step because the pitch moves, from 420 Hz towards 780 Hz; at
            // t = 0.05 it is about 648 Hz.
            phase1 += two_pi * f * dt;
            phase2 += two_pi * f * 2.0 * dt;
            phase3 += two_pi * 2640.0 * dt;
            const double env = std::exp(-t / 0.09) * std::min(1.0, t / 0.006);
            const double sparkle = std::exp(-std::max(0.0, t - 0.04) / 0.05) * (t > 0.04 ? 1.0 : 0.0);
            return 0.55 * env * std::sin(phase1) + 0.18 * env * std::sin(phase2) + 0.08 * sparkle * std::sin(phase3);
        });
    }
    if (name == "land") {
        // A soft, low thud with a brush of noise at the start.
        double phase = 0, lp = 0;
        Noise noise;
        const double dt = 1.0 / rate;
        return render(0.22, rate, [&](double t) {
            const double f = 95.0 + 90.0 * std::exp(-t / 0.03);
            phase += two_pi * f * dt;
            // Each step moves lp 18 percent of the way to the new noise value, which takes off the
            // harsh highs.
            lp += (noise.next() - lp) * 0.18;
            const double body = std::exp(-t / 0.07) * std::sin(phase);
            const double brush = std::exp(-t / 0.015) * lp;
            return 0.75 * body + 0.5 * brush;
        });
    }
    if (name == "click") {
        double phase = 0;
        const double dt = 1.0 / rate;
        return render(0.06, rate, [&](double t) {
            phase += two_pi * (1500.0 - 6000.0 * t) * dt;
            return 0.35 * std::exp(-t / 0.012) * std::sin(phase);
        });
    }
    return {};
}

SoundBank::~SoundBank() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (auto& [name, clip] : clips_) Mix_FreeChunk(clip.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

namespace {

// Whether any sound system could be there: a sound card, or a sound server's socket.
// Asking ALSA on a machine with neither fills the terminal with its complaints.
bool audio_possible() {
    if (std::getenv("SDL_AUDIODRIVER")) return true;
    std::error_code ec;
    if (std::filesystem::exists("/dev/snd", ec)) return true;
    if (std::getenv("PULSE_SERVER")) return true;
    if (const char* run = std::getenv("XDG_RUNTIME_DIR")) {
        const std::filesystem::path dir(run);
        if (std::filesystem::exists(dir / "pulse" / "native", ec) || std::filesystem::exists(dir / "pipewire-0", ec)) return true;
    }
    return false;
}

}  // namespace

bool SoundBank::open() {
    if (open_) return true;
    if (!audio_possible()) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    constexpr int rate = 44100;
    if (Mix_OpenAudio(rate, AUDIO_S16SYS, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(16);
    int got_rate = rate;
    Uint16 format = 0;
    int channels = 2;
    // The device may run at another rate or channel count than requested, and raw loading converts
    // nothing, so clips are built to what it reports.
    Mix_QuerySpec(&got_rate, &format, &channels);
    for (const char* name : {"merge", "land", "click"}) {
        Clip clip;
        const std::vector<short> mono = synthesise(name, got_rate);
        clip.stereo.reserve(mono.size() * static_cast<std::size_t>(channels));
        for (short s : mono) {
            for (int c = 0; c < channels; ++c) clip.stereo.push_back(s);
        }
        // The chunk points into the vector's buffer. Moving clip into the map keeps that buffer,
        // but the vector must not be resized later.
        clip.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(clip.stereo.data()), static_cast<Uint32>(clip.stereo.size() * sizeof(short)));
        if (clip.chunk) clips_.emplace(name, std::move(clip));
    }
    open_ = true;
    return true;
}

void SoundBank::play(std::string_view name, float volume) {
    if (!open_ || volume <= 0.0f) return;
    auto it = clips_.find(name);
    if (it == clips_.end()) return;
    const int channel = Mix_PlayChannel(-1, it->second.chunk, 0);
    // Volume belongs to the channel and outlasts the clip, so it is set on each play; 0.5 gives 64
    // of 128.
    if (channel >= 0) Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

}  // namespace tx::desktop
