// Each exception carries its own name, and raise() throws a copy.
#include "morvane/lib/run_exceptions.h"

#include <gtest/gtest.h>

namespace {

template <class E>
void ExpectNamed(const char* name) {
  SCOPED_TRACE(name);
  const E original;
  EXPECT_STREQ(original.what(), name);
  EXPECT_EQ(original.why(), name);
  try {
    original.raise();
  } catch (const E& copy) {
    EXPECT_NE(&copy, &original);
    EXPECT_STREQ(copy.what(), name);
  }
  // Every one is an xmsg (and a std::exception) for a handler that takes any.
  try {
    original.raise();
  } catch (const xmsg& any) {
    EXPECT_EQ(any.why(), name);
  }
}

TEST(RunExceptions, EachCarriesItsName) {
  ExpectNamed<xCOMM>("xCOMM");
  ExpectNamed<xRETRY>("xRETRY");
  ExpectNamed<xSKIP>("xSKIP");
  ExpectNamed<xABORT>("xABORT");
  ExpectNamed<xEND>("xEND");
}

}  // namespace
