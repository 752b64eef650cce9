/*
 * Turns JSON object descriptions into live objects in a World and keeps the templates that copies
 * are made from. Parsing gives a flat Blueprint with parents before children; a Builder creates
 * its objects and components, then binds their fields. The first use of a template builds it in a
 * scratch world while a Recorder tapes the bound values. prepare() turns the taped handles into
 * positions, and later copies are filled by Replay from the tape instead of the JSON. If prepare()
 * gives no prototype, the template is built from its Blueprint for each copy.
 */
#include "runtime/templates.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <variant>

#include "runtime/engine.h"
#include "runtime/raw_fields.h"
#include "runtime/types.h"
#include "runtime/world.h"

namespace tx::rt {

using nlohmann::json;

namespace {

[[noreturn]] void fail(const std::string& where, const std::string& what) { throw DataError(where + ": " + what); }

std::string q(std::string_view s) { return "'" + std::string(s) + "'"; }

float number(const json& v, const std::string& where) {
  if (!v.is_number()) fail(where, "expected a number");
  // Out of float's range the conversion would be undefined: refuse it here.
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) fail(where, "number out of range");
  return static_cast<float>(d);
}

Vec3 vec3(const json& v, const std::string& where) {
  if (!v.is_array() || v.size() < 2 || v.size() > 3) fail(where, "expected [x, y] or [x, y, z]");
  // A missing z becomes 0, which suits positions; parse_object corrects it for scales.
  return {number(v[0], where), number(v[1], where), v.size() == 3 ? number(v[2], where) : 0.0f};
}

// The result refers into v, so it is good only while v lives unchanged.
const std::string& text(const json& v, const std::string& where) {
  if (!v.is_string()) fail(where, "expected a text");
  return v.get_ref<const std::string&>();
}

// ------------------------------------------------------------------ parsing

void parse_object(const json& j, const std::string& source, int parent, const std::string& parent_label,
                  Blueprint& out) {
  // Used for messages until the label is known; from then on "where" names the object by its path.
  const std::string where0 = source + ": object";
  if (!j.is_object()) fail(where0, "expected an object");
  ObjectPlan plan;
  plan.parent = parent;
  if (j.contains("template")) plan.template_path = text(j["template"], where0 + " template");
  // An unnamed instance takes the last part of its template's path: for "ui/Button" rfind gives 2
  // and the name starts at 3, "Button". With no slash, npos + 1 wraps to 0 and the whole path is
  // the name.
  if (j.contains("name"))
    plan.name = text(j["name"], where0 + " name");
  else if (!plan.template_path.empty())
    plan.name = plan.template_path.substr(plan.template_path.rfind('/') + 1);
  else
    fail(where0, "has no name");
  plan.label = parent_label.empty() ? plan.name : parent_label + "/" + plan.name;
  const std::string where = source + ": object " + q(plan.label);

  // Keys outside this list are refused, so a misspelt one stops the load instead of being ignored.
  // A new object key has to be added here as well as read below.
  static const std::set<std::string> keys{"name", "tag", "layer", "active", "position", "rotation",
                                          "scale", "parent", "children", "components", "template"};
  for (const auto& [key, value] : j.items())
    if (!keys.contains(key)) fail(where, "unknown key " + q(key));

  if (j.contains("tag")) plan.tag = text(j["tag"], where + ": tag");
  if (j.contains("layer")) {
    const std::string& name = text(j["layer"], where + ": layer");
    const int layer = layer_index(name);
    if (layer < 0) fail(where, "unknown layer " + q(name));
    plan.layer = layer;
  }
  if (j.contains("active")) {
    if (!j["active"].is_boolean()) fail(where + ": active", "expected true or false");
    plan.active = j["active"].get<bool>();
  }
  if (j.contains("position")) plan.position = vec3(j["position"], where + ": position");
  if (j.contains("rotation")) plan.rotation = number(j["rotation"], where + ": rotation");
  if (j.contains("scale")) plan.scale = vec3(j["scale"], where + ": scale");
  // vec3() gave z = 0 for a two-number scale, which would flatten the object; [2, 3] becomes (2,
  // 3, 1).
  if (plan.scale && !j["scale"].is_null() && j["scale"].size() == 2) plan.scale->z = 1.0f;
  if (j.contains("parent")) {
    if (parent >= 0) fail(where, "has both a parent and an enclosing object");
    const std::string& name = text(j["parent"], where + ": parent");
    int found = -1;
    // A full label match replaces whatever was found before, while a bare name counts only if
    // nothing was found yet. With "Canvas/Panel" at 1 and a top-level "Panel" at 4, the name
    // "Panel" first finds 1 and then settles on 4. Objects are searched as parsed so far, so a
    // parent's index is below its child's.
    for (std::size_t i = 0; i < out.objects.size(); ++i)
      if (out.objects[i].label == name || (out.objects[i].name == name && found < 0)) found = static_cast<int>(i);
    if (found < 0) fail(where, "parent " + q(name) + " is not an earlier object of the file");
    plan.parent = found;
  }
  if (j.contains("components")) {
    // An instance gets its components from the template, and Builder::step() binds no fields for
    // it.
    if (!plan.template_path.empty()) fail(where, "a template instance takes no components");
    const json& comps = j["components"];
    if (!comps.is_array()) fail(where + ": components", "expected a list");
    for (const json& c : comps) {
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
        fail(where, "a component without a \"type\"");
      const std::string& type = c["type"].get_ref<const std::string&>();
      ComponentPlan cs;
      cs.type = find_type(type);
      if (!cs.type) fail(where, "unknown component type " + q(type));
      for (const auto& [key, value] : c.items()) {
        if (key == "type") continue;
        if (key == "enabled") {
          if (!value.is_boolean()) fail(where + ": component " + q(type) + ": enabled", "expected true or false");
          cs.enabled = value.get<bool>();
          continue;
        }
        // "type" and "enabled" stay out of the fields, since check_all_used() would report them as
        // unknown to the component.
        cs.fields[key] = value;
      }
      plan.components.push_back(std::move(cs));
    }
  }
  // Copied because plan is moved away below and the children still need the label.
  const std::string label = plan.label;
  // The position this object is about to take, handed to its children as their parent index.
  const int index = static_cast<int>(out.objects.size());
  const json* children = j.contains("children") ? &j["children"] : nullptr;
  // Pushed before the children are parsed, so parents come first in the list; Builder::step()
  // relies on that when it links them.
  out.objects.push_back(std::move(plan));
  if (children) {
    if (!children->is_array()) fail(where + ": children", "expected a list");
    for (const json& c : *children) parse_object(c, source, index, label, out);
  }
}

// ------------------------------------------------------------------ binding

// The objects a file's references can name: those it built.
class Scope {
 public:
  Scope(World& w, std::string source) : w_(w), source_(std::move(source)) {}
  // Labels come from the file, while names are read from the world at lookup, so the inner objects
  // of a template instance are not entered here and are reached through its label.
  void add(ObjectRef o, const ObjectPlan& plan) { objects_.push_back({o, plan.label}); }
  World& world() { return w_; }
  const std::string& source() const { return source_; }

