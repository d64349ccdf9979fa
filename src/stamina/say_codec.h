// What the sample players tell in their say messages: a message is a row of
// items packed one after another, each a header letter and a fixed number of
// characters of a 74-character alphabet (a-z, A-Z, " ().+-*/?<>_", 0-9, in
// that order: the index of a character is its value). Among the items, a
// player's own stamina ('s'), recovery ('r') and stamina capacity ('c'), each
// one character giving a fraction of its range rounded to the nearest of 73
// steps.
#ifndef KOLVADO_STAMINA_SAY_CODEC_H
#define KOLVADO_STAMINA_SAY_CODEC_H

#include <cstddef>

namespace stamina {

// Characters of the alphabet; a fraction is carried in kSayFractionSteps
// steps (index 0 is 0, index 73 is 1).
const int kSayAlphabetSize = 74;
const int kSayFractionSteps = kSayAlphabetSize - 1;

// The value of a character (0..73), -1 for one outside the alphabet.
int say_char_value(char c);
// The character of a value 0..73, '\0' for any other value.
char say_value_char(int value);
// The whole length of an item (its header letter included) by its header,
// 0 for a header no item has.
int say_item_length(char header);

// The items of one message this coach reads. An index is -1 where the message
// holds no such item (or one whose character is not of the alphabet).
struct Said_Condition {
  int stamina = -1;   // stamina / stamina_max in steps
  int recovery = -1;  // (recovery - recover_min) / (recover_init - recover_min)
  int capacity = -1;  // capacity / stamina_capacity
  // Every item was known and whole (false: the reading stopped at the first
  // unknown header or a cut item; what came before it still counts).
  bool whole = false;
  bool any() const { return stamina >= 0 || recovery >= 0 || capacity >= 0; }
};

// Reads a message's text (without its quotes); any text is safe.
Said_Condition decode_say(const char* text, std::size_t length);

// The range of values a step index stands for, lower..upper, for a range of
// values from low to high (the rounding to the nearest step).
struct Said_Range {
  double lower = 0, upper = 0;
};
Said_Range said_range(int index, double low, double high);

}  // namespace stamina

#endif
