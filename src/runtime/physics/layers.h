#pragma once
// Which pairs of the 32 physics layers collide. Every pair collides until
// told otherwise. Layer names belong to the scene; here a layer is its index.

#include <array>
#include <cstdint>

namespace tx::phys {

inline constexpr int max_layers = 32;
inline constexpr std::uint32_t all_layers = 0xFFFFFFFFu;

class CollisionMatrix {
 public:
  CollisionMatrix() { matrix_.fill(all_layers); }

  void set_collides(int a, int b, bool collide) {
    if (a < 0 || b < 0 || a >= max_layers || b >= max_layers) return;
    set_bit(a, b, collide);
    set_bit(b, a, collide);
  }
  bool collides(int a, int b) const { return (row(a) >> b & 1u) != 0; }
  // Bit i set when `layer` collides with layer i.
  std::uint32_t row(int layer) const { return matrix_[static_cast<std::size_t>(layer)]; }

 private:
  void set_bit(int a, int b, bool on) {
    auto& r = matrix_[static_cast<std::size_t>(a)];
    r = on ? (r | 1u << b) : (r & ~(1u << b));
  }
  std::array<std::uint32_t, max_layers> matrix_{};
};

}  // namespace tx::phys
