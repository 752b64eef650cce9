/*
 * Creates a uniquely named folder in the constructor, which throws if that fails, and deletes the
 * whole tree in the destructor, where errors are dropped.
 */
#include "runtime/services/scratch_dir.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tx::services {

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tumbrelix-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable, terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) throw std::runtime_error("cannot create a scratch folder from " + pattern);
  path_ = buffer.data();
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace tx::services