  // By path from the file's top ("Canvas/Panel"), or by a name that only one
  // object of the file has. Children of template instances count too.
  std::optional<ObjectRef> resolve(std::string_view name) {
    // Gives nothing when no object matches and throws when a second one does. The bare text of the
    // error is replaced by JsonFields::object(), which knows the field.
    const auto unique = [&](auto&& matches) -> std::optional<ObjectRef> {
      std::optional<ObjectRef> found;
      for (const auto& [o, label] : objects_) {
        if (!matches(o, label)) continue;
        if (found) throw DataError("ambiguous");
        found = o;
      }
      return found;
    };
    // Labels are tried before names, so a top-level "Panel" is found even when "Canvas/Panel" has
    // the same name. Only when no label fits must the bare name be unique.
    if (auto o = unique([&](ObjectRef, const std::string& label) { return label == name; })) return o;
    if (auto o = unique([&](ObjectRef x, const std::string&) { return w_.object(x.handle())->name == name; })) return o;
    // A path into a template instance: the instance's label, then its children.
    for (const auto& [o, label] : objects_) {
      // With an instance labelled "Boss", "Boss/Arm/Hand" leaves "Arm/Hand", and the loop goes
      // down one child per part.
      if (!name.starts_with(label + "/")) continue;
      ObjectRef at = o;
      std::string_view rest = name.substr(label.size() + 1);
      while (!rest.empty() && w_.object(at.handle())) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // Stays empty when no child has the name; the walk then stops, the check after it fails,
        // and the next label is tried.
        ObjectRef next;
        for (Handle k : w_.object(at.handle())->children)
          if (w_.object(k)->name == part) next = ObjectRef(k);
        at = next;
      }
      if (w_.object(at.handle())) return at;
    }
    return std::nullopt;
  }

 private:
  World& w_;
  std::string source_;
  std::vector<std::pair<ObjectRef, std::string>> objects_;
};

// Fields whose protected binders can be called from outside, so that one
// Fields can pass its calls on to another.
class OpenFields : public Fields, public RawFields {
 public:
  virtual void bind_component(std::string_view name, Handle& v, IsA is_a, std::type_index type) = 0;
  virtual void bind_components(std::string_view name, std::vector<Handle>& v, IsA is_a, std::type_index type) = 0;
  virtual void bind_choice(std::string_view name, std::size_t& index, std::span<const std::string_view> names) = 0;
  using Fields::IsA;

 protected:
  // Components reach the protected hooks, and these three pass the calls on to the public bind
  // functions, so derived classes implement those instead.
  void component_field(std::string_view name, Handle& v, IsA is_a, std::type_index type) final {
    bind_component(name, v, is_a, type);
  }
  void component_list_field(std::string_view name, std::vector<Handle>& v, IsA is_a, std::type_index type) final {
    bind_components(name, v, is_a, type);
  }
  void choice_field(std::string_view name, std::size_t& index, std::span<const std::string_view> names) final {
    bind_choice(name, index, names);
  }
};

// Binds one component's fields from its JSON. A field that the JSON lacks leaves the variable
// untouched, so the component's own default stands. The data, scope and templates are held by
// reference and must outlive the binding.
class JsonFields final : public OpenFields {
 public:
  JsonFields(const json& data, Scope& scope, Templates& templates, std::string where)
      : data_(data), scope_(scope), templates_(templates), where_(std::move(where)) {}

  // A raw field counts as used but is not checked here; the component reads the JSON itself and
  // can call reject() to report it under the field's name.
  const json* raw(std::string_view name) override { return take(name); }
  [[noreturn]] void reject(std::string_view name, const std::string& what) const override { bad(name, what); }

  // Meant for after the component has bound its fields: a key that was not asked for by then is
  // unknown to it.
  void check_all_used() const {
    for (const auto& [key, value] : data_.items())
      if (!used_.contains(key)) fail(where_, "unknown field " + q(key));
  }

  void field(std::string_view name, bool& v) override {
    if (const json* j = take(name)) {
      if (!j->is_boolean()) bad(name, "expected true or false");
      v = j->get<bool>();
    }
  }
  void field(std::string_view name, int& v) override {
    if (const json* j = take(name)) v = integer(*j, name);
  }
  void field(std::string_view name, float& v) override {
    if (const json* j = take(name)) v = number(*j, at(name));
  }
  void field(std::string_view name, std::string& v) override {
    if (const json* j = take(name)) v = text(*j, at(name));
  }
  void field(std::string_view name, Vec2& v) override {
    if (const json* j = take(name)) {
      if (!j->is_array() || j->size() != 2) bad(name, "expected [x, y]");
      v = {number((*j)[0], at(name)), number((*j)[1], at(name))};
    }
  }
  void field(std::string_view name, Vec3& v) override {
    if (const json* j = take(name)) v = vec3(*j, at(name));
  }
  void field(std::string_view name, Color& v) override {
    if (const json* j = take(name)) v = color(*j, name);
  }
  void field(std::string_view name, LayerMask& v) override {
    if (const json* j = take(name)) {
      // A plain number is taken as the mask's bits, up to 2^32 - 1. Anything else must be a list
      // of names.
      if (j->is_number_unsigned() && j->get<std::uint64_t>() <= UINT32_MAX) {
        v.bits = j->get<std::uint32_t>();
        return;
      }
      if (!j->is_array()) bad(name, "expected a list of layer names");
      v.bits = 0;
      for (const json& e : *j) {
        const int layer = layer_index(text(e, at(name)));
        if (layer < 0) bad(name, "unknown layer " + q(e.get<std::string>()));
        // Layers 0 and 3 give 1 | 8 = 9; an empty list leaves the mask at 0.
        v.bits |= 1u << layer;
      }
    }
  }
  void field(std::string_view name, ObjectRef& v) override {
    if (const json* j = take(name)) v = object(*j, name);
  }
  void field(std::string_view name, TemplateRef& v) override {
    if (const json* j = take(name)) v = templ(*j, name);
  }
  void field(std::string_view name, std::vector<int>& v) override { list(name, v, [&](const json& e) { return integer(e, name); }); }
  void field(std::string_view name, std::vector<float>& v) override { list(name, v, [&](const json& e) { return number(e, at(name)); }); }
  void field(std::string_view name, std::vector<std::string>& v) override { list(name, v, [&](const json& e) { return text(e, at(name)); }); }
  void field(std::string_view name, std::vector<Vec3>& v) override { list(name, v, [&](const json& e) { return vec3(e, at(name)); }); }
  void field(std::string_view name, std::vector<ObjectRef>& v) override { list(name, v, [&](const json& e) { return object(e, name); }); }
  void field(std::string_view name, std::vector<TemplateRef>& v) override { list(name, v, [&](const json& e) { return templ(e, name); }); }
  void field(std::string_view name, std::vector<Operation>& v) override {
    list(name, v, [&](const json& e) { return operation(e, name); });
  }

