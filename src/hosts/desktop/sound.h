// The game's sounds, synthesised at start and played through SDL2_mixer.
// Without an audio device the game runs silent.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

struct Mix_Chunk;

namespace tx::desktop {

// Mono 16-bit samples of a named sound at the given rate: "merge", "land", "click".
// Empty for an unknown name.
std::vector<short> synthesise(std::string_view name, int rate);

class SoundBank {
public:
    SoundBank() = default;
    ~SoundBank();
    SoundBank(const SoundBank&) = delete;
    SoundBank& operator=(const SoundBank&) = delete;

    // False (and silent from then on) when no audio device can be opened.
    bool open();
    bool is_open() const { return open_; }
    // Volume 0..1; 0 plays nothing.
    void play(std::string_view name, float volume);

private:
    struct Clip {
        std::vector<short> stereo;
        Mix_Chunk* chunk = nullptr;
    };
    std::map<std::string, Clip, std::less<>> clips_;
    bool open_ = false;
};

}  // namespace tx::desktop
