// Frame time, clocks and stepped routines.
//
// A stepped routine is a C++20 coroutine returning tx::Routine, started on a
// component (Component::start_routine). Its first step runs at once, inside
// start_routine; after that the frame loop resumes it when its wait is over:
//
//   tx::Routine Panel::blink() {
//     for (int i = 0; i < 3; ++i) {
//       co_await tx::seconds(0.5f);   // resumes 0.5 s of game time later
//       toggle();
//       co_await tx::next_frame();    // resumes in the next frame
//     }
//   }
//
// A routine ends when it returns, or when the object of its owner is destroyed
// or hidden. Take parameters by value: the coroutine outlives the call.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace tx {

// Seconds since the previous frame. Inside a physics step and its contact and
// trigger events it reads as the physics step's length.
float delta_time();
// Length of one physics step in seconds (0.02 unless the scene sets it).
float fixed_delta_time();
// Game time since the scene run began, in seconds.
double time_since_start();
// Frames begun since the run started; the first frame is 1.
std::int64_t frame_count();

// The frame rate the game asks for. The headless runner uses a fixed frame
// time instead and only records the request; the desktop host honours it.
void set_target_frame_rate(int fps);
int target_frame_rate();

// Local wall-clock time in ticks of 100 ns since 1 January of year 1.
std::int64_t wall_clock_ticks();
inline constexpr std::int64_t ticks_per_second = 10'000'000;

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  // What the routine waits for at its current suspension.
  enum class Wait : std::uint8_t { none, next_frame, seconds };

  struct promise_type {
    Wait wait = Wait::none;
    double wait_seconds = 0.0;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    // Suspended at birth so that start_routine runs the first step itself.
    std::suspend_always initial_suspend() noexcept { return {}; }
    // Suspended at the end so that the scheduler, not the coroutine, frees it.
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  // Gives up ownership of the coroutine; the scheduler takes it over.
  Handle release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// co_await tx::next_frame(): resume in the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = Routine::Wait::next_frame; }
  void await_resume() const noexcept {}
};

// co_await tx::seconds(s): resume in the first frame at which s seconds of
// game time have passed since the wait began.
struct WaitSeconds {
  double duration = 0.0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = Routine::Wait::seconds;
    h.promise().wait_seconds = duration;
  }
  void await_resume() const noexcept {}
};

inline NextFrame next_frame() { return {}; }
inline WaitSeconds seconds(double s) { return {s}; }

}  // namespace tx
