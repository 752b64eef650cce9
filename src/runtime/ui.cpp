/*
 * Binds the UI components' data to named fields, runs button clicks and finds the controls under a
 * point. Derived controls bind the UiElement fields first, then add their own. Hit testing walks
 * the engine's world, keeps live raycast targets whose rectangle holds the point, and sorts them
 * by the nearest canvas above each.
 */
#include "platform/ui.h"

#include <algorithm>

#include "runtime/engine.h"

namespace tx {

void Canvas::fields(Fields& f) { f.field("sort_order", sort_order); }

// An upright box around the object's world position; rotation is not applied. A mirrored scale
// keeps min below max: width 100 at scale -2 gives hw -100, so x runs from p.x - 100 to p.x + 100.
Bounds UiElement::rect() const {
  const Vec3 p = object().position();
  const Vec3 s = object().world_scale();
  const float hw = size.x * s.x * 0.5f;
  const float hh = size.y * s.y * 0.5f;
  return {{p.x - std::abs(hw), p.y - std::abs(hh)}, {p.x + std::abs(hw), p.y + std::abs(hh)}};
}

void UiElement::fields(Fields& f) {
  f.field("size", size);
  f.field("raycast_target", raycast_target);
}

void Text::fields(Fields& f) {
  UiElement::fields(f);
  f.field("text", text);
  f.field("font_size", font_size);
  f.field("color", color);
  f.choice("align", align, {{"left", Align::left}, {"center", Align::center}, {"right", Align::right}});
}

void Image::fields(Fields& f) {
  UiElement::fields(f);
  f.field("sprite", sprite);
  f.field("color", color);
  f.field("fill", fill);
}

void Button::press() {
  if (!interactable || !active_and_enabled()) return;
  // A copy: an operation may rewire or destroy this very button.
  const std::vector<Operation> calls = on_click;
  for (const Operation& op : calls) invoke(op);
}

void Button::fields(Fields& f) {
  UiElement::fields(f);
  f.field("interactable", interactable);
  f.field("on_click", on_click);
}

void Slider::set_value(float v) { value_ = std::clamp(v, min_, max_); }

// Takes the ends in either order: 5 and 1 become 1..5, and a value of 7 is then pulled down to 5.
void Slider::set_range(float min, float max) {
  min_ = std::min(min, max);
  max_ = std::max(min, max);
  set_value(value_);
}

// The fields are bound straight into the members, so loaded ends may be reversed and the value out
// of range until this runs.
void Slider::awake() { set_range(min_, max_); }

void Slider::fields(Fields& f) {
  UiElement::fields(f);
  f.field("min", min_);
  f.field("max", max_);
  f.field("value", value_);
}

std::vector<Ref<UiElement>> controls_at(Vec2 p) {
  struct Hit {
    Ref<UiElement> control;
    int sort;
    std::size_t order;
  };
  std::vector<Hit> hits;
  rt::World& w = rt::engine().world();
  std::size_t order = 0;
  for (Handle h : w.objects_in_order()) {
    const rt::ObjectData* d = w.object(h);
    if (!d) continue;
    for (Handle c : d->components) {
      const rt::ComponentData* cd = w.component(c);
      if (!cd || !cd->live) continue;
      const auto* e = dynamic_cast<const UiElement*>(cd->component.get());
      if (!e || !e->raycast_target) continue;
      const Bounds r = e->rect();
      if (p.x < r.min.x || p.x > r.max.x || p.y < r.min.y || p.y > r.max.y) continue;
      // The canvas above the control decides its layer.
      int sort = 0;
      for (ObjectRef up = ObjectRef(h); alive(up); up = up.parent())
        if (const Ref<Canvas> canvas = up.get<Canvas>(); alive(canvas)) {
          sort = canvas->sort_order;
          break;
        }
      hits.push_back({Ref<UiElement>(c), sort, order++});
    }
  }
  // Higher sort first, then the control met later: sorts 1, 0, 0 at orders 0, 1, 2 come out as 0,
  // 2, 1.
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
    return a.sort != b.sort ? a.sort > b.sort : a.order > b.order;
  });
  std::vector<Ref<UiElement>> out;
  for (const Hit& hit : hits) out.push_back(hit.control);
  return out;
}

}  // namespace tx
