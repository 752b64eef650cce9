// The component-type registry, as the loader and button wiring read it.
#pragma once

#include <string_view>
#include <typeindex>

#include "platform/scene.h"

namespace tx::rt {

const detail::TypeInfo* find_type(std::string_view name);
const detail::TypeInfo* find_type(std::type_index type);
// The registered name of a component's type, or its C++ name if unregistered.
std::string type_name(const Component& c);
// The runtime's own component types (UI, render, audio, camera); idempotent.
void register_builtin_types();

}  // namespace tx::rt
