// libFuzzer target of the whole per-cycle chain: the input is a sequence of
// datagrams, separated by zero bytes, each cut at 8192 bytes as the receive
// loop cuts it. Every datagram goes through the coach's own chain (parse,
// statistics, decision hook, advice) on a fresh coach per input, then the
// end-of-run report, the world summary and the export texts are made. The
// advice's says are captured instead of sent; each must be one whole CLang
// text. The input's length picks how the coach chooses its players' types
// (off, model, naive, random; substitutions on for every other length); the
// changes are captured too, and each must name a player and a type. An
// input whose first datagram is "(mode exact)" runs the exact statistics
// mode (the views of client version 14 with their flags, the server's
// parameters, player types and type changes); any other input the classic
// one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "end_of_run.h"
#include "parser/parser.h"
#include "sbe/sbe.h"
#include "core/transfer.h"
#include "parser/types.h"

namespace {

// Every say is a text with balanced parentheses that fits the say command.
int capture_say(void* context, const char* text) {
  int* says = static_cast<int*>(context);
  const size_t length = std::strlen(text);
  if (length + 7 > static_cast<size_t>(kCommandSize)) std::abort();
  int depth = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '(') ++depth;
    if (*c == ')' && --depth < 0) std::abort();
  }
  if (depth != 0) std::abort();
  ++*says;
  return 0;
}

struct Changes {
  const TInfo* info;
  int count;
};

int capture_change(void* context, int unum, int type) {
  Changes* changes = static_cast<Changes*>(context);
  if (unum < 1 || unum > 11 || type < 0 || type >= kMaxPlayerTypes || !changes->info->teammates[unum].seen)
    std::abort();
  ++changes->count;
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quiet;

  static const char kExact[] = "(mode exact)";
  const bool exact = size > sizeof kExact - 1 && std::memcmp(data, kExact, sizeof kExact - 1) == 0 &&
                     data[sizeof kExact - 1] == '\0';

  // The link is never set up: "(done)" and the like go nowhere.
  TTransfer link;
  TCore core(&link);
  core.statistics_mode = exact ? statistics_exact : statistics_classic;
  TCoach_Parser parser(&core, core.info, &core.cycle);
  parser.set_type_reports(false);
  core.parser = &parser;
  core.sbe = new TSBE(&core, core.info, &core.cycle, "/dev/null");
  core.make_statistics("/dev/null");
  if (exact != (core.exact_sbe != nullptr)) std::abort();
  int says = 0;
  core.coach.attach(&core, core.info, &core.cycle, &capture_say, &says);
  core.assign_types = static_cast<int>(size % 4);
  core.substitutions = size % 8 >= 4;
  core.type_seed = 1;
  Changes changes{core.info, 0};
  core.types.attach(&core, core.info, &core.cycle, &capture_change, &changes);

  static char buffer[kMessageSize + 1];
  std::size_t at = exact ? sizeof kExact : 0;
  while (at < size) {
    const void* zero = std::memchr(data + at, '\0', size - at);
    const std::size_t end = zero != nullptr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - data)
                                            : size;
    std::size_t length = end - at;
    if (length > static_cast<std::size_t>(kMessageSize)) length = kMessageSize;
    std::memcpy(buffer, data + at, length);
    buffer[length] = '\0';
    if (length > 0) core.process_datagram(buffer);
    at = end + 1;
  }

  end_of_run(core);
  return 0;
}
