// A file written beside its place and renamed over it.
#include "text/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace text {

// Writes the text to a side file, flushes and closes it, and renames it over path only when each
// of those steps succeeded.
bool write_whole_file(const std::string& path, const std::string& text, std::string* error) {
  const std::string partial = path + ".partial";
  std::FILE* file = std::fopen(partial.c_str(), "w");
  if (file == nullptr) {
    *error = std::strerror(errno != 0 ? errno : EIO);
    return false;
  }
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && std::fflush(file) == 0;
  // Kept now because fclose below runs even after a failed write and may change errno; a code
  // still 0 after a failure is reported as EIO.
  const int write_errno = errno;
  errno = 0;
  const bool closed = std::fclose(file) == 0;
  const int close_errno = errno;
  if (!written || !closed) {
    const int code = !written ? write_errno : close_errno;
    *error = std::strerror(code != 0 ? code : EIO);
    std::remove(partial.c_str());
    return false;
  }
  if (std::rename(partial.c_str(), path.c_str()) != 0) {
    *error = std::strerror(errno != 0 ? errno : EIO);
    std::remove(partial.c_str());
    return false;
  }
  return true;
}

}  // namespace text
