#pragma once
// The generator behind tx::random: xoshiro256** seeded through splitmix64, with range mappings
// written out here so that a seed gives the same numbers with every standard library.

#include <cstdint>

namespace tx::services {

class Rng {
 public:
  explicit Rng(std::uint64_t seed = 0) { reseed(seed); }

  void reseed(std::uint64_t seed);
  std::uint64_t next();

  // Uniform in [0, bound) with no modulo bias; bound 0 gives 0.
  std::uint32_t below(std::uint32_t bound);
  // Uniform in [min, max); min when max <= min.
  int range(int min, int max);
  // Uniform over [min, max], both ends reachable.
  float range(float min, float max);

 private:
  std::uint64_t state_[4];
};

// A seed from the system's entropy, for runs that did not ask for one.
std::uint64_t entropy_seed();

}  // namespace tx::services
