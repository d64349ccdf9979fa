#include "stamina/say_codec.h"

namespace stamina {

namespace {

const char kAlphabet[] =
    "abcdefghijklmnopqrstuvwxyz"
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    " ().+-*/?<>_"
    "0123456789";
static_assert(sizeof(kAlphabet) - 1 == kSayAlphabetSize, "the alphabet has 74 characters");

struct Item_Kind {
  char header;
  int length;  // the header included
};

// Every item the sample players' library writes, with its whole length.
const Item_Kind kItems[] = {
    {'b', 6},   // ball position and velocity
    {'p', 10},  // pass: receiver and target, ball
    {'i', 3},   // interception
    {'g', 5},   // opponent goalie
    {'e', 8},   // goalie and a player
    {'o', 2},   // offside line
    {'d', 2},   // defense line
    {'w', 1},   // wait request
    {'F', 2},   // set play
    {'h', 4},   // pass request
    {'s', 2},   // stamina
    {'r', 2},   // recovery
    {'c', 2},   // stamina capacity
    {'D', 4},   // dribble
    {'G', 10},  // ball and goalie
    {'P', 4},   // one player
    {'Q', 7},   // two players
    {'R', 10},  // three players
    {'S', 5},   // the sender himself
    {'T', 5},   // a teammate
    {'O', 5},   // an opponent
    {'B', 10},  // ball and a player
};

struct Tables {
  signed char value[256];
  unsigned char length[256];
  Tables() {
    for (int i = 0; i < 256; ++i) {
      value[i] = -1;
      length[i] = 0;
    }
    for (int i = 0; i < kSayAlphabetSize; ++i) {
      value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    }
    for (const Item_Kind& kind : kItems) {
      length[static_cast<unsigned char>(kind.header)] = static_cast<unsigned char>(kind.length);
    }
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

}  // namespace

int say_char_value(char c) { return tables().value[static_cast<unsigned char>(c)]; }

char say_value_char(int value) {
  if (value < 0 || value >= kSayAlphabetSize) return '\0';
  return kAlphabet[value];
}

int say_item_length(char header) { return tables().length[static_cast<unsigned char>(header)]; }

Said_Condition decode_say(const char* text, std::size_t length) {
  Said_Condition said;
  if (text == nullptr) return said;
  std::size_t at = 0;
  while (at < length) {
    const int item = say_item_length(text[at]);
    if (item == 0 || length - at < static_cast<std::size_t>(item)) return said;
    if (item == 2) {
      const int v = say_char_value(text[at + 1]);
      switch (text[at]) {
        case 's': said.stamina = v; break;
        case 'r': said.recovery = v; break;
        case 'c': said.capacity = v; break;
        default: break;
      }
    }
    at += static_cast<std::size_t>(item);
  }
  said.whole = true;
  return said;
}

Said_Range said_range(int index, double low, double high) {
  const double step = (high - low) / kSayFractionSteps;
  Said_Range r;
  r.lower = low + (index - 0.5) * step;
  r.upper = low + (index + 0.5) * step;
  if (r.lower < low) r.lower = low;
  if (r.upper > high) r.upper = high;
  return r;
}

}  // namespace stamina
