/*
 * Checks the life of a handle: inserting an object yields a value, lookup finds the object, and
 * CloseHandle removes the entry and its reference. Probe makes the object's end visible to the
 * tests.
 */
#include "platform/win/kernel/handle_table.h"

#include <gtest/gtest.h>

#include "platform/win/kernel/last_error.h"

namespace {

// The flag belongs to the test and must outlive the object, whose destructor writes through the
// pointer.
struct Probe : winlayer::KernelObject {
  explicit Probe(bool* destroyed) : destroyed_(destroyed) {}
  ~Probe() override { *destroyed_ = true; }
  bool* destroyed_;
};

TEST(HandleTable, CloseDropsTheReferenceAndRefusesASecondClose) {
  bool destroyed = false;
  HANDLE handle = winlayer::InsertHandle(std::make_shared<Probe>(&destroyed));
  ASSERT_NE(handle, nullptr);
  // The looked-up reference is a temporary gone by the next statement; kept longer, it would delay
  // the destruction checked below.
  EXPECT_NE(winlayer::LookupHandleAs<Probe>(handle), nullptr);
  EXPECT_TRUE(CloseHandle(handle));
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(winlayer::LookupHandle(handle), nullptr);
  EXPECT_FALSE(CloseHandle(handle));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(HandleTable, AnObjectOutlivesItsHandleWhileStillHeld) {
  bool destroyed = false;
  HANDLE handle = winlayer::InsertHandle(std::make_shared<Probe>(&destroyed));
  std::shared_ptr<Probe> held = winlayer::LookupHandleAs<Probe>(handle);
  EXPECT_TRUE(CloseHandle(handle));
  EXPECT_FALSE(destroyed);
  held.reset();
  EXPECT_TRUE(destroyed);
}

// A reused value would let a stale handle reach a newer object.
TEST(HandleTable, ValuesAreNotReused) {
  bool destroyed = false;
  HANDLE first = winlayer::InsertHandle(std::make_shared<Probe>(&destroyed));
  CloseHandle(first);
  HANDLE second = winlayer::InsertHandle(std::make_shared<Probe>(&destroyed));
  EXPECT_NE(first, second);
  CloseHandle(second);
}

}  // namespace
