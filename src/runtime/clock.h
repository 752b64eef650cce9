// The frame loop's time state, read by tx::delta_time() and the routines.
#pragma once

#include <cstdint>
#include <functional>

namespace tx::rt {

struct Clock {
  std::int64_t frame = 0;   // frames begun; 0 before the first
  double time = 0.0;        // game seconds since the run began
  float frame_dt = 0.0f;    // this frame's length
  float fixed_dt = 0.02f;   // one physics step
  bool in_physics = false;  // inside a physics step or its events
  int target_frame_rate = -1;
  // Local wall clock in 100 ns ticks since 0001-01-01; replaceable for tests.
  std::function<std::int64_t()> wall_clock;
};

Clock& clock();

// Routines count a wait as over when the clock is within this of the wake time,
// so that 180 frames of 1/60 s make exactly 3 s despite rounding.
inline constexpr double wait_tolerance = 1e-6;

// Wall-clock ticks (100 ns since 0001-01-01) at 1970-01-01.
inline constexpr std::int64_t unix_epoch_ticks = 621'355'968'000'000'000;

}  // namespace tx::rt