  void bind_component(std::string_view name, Handle& v, IsA is_a, std::type_index type) override {
    if (const json* j = take(name)) v = component(*j, name, is_a, type);
  }
  void bind_components(std::string_view name, std::vector<Handle>& v, IsA is_a, std::type_index type) override {
    list(name, v, [&](const json& e) { return component(e, name, is_a, type); });
  }
  void bind_choice(std::string_view name, std::size_t& index, std::span<const std::string_view> names) override {
    const json* j = take(name);
    if (!j) return;
    const std::string& s = text(*j, at(name));
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == s) {
        index = i;
        return;
      }
    // Reached only when no name matched; the message lists the accepted ones.
    std::string options;
    for (std::string_view n : names) options += (options.empty() ? "" : ", ") + std::string(n);
    bad(name, q(s) + " is not one of " + options);
  }

 private:
  std::string at(std::string_view name) const { return where_ + ": field " + q(name); }
  [[noreturn]] void bad(std::string_view name, const std::string& what) const { fail(at(name), what); }

  const json* take(std::string_view name) {
    const auto it = data_.find(name);
    if (it == data_.end()) return nullptr;
    // Marked as used as soon as it is found, before its value is looked at. Both the typed fields
    // and raw() come through here.
    used_.insert(std::string(name));
    return &*it;
  }

  // A list in the JSON replaces the component's default list as a whole, so an empty one clears
  // it, while a missing field keeps the default. Each element goes through the given converter,
  // which throws on a bad one.
  template <class T, class Fn>
  void list(std::string_view name, std::vector<T>& v, Fn&& each) {
    const json* j = take(name);
    if (!j) return;
    if (!j->is_array()) bad(name, "expected a list");
    v.clear();
    for (const json& e : *j) v.push_back(each(e));
  }

  int integer(const json& j, std::string_view name) const {
    if (!j.is_number_integer()) bad(name, "expected a whole number");
    // The range is tested in the type the parser stored: an unsigned value of 2^63 or more would
    // turn negative as a signed one and get a misleading result.
    if (j.is_number_unsigned() ? j.get<std::uint64_t>() > std::numeric_limits<int>::max()
                               : j.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                     j.get<std::int64_t>() > std::numeric_limits<int>::max())
      bad(name, "whole number out of range");
    return j.get<int>();
  }

  Color color(const json& j, std::string_view name) const {
    if (j.is_string()) {
      const std::string& s = j.get_ref<const std::string&>();
      // Length 7 is "#rrggbb" and 9 is "#rrggbbaa". All characters after the '#' are checked to be
      // hex digits first, so stoi below cannot throw.
      if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
          s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
        // "#ff8000" gives 255 / 255 = 1, 128 / 255 = about 0.502 and 0, with alpha 1 because the
        // text has no fourth pair.
        const auto byte = [&](std::size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
        return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
      }
      bad(name, "expected \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
    }
    if (!j.is_array() || j.size() < 3 || j.size() > 4) bad(name, "expected \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
    // Numbers in a list are taken as they are, neither divided by 255 nor held to the range 0 to
    // 1.
    return {number(j[0], at(name)), number(j[1], at(name)), number(j[2], at(name)),
            j.size() == 4 ? number(j[3], at(name)) : 1.0f};
  }

  ObjectRef object(const json& j, std::string_view name) {
    // An explicit null clears the reference; leaving the field out keeps the component's default.
    if (j.is_null()) return {};
    const std::string& s = text(j, at(name));
    std::optional<ObjectRef> o;
    try {
      o = scope_.resolve(s);
    } catch (const DataError&) {
      bad(name, "several objects are named " + q(s) + "; give a path");
    }
    if (!o) bad(name, "no object named " + q(s));
    return *o;
  }

  TemplateRef templ(const json& j, std::string_view name) {
    if (j.is_null()) return {};
    const std::string& s = text(j, at(name));
    // find() checks the named template on its first use, which can run a whole scratch build
    // inside this binding. A mistake in that template therefore surfaces here, while data is
    // loaded.
    const TemplateRef t = templates_.find(s);
    if (!alive_template(t)) bad(name, "no template at " + q(s));
    return t;
  }
  bool alive_template(TemplateRef t) const { return templates_.valid(t); }

  // Takes either an object's name, which gives its first component of a fitting type, or
  // {"object": ..., "component": "Type"} to choose among several. Components are tried in their
  // order on the object.
  Handle component(const json& j, std::string_view name, IsA is_a, std::type_index type) {
    if (j.is_null()) return {};
    ObjectRef o;
    const detail::TypeInfo* wanted = nullptr;
    if (j.is_object()) {
      if (!j.contains("object")) bad(name, "a component reference needs an \"object\"");
      o = object(j["object"], name);
      if (j.contains("component")) {
        const std::string& tn = text(j["component"], at(name));
        wanted = find_type(tn);
        if (!wanted) bad(name, "unknown component type " + q(tn));
      }
    } else {
      o = object(j, name);
    }
    World& w = scope_.world();
    for (Handle c : w.object(o.handle())->components) {
      const ComponentData* cd = w.component(c);
      const Component& comp = *cd->component;
      // A named type must be the component's exact type, while is_a also decides whether it fits
      // the field; both have to hold.
      if (wanted && std::type_index(typeid(comp)) != wanted->type) continue;
      if (is_a(comp)) return c;
    }
    // The field's type need not be a registered one, so this can be null and the message falls
    // back to general words.
    const detail::TypeInfo* t = find_type(type);
    bad(name, "object " + q(w.object(o.handle())->name) + " has no " +
                  (wanted ? wanted->name : t ? t->name : std::string("component of the right type")));
  }

  // Checks the whole operation while loading: the component type, the operation's name, whether it
  // takes an argument, and that the target has such a component.
  Operation operation(const json& j, std::string_view name) {
    if (!j.is_object() || !j.contains("object") || !j.contains("op"))
      bad(name, "an operation is {\"object\": ..., \"op\": ..., \"arg\": n}");
    Operation op;
    op.target = object(j["object"], name);
    op.name = text(j["op"], at(name));
    if (j.contains("arg")) op.arg = integer(j["arg"], name);
    for (const auto& [key, value] : j.items())
      if (key != "object" && key != "op" && key != "arg") bad(name, "unknown key " + q(key));
    // These two act on the object itself, so there is no component to look up.
    if (op.name == "show" || op.name == "hide") {
      if (op.arg) bad(name, q(op.name) + " takes no argument");
      return op;
    }
    const std::size_t dot = op.name.find('.');
    if (dot == std::string::npos) bad(name, "operation " + q(op.name) + " is neither show, hide nor Type.Operation");
    // Split at the first dot: "Door.Open" gives the type "Door" and the operation "Open".
    const std::string type = op.name.substr(0, dot);
    const std::string opname = op.name.substr(dot + 1);
    const detail::TypeInfo* t = find_type(type);
    if (!t) bad(name, "unknown component type " + q(type));
    bool named = false;
    bool matches = false;
    // One name may be listed both with and without an integer, so the search goes on after a name
    // match. Keeping named and matches apart lets the error tell an unknown operation from a wrong
    // argument. An argument of 0 still counts as given.
    for (const auto& o : t->ops)
      if (o.name == opname) {
        named = true;
        matches = matches || o.takes_int == op.arg.has_value();
      }
    if (!named) bad(name, type + " has no operation " + q(opname));
    if (!matches) bad(name, op.name + (op.arg ? " takes no argument" : " needs an integer \"arg\""));
    World& w = scope_.world();
    bool has = false;
    for (Handle c : w.object(op.target.handle())->components) {
      const Component& comp = *w.component(c)->component;
      // The exact type is needed here; a component of a derived type does not count.
      has = has || std::type_index(typeid(comp)) == t->type;
    }
    if (!has) bad(name, "object " + q(w.object(op.target.handle())->name) + " has no " + type);
    return op;
  }

  const json& data_;
  Scope& scope_;
  Templates& templates_;
  std::string where_;
  std::set<std::string> used_;
};

// ------------------------------------------------------------------ prototypes

// A reference kept as a place in a copy: the object's index in the copy's
// objects (pre-order), and the component's index on that object; -1: none.
struct Obj {
  int index = -1;
};
struct Comp {
  int object = -1;
  int component = -1;
};
struct OpAt {
  Obj target;
  std::string name;
  std::optional<int> arg;
};
struct Choice {
  std::size_t index = 0;
};
// Points at the field's JSON inside the template's blueprint, or is null if the field was absent;
// the JSON itself is not copied.
struct Raw {
  const json* data = nullptr;
};

// What a field held after binding. References are recorded as the handles
// of the checking build and turned into places (Obj, Comp, OpAt) after it.
using Value = std::variant<bool, int, float, std::string, Vec2, Vec3, Color, LayerMask, TemplateRef, std::vector<int>,
                           std::vector<float>, std::vector<std::string>, std::vector<Vec3>, std::vector<TemplateRef>,
                           Choice, Raw, ObjectRef, std::vector<ObjectRef>, std::vector<Operation>, Handle,
                           std::vector<Handle>, Obj, std::vector<Obj>, std::vector<OpAt>, Comp, std::vector<Comp>>;

// The name is kept so that Replay can tell whether a copy asks for the same fields in the same
// order.
struct Bound {
  std::string name;
  Value value;
};
using Tape = std::vector<Bound>;

// Generation in the high half, index in the low: generation 2, index 5 gives 2 * 2^32 + 5 =
// 8589934597. Two handles that share an index but not a generation get different keys.
std::uint64_t key(Handle h) { return (std::uint64_t{h.generation} << 32) | h.index; }

// Passes every call on to the fields doing the binding and keeps the value
// each field ended with.
class Recorder final : public OpenFields {
 public:
  Recorder(OpenFields& inner, Tape& tape) : in_(inner), tape_(tape) {}

  const json* raw(std::string_view name) override {
    const json* j = in_.raw(name);
    keep(name, Raw{j});
    return j;
  }
  [[noreturn]] void reject(std::string_view name, const std::string& what) const override {
    in_.reject(name, what);
    std::abort();  // not reached: reject throws
  }

  void field(std::string_view name, bool& v) override { pass(name, v); }
  void field(std::string_view name, int& v) override { pass(name, v); }
  void field(std::string_view name, float& v) override { pass(name, v); }
  void field(std::string_view name, std::string& v) override { pass(name, v); }
  void field(std::string_view name, Vec2& v) override { pass(name, v); }
  void field(std::string_view name, Vec3& v) override { pass(name, v); }
  void field(std::string_view name, Color& v) override { pass(name, v); }
  void field(std::string_view name, LayerMask& v) override { pass(name, v); }
  void field(std::string_view name, ObjectRef& v) override { pass(name, v); }
  void field(std::string_view name, TemplateRef& v) override { pass(name, v); }
  void field(std::string_view name, std::vector<int>& v) override { pass(name, v); }
  void field(std::string_view name, std::vector<float>& v) override { pass(name, v); }
  void field(std::string_view name, std::vector<std::string>& v) override { pass(name, v); }
  void field(std::string_view name, std::vector<Vec3>& v) override { pass(name, v); }
  void field(std::string_view name, std::vector<ObjectRef>& v) override { pass(name, v); }
  void field(std::string_view name, std::vector<TemplateRef>& v) override { pass(name, v); }
  void field(std::string_view name, std::vector<Operation>& v) override { pass(name, v); }
  void bind_component(std::string_view name, Handle& v, IsA is_a, std::type_index type) override {
    in_.bind_component(name, v, is_a, type);
    // Kept as a handle of the scratch world for now; Places::place() turns it into a Comp before
    // any copy is made.
    keep(name, v);
  }
  void bind_components(std::string_view name, std::vector<Handle>& v, IsA is_a, std::type_index type) override {
    in_.bind_components(name, v, is_a, type);
    keep(name, v);
  }
  void bind_choice(std::string_view name, std::size_t& index, std::span<const std::string_view> names) override {
    in_.bind_choice(name, index, names);
    // Wrapped in its own type so that Replay can tell a choice from an int field.
    keep(name, Choice{index});
  }

 private:
  // Binds first and tapes afterwards, so the tape holds the final value whether it came from the
  // JSON or was the component's default. A copy then needs no JSON to tell the two apart.
  template <class T> void pass(std::string_view name, T& v) {
    in_.field(name, v);
    keep(name, v);
  }
  void keep(std::string_view name, Value v) { tape_.push_back({std::string(name), std::move(v)}); }

  OpenFields& in_;
  Tape& tape_;
};

// Binds one component: through a recorder while a template is being checked.
void bind(Component& c, Handle h, OpenFields& f, Templates& templates);

}  // namespace

