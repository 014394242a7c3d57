// TFileDroplet: one file dropped on a window, with the point where it was
// dropped and whether that point lies in the client area. A window's drop
// handler receives them in a TIBagAsVector<TFileDroplet> (bags.h).
#pragma once

#include <string>

#include "platform/win/kernel/windef.h"

class TFileDroplet {
 public:
  TFileDroplet(const char* fileName, const POINT& point, bool inClient)
      : name_(fileName ? fileName : ""), point_(point), in_client_(inClient) {}

  const char* GetName() const { return name_.c_str(); }
  POINT GetPoint() const { return point_; }
  bool GetInClientArea() const { return in_client_; }

 private:
  std::string name_;
  POINT point_;
  bool in_client_;
};
