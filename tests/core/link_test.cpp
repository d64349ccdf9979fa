// The coach binary end to end against the stand-in server.
#include <gtest/gtest.h>

#include "stand_in.h"

TEST(CoachBinary, SendsInitWithZeroByte) {
  StandInServer server;
  const std::string conf = conf_for(server.port());
  CoachProcess coach(conf.c_str());
  coach.start();
  Datagram init;
  ASSERT_TRUE(server.await_init(&init));
  EXPECT_EQ(std::string("(init Kolvado (version 8.05))", 30), init.bytes);
  Datagram eye;
  ASSERT_TRUE(server.receive_until("(eye", &eye, 5.0));
  EXPECT_EQ(std::string("(eye on)", 9), eye.bytes);
  EXPECT_EQ(server.reply_port(), eye.local_port);
  EXPECT_EQ(0, coach.wait(10.0));
}
