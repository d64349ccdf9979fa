// The coach's advice policy.
#include "kolvadocoach.h"

namespace Coach2002 {

TKolvado_Coach::TKolvado_Coach() {}

void TKolvado_Coach::attach(TConfig* config, const TInfo* info, const int* cycle, Say_Function say,
                            void* say_context) {
  config_ = config;
  info_ = info;
  cycle_ = cycle;
  say_ = say;
  say_context_ = say_context;
}

void TKolvado_Coach::process() {}

}  // namespace Coach2002
