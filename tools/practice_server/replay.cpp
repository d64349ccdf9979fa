// Reading replay files into steps, and recording datagrams.
#include "practice_server/replay.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace practice {

namespace {
// Turns a recording into replay steps, and writes recordings. Replay_File::load parses and checks
// every line before build groups them, so a bad line leaves the earlier steps untouched. Recorder
// owns its file and does nothing on write or flush while none is open.
bool starts_with(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool is_reply(const std::string& m) {
  return starts_with(m, "(init ") || starts_with(m, "(ok ") || starts_with(m, "(error ") ||
         starts_with(m, "(warning ");
}
}  // namespace

bool Replay_File::load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  std::vector<Replay_Line> lines;
  std::string text;
  size_t number = 0;
  while (std::getline(in, text)) {
    ++number;
    // Blank lines are skipped but still counted, so errors name the true line.
    if (text.empty() || (text.size() == 1 && text[0] == '\r')) continue;
    Replay_Line line;
    std::string why;
    if (!parse_replay_line(text, &line, &why)) {
      *error = path + ":" + std::to_string(number) + ": " + why;
      return false;
    }
    // The extra 1 is the zero byte sent after the text.
    if (line.message.size() + 1 > kDatagramSize) {
      *error = path + ":" + std::to_string(number) + ": message longer than one datagram";
      return false;
    }
    lines.push_back(std::move(line));
  }
  build(lines);
  return true;
}

void Replay_File::build(const std::vector<Replay_Line>& lines) {
  preamble_.clear();
  steps_.clear();
  bool any_think = false;
  // Looked up beforehand, because one think line anywhere changes how all steps are closed.
  for (const Replay_Line& l : lines) {
    if (l.message == "(think)") any_think = true;
  }
  bool seen_view = false;
  Replay_Step step;
  for (const Replay_Line& l : lines) {
    const std::string& m = l.message;
    if (is_reply(m)) continue;
    const bool view = starts_with(m, "(see_global ");
    // Whatever comes before the first view, even a "(think)", belongs to the preamble.
    if (!seen_view && !view) {
      preamble_.push_back(m);
      continue;
    }
    seen_view = true;
    // A step takes the time of its first line.
    if (step.messages.empty() && !step.think) {
      step.has_time = l.has_time;
      step.time_us = l.time_us;
    }
    if (m == "(think)") {
      step.think = true;
      steps_.push_back(step);
      step = Replay_Step();
      continue;
    }
    // Without think lines a view closes its step, with the messages before it.
    step.messages.push_back(m);
    // So view 1, a hear, view 2 gives two steps: view 1 alone, then the hear with view 2.
    if (!any_think && view) {
      steps_.push_back(step);
      step = Replay_Step();
    }
  }
  // Messages after the last closing line still make a step, with think left false.
  if (!step.messages.empty()) steps_.push_back(step);
}

Recorder::~Recorder() {
  if (file_ != nullptr) std::fclose(file_);
}

bool Recorder::open(const std::string& path, std::string* error) {
  // Mode "w" empties a file that already exists.
  file_ = std::fopen(path.c_str(), "w");
  if (file_ == nullptr) {
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void Recorder::write(int64_t time_us, const char* data, size_t size) {
  if (file_ == nullptr) return;
  const std::string line = format_replay_line(time_us, data, size);
  std::fwrite(line.data(), 1, line.size(), file_);
}

void Recorder::flush() {
  if (file_ != nullptr) std::fflush(file_);
}

}  // namespace practice
