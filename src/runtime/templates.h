// Scene and template data: JSON object lists turned into blueprints, and
// blueprints built into a World.
//
// An object:   {"name", "tag", "layer", "active", "position", "rotation",
//               "scale", "parent", "children": [...], "components": [...]}
// or an instance of a template: {"template": "Balls/Type-0/2_Ball", "name",
//               "position", "parent", "active", ...}.
// A component: {"type": "Text", "enabled": true, <field>: <value>, ...}.
//
// Template files hold {"templates": [{"path", "object"}], "families": [...]}.
// A family describes many templates at once: the cartesian product of its
// tables, each row substituted into the path and the object:
//   {"family": "Balls/Type-${skin.#}/${value.text}_Ball",
//    "tables": {"skin": [{...}, ...], "value": [{"text": "2", ...}, ...]},
//    "object": {"tag": "${value.text}", "scale": ["${value.size}", ...], ...}}
// "${t.key}" is a field of the row of table t, "${t.#}" the row's index and
// "${t}" a row that is a plain value. A string that is exactly one
// placeholder takes the value's own type (a number stays a number).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene.h"

namespace tx::rt {

class World;

struct ComponentPlan {
  const detail::TypeInfo* type = nullptr;
  bool enabled = true;
  nlohmann::json fields = nlohmann::json::object();
};

struct ObjectPlan {
  std::string label;  // path of names within its file, for messages
  std::string name;
  std::optional<std::string> tag;
  std::optional<int> layer;
  bool active = true;
  std::optional<Vec3> position;
  std::optional<float> rotation;
  std::optional<Vec3> scale;
  int parent = -1;  // index into Blueprint::objects; parents come first
  std::string template_path;  // an instance of this template when not empty
  std::vector<ComponentPlan> components;
};

struct Blueprint {
  std::string source;  // file (and template path) for messages
  std::vector<ObjectPlan> objects;
};

// Reads an array of objects. Layers are looked up in the project's table.
Blueprint parse_objects(const nlohmann::json& objects, const std::string& source);

class Templates {
 public:
  void clear();
  // Adds the templates and families of one template file.
  void add_file(const nlohmann::json& doc, const std::string& source);
  // Null when no template has the path. A template is checked on first
  // lookup; a fault in it throws DataError.
  TemplateRef find(std::string_view path);
  bool valid(TemplateRef t) const;
  // True once the template at the path has passed its check.
  bool checked(std::string_view path) const;
  const std::string& path(TemplateRef t) const;
  std::vector<std::string> paths() const;
  // The template's object as its file gives it (families filled in); null if none.
  const nlohmann::json* source(std::string_view path) const;
  // Builds the template's objects (no lifecycle yet); returns its root.
  ObjectRef build(World& w, TemplateRef t);

  // Field values bound during a template's check, by component; internal
  // to the loader.
  struct Recording;
  Recording* recording() const { return recording_; }
  // A checked template as plain data: its objects and the values its
  // components' fields took, references kept as places in the copy, so a
  // copy is made without reading JSON or looking names up.
  struct Prototype;

 private:
  struct Entry {
    std::string path;
    nlohmann::json object;
    std::string source;
    std::optional<Blueprint> blueprint;
    bool checking = false;
    std::shared_ptr<const Prototype> prototype;  // null: built from the blueprint
  };
  const Blueprint& blueprint(TemplateRef t);
  // Null when a reference of the checking build leads out of the copy.
  static std::shared_ptr<const Prototype> prepare(World& w, ObjectRef root, Recording& rec,
                                                  const std::string& source);
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::uint32_t> by_path_;
  Recording* recording_ = nullptr;
};

// Builds a blueprint into w and binds every field; returns the new roots in
// order. Template instances are built with their own scope. No lifecycle runs.
std::vector<ObjectRef> build(World& w, const Blueprint& b, Templates& templates);

// The same build one piece at a time, so a scene can be put together over
// several frames: first every object is made (one step each), then every
// object's fields are bound (one step each). The blueprint, the world and the
// templates must outlive the builder.
class Builder {
 public:
  Builder(World& w, const Blueprint& b, Templates& templates);
  ~Builder();
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  std::size_t steps() const;      // 2 per object of the blueprint
  std::size_t steps_done() const;
  bool done() const { return steps_done() == steps(); }
  void step();  // throws DataError naming the file and the object
  // The object made for each plan of the blueprint, so far.
  const std::vector<ObjectRef>& made() const;
  const std::vector<ObjectRef>& roots() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace tx::rt
