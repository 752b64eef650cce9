/*
 * Runs advertisements as at most one overlay at a time. The show calls put an overlay up or turn
 * the request down, and update() advances it once per frame and asks the presenter whether it has
 * ended. Rewarded callbacks run from update() alone, not from inside show_rewarded(), so a caller
 * is not re-entered while still asking. Until initialize() has been called, banners and
 * interstitials are ignored and rewarded requests are refused.
 */
#include "runtime/services/ad_service.h"

#include <algorithm>
#include <utility>

namespace tx::services {

std::optional<AdScript> parse_ad_script(std::string_view text, std::string* error) {
  const auto fail = [&]() -> std::optional<AdScript> {
    if (error != nullptr) {
      *error = "unknown advertisement script \"" + std::string(text) +
               "\": expected complete, decline or unavailable, optionally with :<frames>";
    }
    return std::nullopt;
  };
  AdScript script;
  const std::size_t colon = text.find(':');
  // Without a colon, find() gives npos and substr() takes the whole text as the mode.
  const std::string_view mode = text.substr(0, colon);
  if (mode == "complete") {
    script.rewarded = AdScript::Rewarded::complete;
  } else if (mode == "decline") {
    script.rewarded = AdScript::Rewarded::decline;
  } else if (mode == "unavailable") {
    script.rewarded = AdScript::Rewarded::unavailable;
  } else {
    return fail();
  }
  if (colon != std::string_view::npos) {
    const std::string_view digits = text.substr(colon + 1);
    // Six digits at most keep the value at 999999 or below, so the sum fits an int. "decline:"
    // fails here for having no digits.
    if (digits.empty() || digits.size() > 6) return fail();
    int frames = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return fail();
      frames = frames * 10 + (c - '0');
    }
    script.frames = frames;
  }
  return script;
}

bool ScriptedAdPresenter::rewarded_available() const { return script_.rewarded != AdScript::Rewarded::unavailable; }

AdAnswer ScriptedAdPresenter::step(const AdOverlay& overlay) {
  // A script of 0 frames behaves like 1. With 30, updates 1 to 29 answer showing and the 30th ends
  // the overlay.
  if (overlay.frames < std::max(script_.frames, 1)) return AdAnswer::showing;
  if (overlay.kind == AdKind::rewarded && script_.rewarded == AdScript::Rewarded::complete) return AdAnswer::watched;
  return AdAnswer::closed;
}

bool TimedAdPresenter::can_close(const AdOverlay& overlay) const {
  return overlay.kind == AdKind::rewarded || overlay.seconds >= timing_.interstitial_close_after;
}

double TimedAdPresenter::seconds_left(const AdOverlay& overlay) const {
  // For an interstitial this counts down to the close control, not to the end of the overlay.
  const double length = overlay.kind == AdKind::rewarded ? timing_.rewarded_seconds : timing_.interstitial_close_after;
  return std::max(0.0, length - overlay.seconds);
}

AdAnswer TimedAdPresenter::step(const AdOverlay& overlay) {
  // Reading the press also clears it, whichever answer follows. The countdown is tested first, so
  // a press on the update where it runs out still counts as watched.
  const bool pressed = std::exchange(close_pressed_, false);
  if (overlay.kind == AdKind::rewarded && overlay.seconds >= timing_.rewarded_seconds) return AdAnswer::watched;
  if (pressed && can_close(overlay)) return AdAnswer::closed;
  return AdAnswer::showing;
}

AdService::AdService(std::shared_ptr<AdPresenter> presenter) : presenter_(std::move(presenter)) {}

void AdService::initialize() {
  ++counts_.initialised;
  initialised_ = true;
}

void AdService::show_banner(ads::BannerPosition position, ads::BannerSize /*size: always the full width*/) {
  if (!initialised_) return;
  // Moving a banner that is already up changes its position without counting it again.
  if (!banner_) ++counts_.banners;
  banner_ = position;
}

void AdService::show_interstitial() {
  if (!initialised_ || overlay_) {
    ++counts_.interstitials_dropped;
    return;
  }
  ++counts_.interstitials;
  overlay_ = AdOverlay{AdKind::interstitial, 0, 0.0};
  presenter_->opened(*overlay_);
}

bool AdService::rewarded_available() const { return initialised_ && !overlay_ && presenter_->rewarded_available(); }

void AdService::show_rewarded(std::function<void(bool)> done) {
  ++counts_.rewarded_requested;
  if (!rewarded_available()) {
    ++counts_.rewarded_refused;
    refused_.push_back(std::move(done));
    return;
  }
  overlay_ = AdOverlay{AdKind::rewarded, 0, 0.0};
  on_rewarded_ = std::move(done);
  presenter_->opened(*overlay_);
}

void AdService::update(double dt) {
  // Callbacks may ask for more advertisements: take what is due first, then call.
  std::vector<std::function<void(bool)>> refused = std::exchange(refused_, {});
  std::function<void(bool)> finished;
  bool watched = false;

  if (overlay_) {
    // Time advances before the presenter is asked, so its first step sees frames = 1.
    ++overlay_->frames;
    overlay_->seconds += dt;
    const AdAnswer answer = presenter_->step(*overlay_);
    if (answer != AdAnswer::showing) {
      if (overlay_->kind == AdKind::rewarded) {
        watched = answer == AdAnswer::watched;
        ++(watched ? counts_.rewarded_watched : counts_.rewarded_declined);
        finished = std::exchange(on_rewarded_, {});
      }
      // The overlay comes down before the callbacks run, so a callback that asks for another
      // advertisement finds the place free.
      overlay_.reset();
    }
  }

  // A refusal made inside one of these callbacks lands in the emptied refused_ and waits for the
  // next update, so this loop cannot grow.
  for (auto& done : refused) {
    if (done) done(false);
  }
  if (finished) finished(watched);
}

}  // namespace tx::services
