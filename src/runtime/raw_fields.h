// The loader's side door for the runtime's own components whose data is
// nested (animator states): the raw JSON of a field.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/scene.h"

namespace tx::rt {

class RawFields {
 public:
  virtual ~RawFields() = default;
  // The field's JSON, marked as used; null when the data has no such field.
  virtual const nlohmann::json* raw(std::string_view name) = 0;
  // Stops the load with a message naming the field.
  [[noreturn]] virtual void reject(std::string_view name, const std::string& what) const = 0;
};

}  // namespace tx::rt