struct Templates::Recording {
  std::unordered_map<std::uint64_t, Tape> tapes;  // by component handle
};

// A checked template as plain data: objects in pre-order, each with its components and their
// tapes. Places stand for object and component handles, so it outlives the scratch world it was
// taken from and fits any number of copies.
struct Templates::Prototype {
  struct Part {
    const detail::TypeInfo* type = nullptr;
    bool enabled = true;
    std::string where;  // for messages
    Tape tape;
  };
  struct Object {
    std::string name;
    std::string tag;
    int layer = 0;
    bool active = true;
    int parent = -1;  // parents come first
    Vec3 position;
    float rotation = 0.0f;
    Vec3 scale;
    std::vector<Part> parts;
  };
  std::vector<Object> objects;
};

namespace {

void bind(Component& c, Handle h, OpenFields& f, Templates& templates) {
  if (Templates::Recording* r = templates.recording()) {
    // Looking up the tape creates it, so a component without fields still gets an empty one;
    // prepare() takes a missing tape to mean that the component was not recorded.
    Recorder rec(f, r->tapes[key(h)]);
    c.fields(rec);
  } else {
    c.fields(f);
  }
}

// Sets a copy's fields from a prototype's tape, the references turned into
// the copy's own objects and components.
class Replay final : public OpenFields {
 public:
  Replay(const Tape& tape, World& w, const std::vector<Handle>& objects, const std::string& where)
      : tape_(tape), w_(w), objects_(objects), where_(where) {}

