// Plain and gzip game log files as one stream of text. gzip members are
// inflated with ISA-L's streaming inflate when the build found it, else with
// zlib; several members one after another are read as one text, as gzip
// itself does.
#include "source.h"

#include <cerrno>
#include <cstring>

#ifdef GAMELOG_WITH_ISAL
#include <isa-l/igzip_lib.h>
#else
#include <zlib.h>
#endif

namespace gamelog {

namespace {
const size_t kInputSize = 128 * 1024;
const unsigned char kGzipMagic0 = 0x1f;
const unsigned char kGzipMagic1 = 0x8b;
}  // namespace

#ifdef GAMELOG_WITH_ISAL
const char* inflate_library() { return "isa-l"; }

struct Log_Source::Inflater {
  inflate_state state;
  bool member_done = false;
  void start() {
    isal_inflate_init(&state);
    state.crc_flag = ISAL_GZIP;
    member_done = false;
  }
};
#else
const char* inflate_library() { return "zlib"; }

struct Log_Source::Inflater {
  z_stream stream;
  bool ready = false;
  bool member_done = false;
  void start() {
    if (!ready) {
      std::memset(&stream, 0, sizeof stream);
      inflateInit2(&stream, 16 + MAX_WBITS);
      ready = true;
    } else {
      inflateReset(&stream);
    }
    member_done = false;
  }
  ~Inflater() {
    if (ready) inflateEnd(&stream);
  }
};
#endif

Log_Source::Log_Source()
    : file_(nullptr),
      compressed_(false),
      cut_short_(false),
      at_end_(false),
      file_bytes_(0),
      inflater_(nullptr),
      input_(nullptr),
      input_start_(0),
      input_end_(0),
      first_(),
      first_count_(0) {}

Log_Source::~Log_Source() {
  if (file_ != nullptr) std::fclose(file_);
  delete inflater_;
  delete[] input_;
}

bool Log_Source::open(const char* path) {
  file_ = std::fopen(path, "rb");
  if (file_ == nullptr) {
    error_ = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  unsigned char magic[2];
  const size_t got = std::fread(magic, 1, 2, file_);
  file_bytes_ = static_cast<long long>(got);
  if (std::ferror(file_)) {
    error_ = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  compressed_ = got == 2 && magic[0] == kGzipMagic0 && magic[1] == kGzipMagic1;
  if (compressed_) {
    input_ = new unsigned char[kInputSize];
    input_[0] = magic[0];
    input_[1] = magic[1];
    input_end_ = 2;
    inflater_ = new Inflater;
    inflater_->start();
  } else {
    std::memcpy(first_, magic, got);
    first_count_ = got;
  }
  return true;
}

long Log_Source::read(char* buffer, size_t size) {
  if (file_ == nullptr || size == 0) return 0;
  return compressed_ ? read_compressed(buffer, size) : read_plain(buffer, size);
}

long Log_Source::read_plain(char* buffer, size_t size) {
  size_t count = 0;
  while (first_count_ > 0 && count < size) {
    buffer[count++] = first_[0];
    first_[0] = first_[1];
    --first_count_;
  }
  if (count == size) return static_cast<long>(count);
  const size_t got = std::fread(buffer + count, 1, size - count, file_);
  file_bytes_ += static_cast<long long>(got);
  if (got == 0 && std::ferror(file_)) {
    error_ = std::string("cannot read: ") + std::strerror(errno);
    return -1;
  }
  return static_cast<long>(count + got);
}

// Moves what is left of the input to the front and reads more after it;
// false at the end of the file.
bool Log_Source::fill_input() {
  if (input_start_ > 0) {
    std::memmove(input_, input_ + input_start_, input_end_ - input_start_);
    input_end_ -= input_start_;
    input_start_ = 0;
  }
  if (at_end_ || input_end_ == kInputSize) return input_end_ > 0;
  const size_t got = std::fread(input_ + input_end_, 1, kInputSize - input_end_, file_);
  file_bytes_ += static_cast<long long>(got);
  if (got == 0) {
    if (std::ferror(file_)) {
      error_ = std::string("cannot read: ") + std::strerror(errno);
      return false;
    }
    at_end_ = true;
  }
  input_end_ += got;
  return got > 0;
}

long Log_Source::read_compressed(char* buffer, size_t size) {
  size_t produced = 0;
  while (produced == 0) {
    if (inflater_->member_done) {
      // Another member may follow; anything else after the end is ignored,
      // as gzip ignores trailing zeros.
      if (input_end_ - input_start_ < 2 && !at_end_) fill_input();
      if (!error_.empty()) return -1;
      if (input_end_ - input_start_ < 2 || input_[input_start_] != kGzipMagic0 ||
          input_[input_start_ + 1] != kGzipMagic1)
        return 0;
      inflater_->start();
    }
    if (input_start_ == input_end_) {
      if (!fill_input()) {
        if (!error_.empty()) return -1;
        cut_short_ = true;  // the file ended inside a member
        return 0;
      }
    }
#ifdef GAMELOG_WITH_ISAL
    inflate_state& s = inflater_->state;
    s.next_in = input_ + input_start_;
    s.avail_in = static_cast<uint32_t>(input_end_ - input_start_);
    s.next_out = reinterpret_cast<uint8_t*>(buffer);
    s.avail_out = static_cast<uint32_t>(size);
    const int status = isal_inflate(&s);
    input_start_ = input_end_ - s.avail_in;
    produced = size - s.avail_out;
    if (status != ISAL_DECOMP_OK) {
      error_ = "damaged compressed data (inflate error " + std::to_string(status) + ")";
      return -1;
    }
    if (s.block_state == ISAL_BLOCK_FINISH) inflater_->member_done = true;
#else
    z_stream& z = inflater_->stream;
    z.next_in = input_ + input_start_;
    z.avail_in = static_cast<uInt>(input_end_ - input_start_);
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = static_cast<uInt>(size);
    const int status = inflate(&z, Z_NO_FLUSH);
    input_start_ = input_end_ - z.avail_in;
    produced = size - z.avail_out;
    if (status == Z_STREAM_END) {
      inflater_->member_done = true;
    } else if (status != Z_OK && status != Z_BUF_ERROR) {
      error_ = std::string("damaged compressed data (") + (z.msg != nullptr ? z.msg : "inflate error") + ")";
      return -1;
    }
#endif
  }
  return static_cast<long>(produced);
}

}  // namespace gamelog
