#include "runtime/services/rng.h"

#include <algorithm>
#include <chrono>
#include <random>

namespace tx::services {
namespace {

std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

std::uint64_t splitmix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// Float draws take one of 2^24 + 1 evenly spaced points of [0, 1]: as fine as a float's
// mantissa, and the top end is as likely as any other point.
constexpr std::uint32_t float_steps = 1u << 24;

}  // namespace

void Rng::reseed(std::uint64_t seed) {
  for (std::uint64_t& word : state_) word = splitmix64(seed);
}

std::uint64_t Rng::next() {
  const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 45);
  return result;
}

std::uint32_t Rng::below(std::uint32_t bound) {
  // Lemire's multiply-and-reject: the product's high half is the draw, and the low half
  // tells the few values that would make some results more likely than others.
  if (bound == 0) return 0;
  std::uint64_t product = (next() >> 32) * bound;
  auto low = static_cast<std::uint32_t>(product);
  if (low < bound) {
    const std::uint32_t threshold = (0u - bound) % bound;
    while (low < threshold) {
      product = (next() >> 32) * bound;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<std::uint32_t>(product >> 32);
}

int Rng::range(int min, int max) {
  if (max <= min) return min;
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
  return static_cast<int>(static_cast<std::int64_t>(min) + below(span));
}

float Rng::range(float min, float max) {
  const float lo = std::min(min, max);
  const float hi = std::max(min, max);
  const double u = static_cast<double>(below(float_steps + 1)) / float_steps;
  const auto value = static_cast<float>(static_cast<double>(lo) + (static_cast<double>(hi) - lo) * u);
  // Rounding to float must not step outside the range.
  return std::clamp(value, lo, hi);
}

std::uint64_t entropy_seed() {
  std::random_device device;
  const std::uint64_t high = device();
  const std::uint64_t low = device();
  const auto clock = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return ((high << 32) | low) ^ clock;
}

}  // namespace tx::services
