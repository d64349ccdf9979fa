// Plain and gzip game log files as one stream of text. gzip members are
// inflated with ISA-L's streaming inflate when the build found it, else with
// zlib; several members one after another are read as one text, as gzip
// itself does, and bytes after the last member that start no member are
// counted and passed over (gzip warns of them the same way).
#include "gamelog/source.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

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

// Pieces of the text between the reading (and inflating) thread and the
// reader: a ring of a few fixed buffers.
struct Log_Source::Pipeline {
  // Small enough to stay in the core's cache between the two threads.
  static const int kPieces = 6;
  static const size_t kPieceSize = 64 * 1024;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<char> pieces[kPieces];
  size_t sizes[kPieces] = {};
  int head = 0;  // the piece the reader takes from
  int count = 0;  // pieces ready
  size_t offset = 0;  // bytes of the head piece already taken
  bool done = false;  // the thread has stopped: the end, or an error
  bool failed = false;
  bool stop = false;  // the reader is gone
  std::thread thread;
};

Log_Source::Log_Source()
    : file_(nullptr),
      compressed_(false),
      opened_(false),
      done_(false),
      cut_short_(false),
      at_end_(false),
      file_bytes_(0),
      trailing_bytes_(0),
      inflater_(nullptr),
      pipeline_(nullptr),
      input_(nullptr),
      input_start_(0),
      input_end_(0),
      first_(),
      first_count_(0) {}

Log_Source::~Log_Source() {
  if (pipeline_ != nullptr) {
    {
      std::lock_guard<std::mutex> lock(pipeline_->mutex);
      pipeline_->stop = true;
    }
    pipeline_->changed.notify_all();
    if (pipeline_->thread.joinable()) pipeline_->thread.join();  // not when its start failed
    delete pipeline_;
  }
  if (file_ != nullptr) std::fclose(file_);
  delete inflater_;
  delete[] input_;
}

bool Log_Source::open(const char* path, bool ahead) {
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
  opened_ = true;
  if (!ahead) return true;
  pipeline_ = new Pipeline;
  for (std::vector<char>& piece : pipeline_->pieces) piece.resize(Pipeline::kPieceSize);
  pipeline_->thread = std::thread(&Log_Source::inflate_ahead, this);
  return true;
}

// The reading thread: fills free pieces until the end of the text, an
// error or the reader's stop. Only this thread touches the inflater, the
// input and the file until it is done.
void Log_Source::inflate_ahead() {
  Pipeline& p = *pipeline_;
  int tail = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(p.mutex);
      // Once all pieces are full, the reader empties half of them before
      // this thread is woken again.
      if (p.count == Pipeline::kPieces)
        p.changed.wait(lock, [&p] { return p.stop || p.count <= Pipeline::kPieces / 2; });
      if (p.stop) break;
    }
    char* const piece = p.pieces[tail].data();
    const long got = compressed_ ? read_compressed(piece, Pipeline::kPieceSize) : read_plain(piece, Pipeline::kPieceSize);
    {
      std::lock_guard<std::mutex> lock(p.mutex);
      if (got <= 0) {
        p.done = true;
        p.failed = got < 0;
      } else {
        p.sizes[tail] = static_cast<size_t>(got);
        ++p.count;
      }
    }
    p.changed.notify_all();
    if (got <= 0) break;
    tail = (tail + 1) % Pipeline::kPieces;
  }
}

long Log_Source::read(char* buffer, size_t size) {
  if (!opened_ || size == 0) return 0;
  if (pipeline_ == nullptr) {
    if (done_) return 0;
    const long got = compressed_ ? read_compressed(buffer, size) : read_plain(buffer, size);
    done_ = got <= 0;
    return got;
  }
  Pipeline& p = *pipeline_;
  std::unique_lock<std::mutex> lock(p.mutex);
  p.changed.wait(lock, [&p] { return p.count > 0 || p.done; });
  if (p.count == 0) return p.failed ? -1 : 0;
  const size_t left = p.sizes[p.head] - p.offset;
  const size_t n = left < size ? left : size;
  std::memcpy(buffer, p.pieces[p.head].data() + p.offset, n);
  p.offset += n;
  if (p.offset == p.sizes[p.head]) {
    p.offset = 0;
    p.head = (p.head + 1) % Pipeline::kPieces;
    const bool room = --p.count <= Pipeline::kPieces / 2;
    lock.unlock();
    if (room) p.changed.notify_all();
  }
  return static_cast<long>(n);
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

// Counts the bytes left after the last member, to the end of the file;
// false when the file cannot be read.
bool Log_Source::pass_over_trailing_bytes() {
  for (;;) {
    trailing_bytes_ += static_cast<long long>(input_end_ - input_start_);
    input_start_ = input_end_;
    if (at_end_) return true;
    fill_input();
    if (!error_.empty()) return false;
  }
}

long Log_Source::read_compressed(char* buffer, size_t size) {
  size_t produced = 0;
  while (produced == 0) {
    if (inflater_->member_done) {
      // Another member may follow; anything else after the end is counted
      // and passed over.
      if (input_end_ - input_start_ < 2 && !at_end_) fill_input();
      if (!error_.empty()) return -1;
      if (input_end_ - input_start_ < 2 || input_[input_start_] != kGzipMagic0 ||
          input_[input_start_ + 1] != kGzipMagic1)
        return pass_over_trailing_bytes() ? 0 : -1;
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
