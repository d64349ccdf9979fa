// The bytes of a game log file, plain or gzip-compressed (told apart by the
// file's first two bytes, not by its name), read in pieces into the
// caller's buffer so that no file is ever held whole in memory. A thread of
// its own may read (and inflate) the file a few pieces ahead of the reader.
#ifndef KOLVADO_GAMELOG_SOURCE_H
#define KOLVADO_GAMELOG_SOURCE_H

#include <cstddef>
#include <cstdio>
#include <string>

namespace gamelog {

class Log_Source {
 public:
  Log_Source();
  ~Log_Source();
  Log_Source(const Log_Source&) = delete;
  Log_Source& operator=(const Log_Source&) = delete;

  // Opens path; false with the reason in error(). With ahead, a thread of
  // the source's own reads (and inflates) a few pieces ahead of read();
  // without, read() does it, for a caller that is a reading thread itself.
  bool open(const char* path, bool ahead = true);
  // Up to size bytes of the file's (inflated) text into buffer. Returns the
  // count, 0 at the end of the text, -1 when the file cannot be read or its
  // compressed data are damaged (error() says which).
  long read(char* buffer, size_t size);
  // The compressed stream ended before its end mark: the file was cut short.
  bool cut_short() const { return cut_short_; }
  // Bytes after the last gzip member that start no further member: passed
  // over, as gzip passes over them (it reads every member that follows,
  // and so does this source). Known once read() has returned 0.
  long long trailing_bytes() const { return trailing_bytes_; }
  bool compressed() const { return compressed_; }
  const std::string& error() const { return error_; }
  // Bytes read from the file so far (compressed bytes for a gzip file).
  long long file_bytes() const { return file_bytes_; }

 private:
  struct Inflater;
  struct Pipeline;
  void inflate_ahead();
  long read_plain(char* buffer, size_t size);
  long read_compressed(char* buffer, size_t size);
  bool fill_input();
  bool pass_over_trailing_bytes();

  std::FILE* file_;
  bool compressed_;
  bool opened_;
  bool done_;  // read() without the thread has met the end or an error
  bool cut_short_;
  bool at_end_;
  long long file_bytes_;
  long long trailing_bytes_;
  std::string error_;
  Inflater* inflater_;
  Pipeline* pipeline_;
  unsigned char* input_;  // compressed bytes waiting to be inflated
  size_t input_start_;
  size_t input_end_;
  char first_[2];  // the bytes read to tell the format, handed out first
  size_t first_count_;
};

// Whether this build inflates with ISA-L ("isa-l") or zlib ("zlib").
const char* inflate_library();

}  // namespace gamelog

#endif
