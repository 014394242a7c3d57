// The text of one result inside a packed results record: four bytes that
// refer to a shared string, as the record's layout holds a text.
//
// Copying a record copies the reference (the two copies share one string);
// assigning a new text gives the record its own. The four zero bytes of a
// fresh or zeroed record are the empty text. Four bytes taken over from a
// file image mean nothing and must be cleared with Forget, never read.
//
//   doubleStruct d{};            // Text empty
//   d.Text = "1.50 mm";
//   doubleStruct e = d;          // shares "1.50 mm"
#pragma once

#include <cstdint>
#include <string>

namespace components::display {

#pragma pack(push, 1)
class ResultText {
 public:
  ResultText() = default;
  ResultText(const std::string& text);  // NOLINT: a text converts as a string does
  ResultText(const char* text) : ResultText(std::string(text)) {}
  ResultText(const ResultText& other);
  ResultText& operator=(const ResultText& other);
  ResultText& operator=(const std::string& text);
  ResultText& operator=(const char* text) { return *this = std::string(text); }
  ~ResultText();

  // The string; empty for the empty text.
  const std::string& str() const;
  bool empty() const { return id_ == 0; }
  bool operator==(const std::string& text) const { return str() == text; }
  // Two texts sharing one string.
  bool SharedWith(const ResultText& other) const { return id_ != 0 && id_ == other.id_; }

  // Drops the four bytes without releasing what they seem to name: for a
  // record whose bytes came from outside.
  void Forget() { id_ = 0; }

  // Strings alive in the process, for tests of sharing and release.
  static int LiveCount();

 private:
  void Release();

  std::uint32_t id_ = 0;  // 0 empty, else one more than the slot of the shared string
};
#pragma pack(pop)
static_assert(sizeof(ResultText) == 4 && alignof(ResultText) == 1);

}  // namespace components::display
