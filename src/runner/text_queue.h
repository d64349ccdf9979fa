// The bounded batch queue between the threads of a match: texts in
// batches, a few batches at most, between one producer and one consumer.
#ifndef KOLVADO_RUNNER_TEXT_QUEUE_H
#define KOLVADO_RUNNER_TEXT_QUEUE_H

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

namespace runner {

// Texts between the threads of a match: the lines of the log from the
// thread that reads them to the one that parses them and builds the
// coach's messages, and those messages to the main thread, which alone
// runs the coach's chain. They go in batches of about 64 KiB, a few batches
// at most, so that the threads meet seldom: the consumer, when it is the
// faster, waits until half the slots are full (or the producer is done), and
// the producer, when it is, until half are free, so that either is woken
// once every few batches. In a batch each text is its kind byte, its number
// (8 bytes: a line's number), its length (4 bytes), the text and a zero
// byte, one after another; 16 zero bytes close the batch, so that a scan
// may look a little past a text's end.
class Text_Queue {
 public:
  // A message for the coach, a global view as its values, our team's name
  // (known with the init reply), a line of the log, or a show parsed.
  enum Kind : char { message = 'm', view_values = 'v', team_name = 't', line = 'l', parsed_show = 's' };
  static const size_t kSlack = 16;

  // Producer side.
  void add(Kind kind, const char* text, size_t length, long long number = 0) {
    std::memcpy(room(kind, length, number), text, length);
    if (filling_.size() >= kBatchSize) hand_over();
  }
  // The same, the text written by write(place) into its length of room.
  template <typename Write>
  void add_written(Kind kind, size_t length, long long number, Write write) {
    write(room(kind, length, number));
    if (filling_.size() >= kBatchSize) hand_over();
  }
  void close() {
    hand_over();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
    }
    ready_.notify_one();
  }
  // Producer side, when it fails (out of memory, say): what it was filling
  // is thrown away, and the queue closed without a byte more allocated.
  void abandon() {
    filling_.clear();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      closed_ = true;
    }
    ready_.notify_one();
  }
  // Consumer side, when it stops early: the producer's further batches are
  // thrown away, and it is told so by stopped().
  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
      count_ = 0;
    }
    room_.notify_one();
  }
  bool stopped() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopped_;
  }
  // The consumer has half the slots or more waiting for it.
  bool behind() {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_ >= kWakeCount;
  }

  // Consumer side: the next batch swapped into *batch; false once closed
  // and empty.
  bool take(std::string* batch) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (count_ == 0) ready_.wait(lock, [this] { return count_ >= kWakeCount || closed_; });
    if (count_ == 0) return false;
    batch->swap(slots_[head_]);
    slots_[head_].clear();
    head_ = (head_ + 1) % kSlots;
    // A producer that found the slots full waits until half are free.
    const bool room = --count_ == kSlots - kWakeCount;
    lock.unlock();
    if (room) room_.notify_one();
    return true;
  }

  // Calls each(kind, text, length, number) for the texts of a batch, the
  // text writable and followed by its zero byte and kSlack readable bytes.
  template <typename Each>
  static void each(std::string* batch, Each each) {
    char* const data = &(*batch)[0];
    const size_t size = batch->size() - kSlack;
    for (size_t at = 0; at < size;) {
      long long number = 0;
      uint32_t length = 0;
      std::memcpy(&number, data + at + 1, sizeof number);
      std::memcpy(&length, data + at + 1 + sizeof number, sizeof length);
      char* const text = data + at + 1 + sizeof number + sizeof length;
      if (!each(static_cast<Kind>(data[at]), text, length, number)) return;
      at += 1 + sizeof number + sizeof length + length + 1;
    }
  }

 private:
  static const int kSlots = 8;
  static const int kWakeCount = kSlots / 2;
  static const size_t kBatchSize = 64 * 1024;

  // The head of a text of length bytes, and room for the text and its
  // zero byte after it; returns where the text goes.
  char* room(Kind kind, size_t length, long long number) {
    const uint32_t n = static_cast<uint32_t>(length);
    char head[1 + sizeof number + sizeof n];
    head[0] = static_cast<char>(kind);
    std::memcpy(head + 1, &number, sizeof number);
    std::memcpy(head + 1 + sizeof number, &n, sizeof n);
    filling_.append(head, sizeof head);
    const size_t at = filling_.size();
    filling_.resize(at + n + 1);
    return &filling_[at];
  }

  void hand_over() {
    if (filling_.empty()) return;
    filling_.append(kSlack, '\0');
    std::unique_lock<std::mutex> lock(mutex_);
    if (count_ == kSlots) room_.wait(lock, [this] { return count_ <= kSlots - kWakeCount || stopped_; });
    if (!stopped_) {
      slots_[(head_ + count_) % kSlots].swap(filling_);
      ++count_;
    }
    const bool enough = count_ >= kWakeCount;
    lock.unlock();
    if (enough) ready_.notify_one();
    filling_.clear();
  }

  std::string filling_;  // the producer's own
  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable room_;
  std::string slots_[kSlots];
  int head_ = 0;
  int count_ = 0;
  bool closed_ = false;
  bool stopped_ = false;
};

}  // namespace runner

#endif
