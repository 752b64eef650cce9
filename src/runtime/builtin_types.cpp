#include "runtime/types.h"

namespace tx::rt {

void register_builtin_types() {}

}  // namespace tx::rt
