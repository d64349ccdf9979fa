// The log facade: formats a text with its values and hands it to the sink,
// which writes it where the log settings say. Each text is one line.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config/config.h"

namespace {
const int kLogSize = 8192;    // rlog texts are cut to this
const int kErrorSize = 80;    // rerror texts are cut to this
}  // namespace

namespace {
// Writes text as one line: line ends inside it (a received CLang message may
// hold some) become blanks.
void put_line(const char* text, FILE* out) {
  for (const char* c = text; *c != '\0'; ++c) std::fputc(*c == '\n' || *c == '\r' ? ' ' : *c, out);
  std::fputc('\n', out);
}

// One line on standard error for a log file that cannot be opened or written.
void report_failure(const char* name, int error) {
  std::fprintf(stderr, "coach: cannot write the log file %s: %s; its texts are not saved\n", name,
               std::strerror(error));
}
}  // namespace

void TConfig::note_output_failure(const std::string& file, const std::string& reason) {
  output_failures_.push_back(file + ": " + reason);
}

void TConfig::write_line(FILE** file, const char* name, int* lines, bool* failed, const char* text,
                         bool to_stdout) {
  if (to_stdout) {
    put_line(text, stdout);
    std::fflush(stdout);
  }
  if (!save_log || *failed) return;
  if (*file == nullptr) {
    *file = std::fopen(name, "a");
    if (*file == nullptr) {
      *failed = true;
      const int error = errno;
      report_failure(name, error);
      note_output_failure(name, std::strerror(error));
      return;
    }
  }
  put_line(text, *file);
  ++*lines;
  if (flush_freq <= 1 || *lines % flush_freq == 0) std::fflush(*file);
  if (std::ferror(*file)) {
    const int error = errno;
    std::fclose(*file);
    *file = nullptr;
    *failed = true;
    report_failure(name, error);
    note_output_failure(name, std::strerror(error));
  }
}

void TConfig::close_log_files() {
  // What is still buffered may fail to go out too.
  if (rlog_stream_ != nullptr && std::fclose(rlog_stream_) != 0) {
    const int error = errno;
    rlog_failed_ = true;
    report_failure(rlog_file, error);
    note_output_failure(rlog_file, std::strerror(error));
  }
  if (rerr_stream_ != nullptr && std::fclose(rerr_stream_) != 0) {
    const int error = errno;
    rerr_failed_ = true;
    report_failure(rerr_file, error);
    note_output_failure(rerr_file, std::strerror(error));
  }
  rlog_stream_ = nullptr;
  rerr_stream_ = nullptr;
}

void TConfig::rlog(const char* text, bool flag) {
  if (!log_wanted(flag)) return;
  write_line(&rlog_stream_, rlog_file, &rlog_lines_, &rlog_failed_, text, flag || print_on_screen);
}

void TConfig::rerror(const char* text, bool flag) {
  if (!error_wanted(flag)) return;
  write_line(&rerr_stream_, rerr_file, &rerr_lines_, &rerr_failed_, text, flag || error_on_screen);
}

// Every overload below formats only when the text will be written, so that
// logging costs nothing with the default settings.
#define COACH_LOG(buffer_size, sink, wanted, ...)            \
  do {                                                        \
    if (!wanted) return;                                      \
    char buffer[buffer_size];                                 \
    std::snprintf(buffer, sizeof buffer, __VA_ARGS__);        \
    sink(buffer, flag);                                       \
  } while (0)

void TConfig::rlog(const char* text) { rlog(text, false); }
void TConfig::rlog(const char* text, int value) { rlog(text, value, false); }
void TConfig::rlog(const char* text, int value, bool flag) {
  COACH_LOG(kLogSize, rlog, log_wanted(flag), "%s %d", text, value);
}
void TConfig::rlog(const char* text, float value) { rlog(text, value, false); }
void TConfig::rlog(const char* text, float value, bool flag) {
  COACH_LOG(kLogSize, rlog, log_wanted(flag), "%s %2.2f", text, static_cast<double>(value));
}
void TConfig::rlog(const char* text, double value) {
  const bool flag = false;
  COACH_LOG(kLogSize, rlog, log_wanted(flag), "%s %2.2f", text, value);
}
void TConfig::rlog(const char* text, const char* text2) { rlog(text, text2, false); }
void TConfig::rlog(const char* text, const char* text2, bool flag) {
  COACH_LOG(kLogSize, rlog, log_wanted(flag), "%s %s", text, text2);
}
void TConfig::rlog(const char* text, TPoint point, bool flag) {
  COACH_LOG(kLogSize, rlog, log_wanted(flag), "%s Point(%.2f,%.2f)", text, static_cast<double>(point.x),
            static_cast<double>(point.y));
}
void TConfig::rlog(const char* text, int value, TPoint point, bool flag) {
  COACH_LOG(kLogSize, rlog, log_wanted(flag), "%s %d Point(%.2f,%.2f)", text, value,
            static_cast<double>(point.x), static_cast<double>(point.y));
}
void TConfig::rlog(const char* text, int value, float value2) {
  const bool flag = false;
  COACH_LOG(kLogSize, rlog, log_wanted(flag), "%s %d %.3f", text, value, static_cast<double>(value2));
}
void TConfig::rlog(const char* text, int value, int value2) {
  const bool flag = false;
  COACH_LOG(kLogSize, rlog, log_wanted(flag), "%s %d %d", text, value, value2);
}

void TConfig::rerror(const char* text) { rerror(text, false); }
void TConfig::rerror(const char* text, int value) { rerror(text, value, false); }
void TConfig::rerror(const char* text, int value, bool flag) {
  COACH_LOG(kErrorSize, rerror, error_wanted(flag), "%s %d", text, value);
}
void TConfig::rerror(const char* text, float value) { rerror(text, value, false); }
void TConfig::rerror(const char* text, float value, bool flag) {
  COACH_LOG(kErrorSize, rerror, error_wanted(flag), "%s %1.2f", text, static_cast<double>(value));
}
void TConfig::rerror(const char* text, const char* text2) { rerror(text, text2, false); }
void TConfig::rerror(const char* text, const char* text2, bool flag) {
  COACH_LOG(kErrorSize, rerror, error_wanted(flag), "%s %s", text, text2);
}
