/*
 * Sends each warning to the installed sink, or to stderr while none is installed.
 */
#include "runtime/services/diagnostics.h"

#include <cstdio>
#include <string>
#include <utility>

namespace tx::services {
namespace {

// Built on first use, so warn() also works during static initialisation.
WarningSink& sink() {
  static WarningSink installed;
  return installed;
}

}  // namespace

void warn(std::string_view message) {
  if (sink()) {
    sink()(message);
    return;
  }
  const std::string line = "tumbrelix: " + std::string(message) + "\n";
  std::fputs(line.c_str(), stderr);
}

WarningSink set_warning_sink(WarningSink next) {
  return std::exchange(sink(), std::move(next));
}

}  // namespace tx::services
