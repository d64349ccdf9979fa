// The message parser.
#include "parser.h"

TCoach_Parser::TCoach_Parser(TConfig* config, TInfo* info, int* cycle) : config_(config), info_(info), cycle_(cycle) {}

void TCoach_Parser::parse_message(const char* text) {
  config_->rlog(text);
  info_->message_kind = kMessageOther;
  (void)cycle_;
}
