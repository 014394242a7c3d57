/*
 * Checks that opening something that is not a node yields no object and an error naming the
 * reason.
 */
#include "platform/lvhost/node_library.h"

#include <gtest/gtest.h>

namespace {

TEST(NodeLibrary, RefusesLibrariesThatAreNoNodes) {
  const struct {
    const char* name;
    const char* error;
  } kCases[] = {
      {"nosuchnode.dll", "cannot load node library 'nosuchnode.dll' (error 126)"},
      {LVHOST_LVRT_LIBRARY, "exports no GetLVSBHeader"},  // a real library, but not a node
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    lvhost::NodeOpenResult opened = lvhost::NodeLibrary::Open(c.name);
    EXPECT_EQ(opened.node, nullptr);
    // Looks for the text anywhere in the error, so a case may give just the telling part.
    EXPECT_NE(opened.error.find(c.error), std::string::npos) << opened.error;
  }
}

}  // namespace
