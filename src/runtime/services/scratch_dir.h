#pragma once
// A fresh folder under the system's temporary directory, removed with everything in it when
// the object goes. Tests point the services at one so they never touch the user's files.

#include <filesystem>

namespace tx::services {

class ScratchDir {
 public:
  ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir();

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace tx::services
