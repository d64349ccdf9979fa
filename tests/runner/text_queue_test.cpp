// The batch queue between two threads: every text arrives once, whole and
// in order, across many batches; a consumer's stop releases a producer that
// waits for room; an abandoned queue ends the consumer.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "runner/text_queue.h"

namespace {

using runner::Text_Queue;

std::string text_of(long long i) { return std::string(static_cast<size_t>(i % 300), static_cast<char>('a' + i % 26)); }

TEST(TextQueue, EveryTextArrivesOnceInOrderAcrossBatches) {
  Text_Queue queue;
  const long long count = 20000;  // far more than the slots hold at once
  std::thread producer([&] {
    for (long long i = 0; i < count; ++i) {
      const std::string text = text_of(i);
      queue.add(i % 2 != 0 ? Text_Queue::line : Text_Queue::message, text.data(), text.size(), i);
    }
    queue.close();
  });
  long long next = 0;
  bool in_order = true;
  std::string batch;
  while (queue.take(&batch)) {
    Text_Queue::each(&batch, [&](Text_Queue::Kind kind, char* text, uint32_t length, long long number) {
      const std::string expected = text_of(next);
      in_order = in_order && number == next && kind == (next % 2 != 0 ? Text_Queue::line : Text_Queue::message) &&
                 std::string(text, length) == expected && text[length] == '\0';
      ++next;
      return true;
    });
  }
  producer.join();
  EXPECT_TRUE(in_order);
  EXPECT_EQ(next, count);
}

TEST(TextQueue, StopReleasesAWaitingProducerAndAbandonEndsTheConsumer) {
  {
    Text_Queue queue;
    std::thread producer([&] {
      const std::string big(60000, 'x');
      while (!queue.stopped()) queue.add(Text_Queue::line, big.data(), big.size());
      queue.close();
    });
    std::string batch;
    ASSERT_TRUE(queue.take(&batch));
    queue.stop();
    while (queue.take(&batch)) {
    }
    producer.join();  // ends: the stop woke it
  }
  {
    Text_Queue queue;
    std::thread producer([&] {
      queue.add(Text_Queue::line, "lost", 4);
      queue.abandon();
    });
    std::string batch;
    int texts = 0;
    while (queue.take(&batch))
      Text_Queue::each(&batch, [&](Text_Queue::Kind, char*, uint32_t, long long) { return ++texts, true; });
    producer.join();
    EXPECT_EQ(texts, 0);
  }
}

}  // namespace