  // Catches a component that asks for fewer fields than were taped; take() catches extra, renamed
  // and reordered ones.
  void check_all_read() const {
    if (next_ != tape_.size()) fail(where_, "binds its fields differently from copy to copy");
  }

  const json* raw(std::string_view name) override { return take<Raw>(name).data; }
  [[noreturn]] void reject(std::string_view name, const std::string& what) const override {
    fail(where_ + ": field " + q(name), what);
  }

  void field(std::string_view name, bool& v) override { v = take<bool>(name); }
  void field(std::string_view name, int& v) override { v = take<int>(name); }
  void field(std::string_view name, float& v) override { v = take<float>(name); }
  void field(std::string_view name, std::string& v) override { v = take<std::string>(name); }
  void field(std::string_view name, Vec2& v) override { v = take<Vec2>(name); }
  void field(std::string_view name, Vec3& v) override { v = take<Vec3>(name); }
  void field(std::string_view name, Color& v) override { v = take<Color>(name); }
  void field(std::string_view name, LayerMask& v) override { v = take<LayerMask>(name); }
  // prepare() has replaced the taped ObjectRef by an Obj, so that is the type to ask for. The
  // list, operation and component fields below follow the same rule.
  void field(std::string_view name, ObjectRef& v) override { v = object(take<Obj>(name)); }
  void field(std::string_view name, TemplateRef& v) override { v = take<TemplateRef>(name); }
  void field(std::string_view name, std::vector<int>& v) override { v = take<std::vector<int>>(name); }
  void field(std::string_view name, std::vector<float>& v) override { v = take<std::vector<float>>(name); }
  void field(std::string_view name, std::vector<std::string>& v) override { v = take<std::vector<std::string>>(name); }
  void field(std::string_view name, std::vector<Vec3>& v) override { v = take<std::vector<Vec3>>(name); }
  void field(std::string_view name, std::vector<ObjectRef>& v) override {
    const auto& places = take<std::vector<Obj>>(name);
    v.clear();
    for (const Obj& o : places) v.push_back(object(o));
  }
  void field(std::string_view name, std::vector<TemplateRef>& v) override { v = take<std::vector<TemplateRef>>(name); }
  void field(std::string_view name, std::vector<Operation>& v) override {
    const auto& ops = take<std::vector<OpAt>>(name);
    v.clear();
    for (const OpAt& op : ops) v.push_back({object(op.target), op.name, op.arg});
  }
  void bind_component(std::string_view name, Handle& v, IsA, std::type_index) override { v = component(take<Comp>(name)); }
  void bind_components(std::string_view name, std::vector<Handle>& v, IsA, std::type_index) override {
    const auto& places = take<std::vector<Comp>>(name);
    v.clear();
    for (const Comp& c : places) v.push_back(component(c));
  }
  void bind_choice(std::string_view name, std::size_t& index, std::span<const std::string_view>) override {
    index = take<Choice>(name).index;
  }

 private:
  // Hands out the taped values strictly in order, checking name and type. A component's fields()
  // must therefore make the same calls each time: if "speed" then "target" were taped, asking for
  // "target" first fails.
  template <class T> const T& take(std::string_view name) {
    if (next_ >= tape_.size() || tape_[next_].name != name || !std::holds_alternative<T>(tape_[next_].value))
      fail(where_, "binds its fields differently from copy to copy (at " + q(name) + ")");
    return std::get<T>(tape_[next_++].value);
  }
  ObjectRef object(Obj o) const {
    return o.index < 0 ? ObjectRef() : ObjectRef(objects_[static_cast<std::size_t>(o.index)]);
  }
  Handle component(Comp c) const {
    if (c.object < 0) return {};
    // Indexing works because a copy gets its components in the prototype's order, and all of them
    // exist before the first field is replayed.
    return w_.object(objects_[static_cast<std::size_t>(c.object)])->components[static_cast<std::size_t>(c.component)];
  }

  const Tape& tape_;
  World& w_;
  const std::vector<Handle>& objects_;
  const std::string& where_;
  std::size_t next_ = 0;
};

// Turns a checking build's handles into places; false if one points
// outside the copy.
struct Places {
  std::unordered_map<std::uint64_t, int> objects;
  std::unordered_map<std::uint64_t, Comp> components;

