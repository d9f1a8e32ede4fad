/*
 * Checks that ByteReader refuses to read, skip, take or seek beyond its buffer, and that it
 * measures a UTF-16 string only if its terminator is there.
 */
#include <gtest/gtest.h>

#include "lib/ByteReader.h"

using namespace vexo;

TEST(ByteReader, RefusesReadsPastTheEnd) {
  const UINT8 data[] = {1, 0, 2, 0, 0, 0, 9};
  ByteReader r(data, sizeof(data));
  UINT16 a;
  UINT32 b;
  UINT32 c;
  ASSERT_TRUE(r.Read(&a));
  ASSERT_TRUE(r.Read(&b));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2u);
  // Six of the seven bytes are consumed; the refused read leaves the last one unread.
  EXPECT_FALSE(r.Read(&c));
  EXPECT_EQ(r.Remaining(), 1u);
  EXPECT_FALSE(r.Skip(2));
  EXPECT_EQ(r.Take(2), nullptr);
  EXPECT_FALSE(r.Seek(8));
}

TEST(ByteReader, MeasuresOnlyTerminatedStrings) {
  const UINT8 ok[] = {'h', 0, 'i', 0, 0, 0, 7};
  const UINT8 open[] = {'h', 0, 'i', 0, 0};
  UINTN n = 99;
  EXPECT_TRUE(ByteReader(ok, sizeof(ok)).MeasureString16(&n));
  EXPECT_EQ(n, 2u);
  EXPECT_FALSE(ByteReader(open, sizeof(open)).MeasureString16(&n));
}
