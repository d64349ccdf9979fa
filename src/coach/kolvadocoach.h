// The coach's advice policy: one snapshot of the field during open play, and
// the score-driven batches of CLang advice sent while play is stopped.
#ifndef COACH_KOLVADOCOACH_H
#define COACH_KOLVADOCOACH_H

#include "config.h"
#include "types.h"

namespace Coach2002 {

// Sends one CLang text wrapped in a say command; returns 0 when sent.
typedef int (*Say_Function)(void* context, const char* text);

class TKolvado_Coach {
 public:
  TKolvado_Coach();
  // Binds the coach to the settings, the world state, the clock and the say
  // command it speaks through.
  void attach(TConfig* config, const TInfo* info, const int* cycle, Say_Function say, void* say_context);

  // Once per global view.
  void process();

 private:
  TConfig* config_ = nullptr;
  const TInfo* info_ = nullptr;
  const int* cycle_ = nullptr;
  Say_Function say_ = nullptr;
  void* say_context_ = nullptr;
};

}  // namespace Coach2002

#endif