  // Rewrites one taped value in place. Empty references become the place -1, and values that hold
  // no object or component reference pass through unchanged. False makes prepare() give up on the
  // prototype.
  bool place(Value& v) const {
    const auto obj = [&](ObjectRef o, Obj& out) {
      // Generation 0 marks an empty handle, which is a legitimate value and leaves the index at
      // -1.
      if (o.handle().generation == 0) return true;
      const auto it = objects.find(key(o.handle()));
      if (it == objects.end()) return false;
      out.index = it->second;
      return true;
    };
    const auto comp = [&](Handle h, Comp& out) {
      if (h.generation == 0) return true;
      const auto it = components.find(key(h));
      if (it == components.end()) return false;
      out = it->second;
      return true;
    };
    if (const auto* o = std::get_if<ObjectRef>(&v)) {
      Obj p;
      if (!obj(*o, p)) return false;
      // Assigned only after the conversion, because o points into v and the assignment destroys
      // what it points at. The branches below keep the same order.
      v = p;
    } else if (const auto* os = std::get_if<std::vector<ObjectRef>>(&v)) {
      std::vector<Obj> ps(os->size());
      for (std::size_t i = 0; i < ps.size(); ++i)
        if (!obj((*os)[i], ps[i])) return false;
      v = std::move(ps);
    } else if (const auto* ops = std::get_if<std::vector<Operation>>(&v)) {
      std::vector<OpAt> ps(ops->size());
      for (std::size_t i = 0; i < ps.size(); ++i) {
        if (!obj((*ops)[i].target, ps[i].target)) return false;
        ps[i].name = (*ops)[i].name;
        ps[i].arg = (*ops)[i].arg;
      }
      v = std::move(ps);
    } else if (const auto* h = std::get_if<Handle>(&v)) {
      Comp p;
      if (!comp(*h, p)) return false;
      v = p;
    } else if (const auto* hs = std::get_if<std::vector<Handle>>(&v)) {
      std::vector<Comp> ps(hs->size());
      for (std::size_t i = 0; i < ps.size(); ++i)
        if (!comp((*hs)[i], ps[i])) return false;
      v = std::move(ps);
    }
    return true;
  }
};

// ------------------------------------------------------------------ families

std::string scalar_text(const json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

using Row = std::vector<std::pair<std::string, const json*>>;  // table name, row

// Resolves a placeholder key against the current rows. With a table "level", "level" gives the
// whole row, "level.hp" a field of it, and "level.#" the row's position counted from 0. Null means
// that no such table or field exists.
const json* lookup(const Row& row, std::string_view key, json& index_holder, const std::vector<std::size_t>& indices) {
  const std::size_t dot = key.find('.');
  const std::string_view table = key.substr(0, dot);
  for (std::size_t t = 0; t < row.size(); ++t) {
    if (row[t].first != table) continue;
    if (dot == std::string_view::npos) return row[t].second;
    const std::string_view field = key.substr(dot + 1);
    if (field == "#") {
      // The position is not stored in the JSON, so the caller lends a place for it that outlives
      // this call.
      index_holder = indices[t];
      return &index_holder;
    }
    const json& r = *row[t].second;
    if (!r.is_object()) return nullptr;
    const auto it = r.find(field);
    return it == r.end() ? nullptr : &*it;
  }
  return nullptr;
}

// Copies the JSON with the placeholders in its texts filled in, going down through lists and
// objects. Object keys are copied as they are, and values other than texts are unchanged.
json substitute(const json& j, const Row& row, const std::vector<std::size_t>& indices, const std::string& where) {
  if (j.is_object()) {
    json out = json::object();
    for (const auto& [k, v] : j.items()) out[k] = substitute(v, row, indices, where);
    return out;
  }
  if (j.is_array()) {
    json out = json::array();
    for (const json& v : j) out.push_back(substitute(v, row, indices, where));
    return out;
  }
  if (!j.is_string()) return j;
  const std::string& s = j.get_ref<const std::string&>();
  json holder;
  // A whole-string placeholder keeps the value's type.
  if (s.starts_with("${") && s.ends_with("}") && s.find("${", 2) == std::string::npos) {
    // For "${level.hp}", 11 characters long, this takes 8 from position 2: "level.hp". If the row
    // holds the number 40, the result is the number 40, not the text "40".
    const std::string key = s.substr(2, s.size() - 3);
    const json* v = lookup(row, key, holder, indices);
    if (!v) fail(where, "unknown placeholder " + q(s));
    return *v;
  }
  // Placeholders within a longer text are joined as text: in "Enemy ${level.#}/x" open is 6 and
  // close 15, so "Enemy " and "0" are appended, and "/x" follows at the end. The search resumes
  // after the closing brace, so inserted text is not expanded again.
  std::string out;
  std::size_t pos = 0;
  while (true) {
    const std::size_t open = s.find("${", pos);
    if (open == std::string::npos) break;
    const std::size_t close = s.find('}', open);
    if (close == std::string::npos) fail(where, "unclosed placeholder in " + q(s));
    const std::string key = s.substr(open + 2, close - open - 2);
    const json* v = lookup(row, key, holder, indices);
    if (!v) fail(where, "unknown placeholder " + q("${" + key + "}"));
    out += s.substr(pos, open - pos) + scalar_text(*v);
    pos = close + 1;
  }
  return out + s.substr(pos);
}

}  // namespace

// ------------------------------------------------------------------ public

Blueprint parse_objects(const json& objects, const std::string& source) {
  Blueprint b;
  b.source = source;
  if (!objects.is_array()) fail(source, "\"objects\" must be a list");
  // All entries go into one list, so an object's "parent" can name an object of an earlier entry.
  for (const json& o : objects) parse_object(o, source, -1, "", b);
  return b;
}

// What a Builder remembers between steps: the size of made is the progress of the first pass,
// bound that of the second. The blueprint, the templates and the world are held by reference and
// must outlive the Builder.
struct Builder::State {
  State(World& w, const Blueprint& bp, Templates& t) : b(bp), templates(t), scope(w, bp.source) {
    made.reserve(bp.objects.size());
  }
  const Blueprint& b;
  Templates& templates;
  Scope scope;
  std::vector<ObjectRef> made;
  std::vector<ObjectRef> roots;
  std::size_t bound = 0;
};

Builder::Builder(World& w, const Blueprint& b, Templates& templates) : s_(std::make_unique<State>(w, b, templates)) {}
Builder::~Builder() = default;

// Each object takes one step to be created and one to have its fields bound.
std::size_t Builder::steps() const { return 2 * s_->b.objects.size(); }
std::size_t Builder::steps_done() const { return s_->made.size() + s_->bound; }
const std::vector<ObjectRef>& Builder::made() const { return s_->made; }
const std::vector<ObjectRef>& Builder::roots() const { return s_->roots; }

// Does one object's share of work per call, so a caller can spread a build over time. For three
// objects, calls 1 to 3 create, calls 4 to 6 bind, and further calls do nothing.
void Builder::step() {
  State& st = *s_;
  const Blueprint& b = st.b;
  World& w = st.scope.world();
  // Objects and components first, so that every reference can find its target.
  if (st.made.size() < b.objects.size()) {
    const ObjectPlan& plan = b.objects[st.made.size()];
    ObjectRef o;
    if (!plan.template_path.empty()) {
      // Checks the template on its first use, so this step can take longer than the others and can
      // throw for a mistake inside the template.
      const TemplateRef t = st.templates.find(plan.template_path);
      if (!st.templates.valid(t)) fail(b.source + ": object " + q(plan.label), "no template at " + q(plan.template_path));
      o = st.templates.build(w, t);
      // The instance goes by its own name here, not by that of the template's root.
      w.object(o.handle())->name = plan.name;
    } else {
      o = w.create_object(plan.name);
    }
    ObjectData& d = *w.object(o.handle());
    // Tag, layer and the transform are optional in the plan: what the file leaves out keeps the
    // template's value, or the new object's default.
    if (plan.tag) d.tag = *plan.tag;
    if (plan.layer) d.layer = *plan.layer;
    // Set from the plan in any case, so an instance's flag replaces the one on its template's
    // root.
    d.active_self = plan.active;
    if (plan.position) d.local_position = *plan.position;
    if (plan.rotation) d.local_rotation = *plan.rotation;
    if (plan.scale) d.local_scale = *plan.scale;
    if (plan.parent >= 0) {
      // Parents come earlier in the plan, so this one is already made. The link is stored on both
      // sides, and both must agree.
      const Handle p = st.made[static_cast<std::size_t>(plan.parent)].handle();
      d.parent = p;
      w.object(p)->children.push_back(o.handle());
    } else {
      st.roots.push_back(o);
    }
    for (const ComponentPlan& cs : plan.components) {
      std::unique_ptr<Component> c = cs.type->make();
      SceneAccess::set_enabled_flag(*c, cs.enabled);
      w.add_component(o, std::move(c), cs.type);
    }
    st.made.push_back(o);
    st.scope.add(o, plan);
    return;
  }
  if (st.bound == b.objects.size()) return;
  // The second pass starts once all objects exist, so the scope is complete and a field may name
  // an object that comes later in the file.
  const std::size_t i = st.bound++;
  const ObjectPlan& plan = b.objects[i];
  // The template's build has bound this instance's fields already. The call still counts as a
  // step, which keeps steps() at twice the number of objects.
  if (!plan.template_path.empty()) return;
  // Runs parallel to the plan's components, because the first pass added them in that order.
  const std::vector<Handle>& comps = w.object(st.made[i].handle())->components;
  for (std::size_t k = 0; k < plan.components.size(); ++k) {
    const ComponentPlan& cs = plan.components[k];
    JsonFields f(cs.fields, st.scope, st.templates,
                 b.source + ": object " + q(plan.label) + ": component " + q(cs.type->name));
    bind(*w.component(comps[k])->component, comps[k], f, st.templates);
    // Has to follow bind(), which is what marks the keys as used.
    f.check_all_used();
  }
}

std::vector<ObjectRef> build(World& w, const Blueprint& b, Templates& templates) {
  Builder builder(w, b, templates);
  while (!builder.done()) builder.step();
  return builder.roots();
}

// A TemplateRef holds just an index with generation 1, so refs handed out earlier must not be used
// after this: once files are added again they would name other entries.
void Templates::clear() {
  entries_.clear();
  by_path_.clear();
}

// Stores the templates' JSON under their paths without checking the objects; that happens at the
// first find(). A family is expanded here into one template per combination of its table rows.
void Templates::add_file(const json& doc, const std::string& source) {
  if (!doc.is_object()) fail(source, "expected an object with \"templates\" and/or \"families\"");
  for (const auto& [key, value] : doc.items())
    if (key != "templates" && key != "families") fail(source, "unknown key " + q(key));
  const auto add = [&](std::string path, json object, const std::string& where) {
    if (by_path_.contains(path)) fail(where, "template " + q(path) + " is defined twice");
    // Stored before the push, when the size is still the new entry's index, and before path is
    // moved from.
    by_path_[path] = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back({std::move(path), std::move(object), source, std::nullopt, false, nullptr});
  };
  if (doc.contains("templates")) {
    if (!doc["templates"].is_array()) fail(source, "\"templates\" must be a list");
    for (const json& t : doc["templates"]) {
      if (!t.is_object() || !t.contains("path") || !t["path"].is_string() || !t.contains("object"))
        fail(source, "a template is {\"path\": ..., \"object\": {...}}");
      add(t["path"].get<std::string>(), t["object"], source + ": template " + q(t["path"].get<std::string>()));
    }
  }
  if (doc.contains("families")) {
    if (!doc["families"].is_array()) fail(source, "\"families\" must be a list");
    for (const json& f : doc["families"]) {
      if (!f.is_object() || !f.contains("family") || !f["family"].is_string() || !f.contains("object") ||
          !f.contains("tables") || !f["tables"].is_object())
        fail(source, "a family is {\"family\": path, \"tables\": {...}, \"object\": {...}}");
      const std::string where = source + ": family " + q(f["family"].get<std::string>());
      // The JSON object is iterated in key order, so tables are sorted by name whatever their
      // order in the file.
      std::vector<std::pair<std::string, const json*>> tables;
      for (const auto& [name, rows] : f["tables"].items()) {
        if (!rows.is_array() || rows.empty()) fail(where, "table " + q(name) + " must be a non-empty list");
        tables.emplace_back(name, &rows);
      }
      // Walk the cartesian product like an odometer, last table fastest.
      std::vector<std::size_t> idx(tables.size(), 0);
      // With tables of 2 and 3 rows the indices run (0,0), (0,1), (0,2), (1,0), (1,1), (1,2),
      // giving six templates.
      while (true) {
        Row row;
        for (std::size_t t = 0; t < tables.size(); ++t) row.emplace_back(tables[t].first, &(*tables[t].second)[idx[t]]);
        // The path needs placeholders that tell the combinations apart; if two give the same path,
        // add() reports it as defined twice.
        const json path = substitute(f["family"], row, idx, where);
        add(path.get<std::string>(), substitute(f["object"], row, idx, where), where);
        // Advances the last index and carries to the left as each one reaches its table's size. t
        // gets to 0 when the first table has wrapped as well, or when there are no tables, which
        // makes exactly one template.
        std::size_t t = tables.size();
        while (t > 0 && ++idx[t - 1] == tables[t - 1].second->size()) idx[--t] = 0;
        if (t == 0) break;
      }
    }
  }
}

TemplateRef Templates::find(std::string_view path) {
  const auto it = by_path_.find(std::string(path));
  if (it == by_path_.end()) return {};
  // Generation 1 sets a real reference apart from an empty one, whose generation is 0; valid()
  // tests for it.
  const TemplateRef t(Handle{it->second, 1});
  // Checked on first use; a template that names itself is only a reference.
  if (!entries_[it->second].checking) blueprint(t);
  return t;
}

bool Templates::valid(TemplateRef t) const {
  return t.handle().generation == 1 && t.handle().index < entries_.size();
}

bool Templates::checked(std::string_view path) const {
  const auto it = by_path_.find(std::string(path));
  // The blueprint is stored only after a successful check, so a template that failed reads as
  // unchecked. Asking does not start a check.
  return it != by_path_.end() && entries_[it->second].blueprint.has_value();
}

const json* Templates::source(std::string_view path) const {
  const auto it = by_path_.find(std::string(path));
  // Gives the stored object with a family's placeholders filled in, but without the default name
  // that blueprint() adds to its own copy.
  return it == by_path_.end() ? nullptr : &entries_[it->second].object;
}

const std::string& Templates::path(TemplateRef t) const {
  if (!valid(t)) detail::throw_dead("template");
  return entries_[t.handle().index].path;
}

std::vector<std::string> Templates::paths() const {
  std::vector<std::string> out;
  for (const Entry& e : entries_) out.push_back(e.path);
  return out;
}

// Parses and checks a template once and keeps the result; later calls return it at once. The index
// is used without a check, so t must be valid.
const Blueprint& Templates::blueprint(TemplateRef t) {
  Entry& e = entries_[t.handle().index];
  if (e.blueprint) return *e.blueprint;
  // Still being checked means that the scratch build below has come back to this template,
  // directly or through another one. Making an instance leads here; a mere reference does not,
  // since find() skips the check then.
  if (e.checking) fail(e.source + ": template " + q(e.path), "contains an instance of itself");
  e.checking = true;
  // Clears the flag when an exception leaves the function too; otherwise a second attempt would be
  // reported as a self-containing template instead of with its real error.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{e.checking};
  const std::string source = e.source + ": template " + q(e.path);
  // Works on a copy so that the default name does not get into what source() returns.
  json object = e.object;
  if (!object.is_object()) fail(source, "\"object\" must be an object");
  if (!object.contains("name")) object["name"] = e.path.substr(e.path.rfind('/') + 1);
  Blueprint b = parse_objects(json::array({object}), source);
  // A dry build into a scratch world checks types, fields and references now
  // rather than at the first instantiation in the middle of play. What it
  // bound becomes the prototype every copy is made from.
  {
    World scratch;
    Recording rec;
    // Checks can nest: a field that names another template starts that one's check within this
    // build. Each records into its own Recording, and the outer one is put back afterwards, also
    // when the inner check throws.
    struct Restore {
      Recording*& at;
      Recording* was;
      ~Restore() { at = was; }
    } restore{recording_, recording_};
    recording_ = &rec;
    // The list parsed above has one entry, so there is exactly one root.
    const ObjectRef root = rt::build(scratch, b, *this).front();
    recording_ = restore.was;
    // Must happen while the scratch world and the recording still exist. The result may be null,
    // which build() allows for.
    e.prototype = prepare(scratch, root, rec, source);
  }
  // Moving keeps the storage of the objects and their fields, so the Raw pointers on the tapes
  // stay good. A copy in its place would leave them pointing at the destroyed original.
  e.blueprint = std::move(b);
  return *e.blueprint;
}

// Walks the scratch copy twice: first to number objects and components, then to turn the tapes'
// handles into those numbers. Returns null if a component has no type, was not recorded, or refers
// to something outside the copy.
std::shared_ptr<const Templates::Prototype> Templates::prepare(World& w, ObjectRef root, Recording& rec,
                                                               const std::string& source) {
  auto p = std::make_shared<Prototype>();
  Places places;
  std::vector<Handle> order;
  // Pre-order, children in their order: the order a build makes them in.
  std::vector<std::pair<Handle, int>> stack{{root.handle(), -1}};
  while (!stack.empty()) {
    const auto [h, parent] = stack.back();
    stack.pop_back();
    const int index = static_cast<int>(order.size());
    order.push_back(h);
    places.objects[key(h)] = index;
    const ObjectData& d = *w.object(h);
    Prototype::Object o{d.name, d.tag, d.layer, d.active_self, parent, d.local_position, d.local_rotation,
                        d.local_scale, {}};
    for (std::size_t k = 0; k < d.components.size(); ++k) {
      const ComponentData& cd = *w.component(d.components[k]);
      // Without the type there is no make() to create the component in a copy.
      if (!cd.type) return nullptr;
      places.components[key(d.components[k])] = Comp{index, static_cast<int>(k)};
      o.parts.push_back({cd.type, cd.component->enabled(), source + ": component " + q(cd.type->name), {}});
    }
    p->objects.push_back(std::move(o));
    // Pushed in reverse because the stack gives back the last one first: for children A and B, A
    // comes off next, and its whole subtree is numbered before B.
    for (auto c = d.children.rbegin(); c != d.children.rend(); ++c) stack.emplace_back(*c, index);
  }
  // A separate pass, since a tape may refer to an object that the walk above had not numbered yet.
  for (std::size_t i = 0; i < order.size(); ++i) {
    const ObjectData& d = *w.object(order[i]);
    for (std::size_t k = 0; k < d.components.size(); ++k) {
      const auto it = rec.tapes.find(key(d.components[k]));
      if (it == rec.tapes.end()) return nullptr;
      for (Bound& b : it->second)
        if (!places.place(b.value)) return nullptr;
      // Moved only after all its values have been placed, so no scratch handle to an object or
      // component ends up in the prototype.
      p->objects[i].parts[k].tape = std::move(it->second);
    }
  }
  return p;
}

ObjectRef Templates::build(World& w, TemplateRef t) {
  if (!valid(t)) detail::throw_dead("template");
  // Must come before the prototype is read, because the first call is what creates it.
  const Blueprint& b = blueprint(t);
  const std::shared_ptr<const Prototype> p = entries_[t.handle().index].prototype;
  // With no prototype, the copy is built from the JSON fields as in a scene: slower, but able to
  // handle what a tape cannot.
  if (!p) return rt::build(w, b, *this).front();
  std::vector<Handle> made;
  made.reserve(p->objects.size());
  for (const Prototype::Object& po : p->objects) {
    const ObjectRef o = w.create_object(po.name);
    ObjectData& d = *w.object(o.handle());
    // Set without conditions, unlike in Builder::step(): the prototype holds final values, with
    // the overrides of nested instances already applied.
    d.tag = po.tag;
    d.layer = po.layer;
    d.active_self = po.active;
    d.local_position = po.position;
    d.local_rotation = po.rotation;
    d.local_scale = po.scale;
    if (po.parent >= 0) {
      // Pre-order puts the parent at a lower index, so its handle is already in made.
      const Handle parent = made[static_cast<std::size_t>(po.parent)];
      d.parent = parent;
      w.object(parent)->children.push_back(o.handle());
    }
    for (const Prototype::Part& part : po.parts) {
      std::unique_ptr<Component> c = part.type->make();
      SceneAccess::set_enabled_flag(*c, part.enabled);
      w.add_component(o, std::move(c), part.type);
    }
    made.push_back(o.handle());
  }
  // Fields last, as in a build: a reference may name a later object.
  for (std::size_t i = 0; i < made.size(); ++i) {
    const std::vector<Prototype::Part>& parts = p->objects[i].parts;
    for (std::size_t k = 0; k < parts.size(); ++k) {
      // The same k as in the prototype, because the parts were added in order above.
      const Handle h = w.object(made[i])->components[k];
      Replay f(parts[k].tape, w, made, parts[k].where);
      // Goes through bind() and not straight to fields(): if this copy is part of another
      // template's check, its values must be recorded for that template as well.
      bind(*w.component(h)->component, h, f, *this);
      f.check_all_read();
    }
  }
  // Pre-order puts the root first.
  return ObjectRef(made.front());
}

}  // namespace tx::rt
