#pragma once
// Uniform random numbers from one seeded generator.
//
// The sequence depends only on the seed: the same seed gives the same numbers on every
// machine and standard library, so seeded runs and replays repeat exactly.

#include <cstdint>

namespace tx::random {

// A whole number in [min, max): max is excluded. An empty range (max <= min) gives min.
int range(int min, int max);

// A number in [min, max]: both ends included. Swapped ends give the same range.
float range(float min, float max);

// Restarts the sequence.
void seed(std::uint64_t seed);

}  // namespace tx::random
