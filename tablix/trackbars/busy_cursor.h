// BusyCursor: the app-start cursor while a stage operation runs. When the
// operation ends the cursor it found comes back, or the default cursor: after
// a failure, or where the operation always ends on it.
//
//   BusyCursor cursor;                                  // the kept one after
//   BusyCursor cursor(BusyCursor::After::kDefault);     // the default one after
#pragma once

#include "platform/vcl/screen.h"

namespace tablix {

class BusyCursor {
 public:
  enum class After { kKept, kDefault };

  explicit BusyCursor(After after = After::kKept) : after_(after) {
    if (!vcl::Screen) return;
    kept_ = vcl::Screen->Cursor;
    vcl::Screen->Cursor = vcl::crAppStart;
  }
  ~BusyCursor() {
    if (vcl::Screen) vcl::Screen->Cursor = after_ == After::kKept ? kept_ : vcl::crDefault;
  }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

  void Failed() { after_ = After::kDefault; }

 private:
  After after_;
  vcl::TCursor kept_ = vcl::crDefault;
};

}  // namespace tablix
