// Behaviour statistics.
#include "sbe.h"

TSBE::TSBE(TConfig* config, const TInfo* info, const int* cycle, const char*)
    : config_(config), info_(info), cycle_(cycle) {}

void TSBE::update_behavior_model() {}

void TSBE::log_report(bool) {}
