#pragma once
// House advertisements: the service behind tx::ads.
//
// Nothing leaves the machine. An interstitial or a rewarded video is an overlay that the host
// draws while it is up; an AdPresenter decides how each overlay ends and whether rewarded
// videos are on offer. The desktop host uses TimedAdPresenter (a countdown and a close
// control); headless runs use ScriptedAdPresenter, whose answers are fixed in advance.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads.h"

namespace tx::services {

enum class AdKind { interstitial, rewarded };

// What covers the screen now.
struct AdOverlay {
  AdKind kind = AdKind::interstitial;
  int frames = 0;        // updates it has been up for, counting the current one
  double seconds = 0.0;  // time it has been up for
};

enum class AdAnswer { showing, watched, closed };

class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  virtual bool rewarded_available() const = 0;
  // An overlay has just gone up.
  virtual void opened(const AdOverlay& /*overlay*/) {}
  // Called once per update while an overlay is up, after its time has advanced.
  // For an interstitial, watched and closed both just take it down.
  virtual AdAnswer step(const AdOverlay& overlay) = 0;
};

// Headless answers: every overlay stays `frames` updates, then a rewarded video is watched
// (complete) or closed (decline); with unavailable no rewarded video is ever on offer.
struct AdScript {
  enum class Rewarded { complete, decline, unavailable };
  Rewarded rewarded = Rewarded::complete;
  int frames = 30;
};

// The runner's flag form: "complete", "decline" or "unavailable", optionally followed by
// ":<frames>" (for example "decline:90"). Nothing, with `error` set, for any other text.
std::optional<AdScript> parse_ad_script(std::string_view text, std::string* error = nullptr);

class ScriptedAdPresenter final : public AdPresenter {
 public:
  explicit ScriptedAdPresenter(AdScript script) : script_(script) {}
  bool rewarded_available() const override;
  AdAnswer step(const AdOverlay& overlay) override;

 private:
  AdScript script_;
};

// Desktop: a rewarded video is a countdown of `rewarded_seconds` that counts as watched when
// it runs out; the close control ends it early (not watched). An interstitial stays until
// closed; its close control appears after `interstitial_close_after` seconds.
class TimedAdPresenter final : public AdPresenter {
 public:
  struct Timing {
    double rewarded_seconds = 5.0;
    double interstitial_close_after = 1.0;
  };
  TimedAdPresenter() = default;
  explicit TimedAdPresenter(Timing timing) : timing_(timing) {}

  bool rewarded_available() const override { return true; }
  void opened(const AdOverlay& /*overlay*/) override { close_pressed_ = false; }
  AdAnswer step(const AdOverlay& overlay) override;

  // For drawing: whether the close control shows, and what the countdown reads.
  bool can_close(const AdOverlay& overlay) const;
  double seconds_left(const AdOverlay& overlay) const;
  // The viewer pressed the close control: acted on at the next update if the control shows
  // by then, else forgotten. A press with nothing up never reaches the next overlay.
  void press_close() { close_pressed_ = true; }

 private:
  Timing timing_;
  bool close_pressed_ = false;
};

struct AdCounts {
  int initialised = 0;           // initialize() calls
  int banners = 0;               // times a banner went up
  int interstitials = 0;         // interstitials shown
  int interstitials_dropped = 0;  // asked for while not initialised or while another showed
  int rewarded_requested = 0;
  int rewarded_watched = 0;      // answered true
  int rewarded_declined = 0;     // answered false after showing
  int rewarded_refused = 0;      // answered false without showing: not initialised, none, busy
};

class AdService {
 public:
  explicit AdService(std::shared_ptr<AdPresenter> presenter);

  void initialize();
  bool initialized() const { return initialised_; }

  bool banner_on_screen() const { return banner_.has_value(); }
  std::optional<ads::BannerPosition> banner() const { return banner_; }
  void show_banner(ads::BannerPosition position, ads::BannerSize size);
  void hide_banner() { banner_.reset(); }

  void show_interstitial();
  bool rewarded_available() const;
  void show_rewarded(std::function<void(bool)> done);

  // Once per frame, between frames: advances the overlay and runs the callbacks that are due.
  void update(double dt);

  const std::optional<AdOverlay>& overlay() const { return overlay_; }
  const AdCounts& counts() const { return counts_; }
  AdPresenter& presenter() { return *presenter_; }

 private:
  std::shared_ptr<AdPresenter> presenter_;
  bool initialised_ = false;
  std::optional<ads::BannerPosition> banner_;
  std::optional<AdOverlay> overlay_;
  std::function<void(bool)> on_rewarded_;  // the callback of the rewarded overlay
  std::vector<std::function<void(bool)>> refused_;  // answered false at the next update
  AdCounts counts_;
};

}  // namespace tx::services
