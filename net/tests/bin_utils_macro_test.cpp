// The C library may define ntohs, htons, ntohl and htonl as function-like
// macros; the header must still compile and the functions stay callable.
#include <arpa/inet.h>
// Unoptimised builds get the functions; define the macros as optimised builds do.
#ifndef ntohs
#define ntohs(x) __bswap_16(x)
#define htons(x) __bswap_16(x)
#define ntohl(x) __bswap_32(x)
#define htonl(x) __bswap_32(x)
#endif

#include <gtest/gtest.h>

#include "net/protocol/bin_utils.h"

TEST(BinUtils, ByteOrderNamesSurviveTheSocketMacros) {
  EXPECT_EQ((NetEngine::BinUtils::ntohs)((NetEngine::BinUtils::htons)(0x1234)), 0x1234);
  EXPECT_EQ((NetEngine::BinUtils::ntohl)((NetEngine::BinUtils::htonl)(-7)), -7);
}
