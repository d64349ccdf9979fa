// libFuzzer target of the message parser: any bytes, cut at 8192 and
// zero-terminated as the receive loop hands them over, go to parse_message,
// in the classic and in the exact statistics mode.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "config/config.h"
#include "parser/parser.h"
#include "parser/types.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TConfig config;
  static TInfo info;
  static int cycle = 0;
  static TCoach_Parser parser(&config, &info, &cycle);
  static char buffer[kMessageSize + 1];
  const std::size_t length = size < static_cast<std::size_t>(kMessageSize) ? size : kMessageSize;
  std::memcpy(buffer, data, length);
  buffer[length] = '\0';
  parser.parse_message(buffer);
  // The positional readers take the same texts, though nothing routes them.
  parser.player_type_fill(buffer);
  parser.player_param_fill(buffer);
  // The exact statistics mode reads more of the same texts.
  static TConfig exact_config;
  static TInfo exact_info;
  static TCoach_Parser exact_parser(&exact_config, &exact_info, &cycle);
  exact_config.statistics_mode = statistics_exact;
  exact_parser.parse_message(buffer);
  return 0;
}
