/*
 * Wraps the POSIX file calls so that each failure comes back as a message holding the path and the
 * errno text. An atomic write goes to a temporary file, is flushed and closed, and then takes the
 * target's name, so a reader finds either the old content or the new.
 */
#include "runtime/services/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tx::services {
namespace {

std::string describe(const std::string& what, const std::filesystem::path& path, int err) {
  return what + " " + path.string() + ": " + std::strerror(err);
}

// Closes on every path out, so no early return leaks the descriptor.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports the result: a failed close can mean the data never reached disk.
  int close() {
    // Forgetting the number even after a failed close keeps the destructor from closing it again,
    // when it might already belong to another file.
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  // write() may take fewer bytes than offered, so the span shrinks by what was written: 10000
  // bytes with 4096 taken leaves 5904 for the next round.
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// Makes the rename itself durable. A folder that cannot be synced is no reason to fail.
void sync_folder(const std::filesystem::path& file) {
  std::filesystem::path folder = file.parent_path();
  // A bare file name such as "save.json" has no parent path; its folder is the current one.
  if (folder.empty()) folder = ".";
  const Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

}  // namespace

std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path, std::string& error) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    error = describe("cannot open", path, errno);
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[16384];
  for (;;) {
    const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
    if (got < 0) {
      // A signal arrived before any data was read; nothing is lost by asking again.
      if (errno == EINTR) continue;
      error = describe("cannot read", path, errno);
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return bytes;
}

bool write_file_atomic(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::string& error) {
  std::filesystem::path temp = path;
  temp += ".tmp";
  // O_NOFOLLOW: a planted link must not redirect the write elsewhere.
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (fd.get() < 0) {
    error = describe("cannot create", temp, errno);
    return false;
  }
  const auto fail = [&](const char* what) {
    // The message is built first because close and unlink may overwrite errno.
    error = describe(what, temp, errno);
    fd.close();
    ::unlink(temp.c_str());
    return false;
  };
  if (!write_all(fd.get(), bytes)) return fail("cannot write");
  // The data must be on disk before the rename, or a crash could leave the new name on an empty or
  // partial file.
  if (::fsync(fd.get()) != 0) return fail("cannot flush");
  if (fd.close() != 0) {
    error = describe("cannot close", temp, errno);
    ::unlink(temp.c_str());
    return false;
  }
  // Within one folder, rename() replaces the target in a single step, which is why the temporary
  // file sits beside it.
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    error = describe("cannot replace", path, errno);
    ::unlink(temp.c_str());
    return false;
  }
  sync_folder(path);
  return true;
}

bool move_aside(const std::filesystem::path& path, std::filesystem::path& aside, std::string& error) {
  aside = path;
  aside += ".damaged";
  if (std::rename(path.c_str(), aside.c_str()) != 0) {
    error = describe("cannot move aside", path, errno);
    return false;
  }
  sync_folder(path);
  return true;
}

std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace tx::services
