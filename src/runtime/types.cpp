#include "runtime/types.h"

#include <deque>
#include <stdexcept>

namespace tx::rt {

namespace {

// A deque keeps TypeInfo addresses stable as types are added.
std::deque<detail::TypeInfo>& registry() {
  static std::deque<detail::TypeInfo> types;
  return types;
}

}  // namespace

const detail::TypeInfo* find_type(std::string_view name) {
  for (const auto& t : registry())
    if (t.name == name) return &t;
  return nullptr;
}

const detail::TypeInfo* find_type(std::type_index type) {
  for (const auto& t : registry())
    if (t.type == type) return &t;
  return nullptr;
}

std::string type_name(const Component& c) {
  const detail::TypeInfo* t = find_type(std::type_index(typeid(c)));
  return t ? t->name : typeid(c).name();
}

}  // namespace tx::rt

namespace tx::detail {

TypeInfo& register_type(std::string_view name, std::type_index type,
                        std::function<std::unique_ptr<Component>()> make) {
  for (auto& t : rt::registry()) {
    if (t.type == type) {
      if (t.name != name) throw std::logic_error("component type registered under two names: " + t.name);
      // A second registration starts the operation lists afresh, so that
      // repeating a registration function does not double them.
      t.ops.clear();
      t.routines.clear();
      return t;
    }
    if (t.name == name) throw std::logic_error("two component types registered as " + std::string(name));
  }
  return rt::registry().emplace_back(TypeInfo{std::string(name), type, std::move(make), {}, {}});
}

}  // namespace tx::detail
