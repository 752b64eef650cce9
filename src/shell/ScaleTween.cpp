/*
 * Animates an object's local scale between zero and one. The first start runs the same opening as
 * a direct OnOpen call, while closing happens only on request, from scene data or code. The curves
 * are read through fields(), and a panel that names none stays linear.
 */
#include "shell/ScaleTween.h"

#include "platform/tween.h"

namespace {
// Every curve of the easing set, under the names scene data writes (the enumerators' own).
void ease_field(tx::Fields& f, std::string_view name, tx::Ease& v) {
  using enum tx::Ease;
  // These strings are part of the scene data format: renaming one breaks the panels that use it.
  f.choice(name, v,
           {{"linear", linear}, {"in_quad", in_quad}, {"out_quad", out_quad},
            {"in_out_quad", in_out_quad}, {"in_cubic", in_cubic}, {"out_cubic", out_cubic},
            {"in_out_cubic", in_out_cubic}, {"in_quart", in_quart}, {"out_quart", out_quart},
            {"in_out_quart", in_out_quart}, {"in_quint", in_quint}, {"out_quint", out_quint},
            {"in_out_quint", in_out_quint}, {"in_sine", in_sine}, {"out_sine", out_sine},
            {"in_out_sine", in_out_sine}, {"in_expo", in_expo}, {"out_expo", out_expo},
            {"in_out_expo", in_out_expo}, {"in_circ", in_circ}, {"out_circ", out_circ},
            {"in_out_circ", in_out_circ}, {"in_bounce", in_bounce}, {"out_bounce", out_bounce},
            {"in_out_bounce", in_out_bounce}, {"in_back", in_back}, {"out_back", out_back},
            {"in_out_back", in_out_back}, {"in_elastic", in_elastic}, {"out_elastic", out_elastic},
            {"in_out_elastic", in_out_elastic}, {"spring", spring}, {"punch", punch},
            {"shake", shake}});
}

constexpr tx::Vec3 closed{0.0f, 0.0f, 0.0f};
// An absolute scale, so a panel authored at another size also ends at 1.
constexpr tx::Vec3 full{1.0f, 1.0f, 1.0f};
}  // namespace

void ScaleTween::fields(tx::Fields& f) {
  ease_field(f, "inType", inType);
  ease_field(f, "outType", outType);
}

void ScaleTween::start() { OnOpen(); }

void ScaleTween::OnOpen() {
  // Snapping to zero first makes a reopened panel grow from nothing. It stays at zero through the
  // 0.1 s delay and is full size 0.35 s after the call.
  object().set_local_scale(closed);
  tx::tween::scale(object(), full, Duration, Open_Delay, inType);
}

void ScaleTween::OnClose() { tx::tween::scale(object(), closed, Duration, 0.0f, outType); }

void ScaleTween::Register() {
  tx::register_component<ScaleTween>("ScaleTween")
      .op("OnOpen", &ScaleTween::OnOpen)
      .op("OnClose", &ScaleTween::OnClose);
}
