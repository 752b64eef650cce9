#pragma once
// Advertising: banner, interstitial and rewarded video.
//
// Nothing shows before initialize(). Callbacks never run inside the call that asked for them:
// they run on the main thread, between frames, when the runtime updates the services.

#include <functional>

namespace tx::ads {

enum class BannerPosition { bottom, top };
enum class BannerSize { smart };  // the full width of the screen

void initialize();
bool is_initialized();

bool banner_on_screen();
void show_banner(BannerPosition position = BannerPosition::bottom, BannerSize size = BannerSize::smart);
void hide_banner();

// A full-screen advertisement that the viewer closes. Dropped while another one is showing.
void show_interstitial();

// True when a rewarded video could start now.
bool rewarded_available();

// Plays a rewarded video; `done` is called once: true when it was watched to the end, false
// when it was closed early or could not be shown (not initialised, none available, busy).
void show_rewarded(std::function<void(bool watched)> done);

}  // namespace tx::ads
