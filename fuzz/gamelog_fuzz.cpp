// Fuzz target for the game log reader, the feed of a recorded match and its
// truth: the input is a whole file (plain, or gzip when it starts so), read
// item by item; every message the feed writes must be one zero-terminated
// text within the coach's message size.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "feed.h"
#include "reader.h"
#include "truth.h"
#include "types.h"

namespace {

void check_message(void*, const char* text, size_t length) {
  if (std::strlen(text) != length || length >= static_cast<size_t>(2 * kMessageSize)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int fd = memfd_create("gamelog", 0);
  if (fd < 0) return 0;
  size_t written = 0;
  while (written < size) {
    const ssize_t n = write(fd, data + written, size - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  {
    gamelog::Game_Log_Reader reader;
    if (reader.open(path)) {
      gamelog::Coach_Feed feed(&check_message, nullptr, size % 2 == 0 ? 8 : 14);
      if (size % 3 == 0)
        feed.choose_side(1);
      else
        feed.choose_team("Home");
      gamelog::Log_Truth truth;
      bool told = true;
      for (gamelog::Item_Kind kind; (kind = reader.next()) != gamelog::item_end;) {
        if (told) told = feed.take(reader, kind);
        truth.take(reader, kind);
        if (kind == gamelog::item_message) {
          const gamelog::Token t = reader.message_text();
          if (t.length < 0 || t.text + t.length > reader.line() + reader.line_length()) std::abort();
        }
      }
      truth.finish(reader);
      if (reader.failed() && reader.error().empty()) std::abort();
    } else if (reader.error().empty()) {
      std::abort();
    }
  }
  close(fd);
  return 0;
}
