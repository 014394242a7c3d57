// Screen: the display's size and the program's cursors. Cursors holds the
// cursor of each TCursor number: the built-in shapes below, and those the
// program loads into numbers of its own (1 and up). Setting Cursor to
// anything but crDefault shows that cursor everywhere (an hour-glass for a
// wait); crDefault gives the windows back their own (a control's Cursor,
// else its class cursor).
//
//   Screen->Cursors[2] = LoadCursor(HInstance, "ZCURSOR_PAN");
//   Screen->Cursor = crHourGlass;  ...  Screen->Cursor = crDefault;
#pragma once

#include <map>

#include "platform/vcl/object.h"
#include "platform/win/kernel/windef.h"

namespace vcl {

using TCursor = int;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;

// The table behind Screen->Cursors[n]: reading an unknown number gives the
// crDefault cursor; assigning null removes a program's entry.
class TCursors {
 public:
  class Entry {
   public:
    Entry(TCursors& table, TCursor index) : table_(table), index_(index) {}
    Entry& operator=(HCURSOR cursor) {
      table_.Set(index_, cursor);
      return *this;
    }
    operator HCURSOR() const { return table_.Get(index_); }

   private:
    TCursors& table_;
    TCursor index_;
  };
  Entry operator[](TCursor index) { return Entry(*this, index); }
  HCURSOR operator[](TCursor index) const { return Get(index); }
  HCURSOR Get(TCursor index) const;
  void Set(TCursor index, HCURSOR cursor);

 private:
  std::map<TCursor, HCURSOR> own_;
};

// Screen->Cursor: reads as the number last set; setting it shows the cursor.
class TScreenCursor {
 public:
  TScreenCursor& operator=(TCursor value);
  operator TCursor() const { return value_; }

 private:
  TCursor value_ = crDefault;
};

class TScreen : public TObject {
 public:
  std::string ClassName() const override { return "TScreen"; }
  TScreenCursor Cursor;
  TCursors Cursors;
  int Width() const;
  int Height() const;
};

extern TScreen* Screen;

}  // namespace vcl
