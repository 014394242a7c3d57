// TVCLFrame<int>: one image of 32-bit signed pixels with its header. One
// block of (rows x cols + 541) int32 holds the pixels from byte 2,164 on, as
// the component libraries have always laid frames out; the header, whose
// result texts are owned strings, lives in the frame object beside it.
//
//   TVCLFrame<int> work(2048, 2048);           // capacity, fixed for life
//   if (work.GetHeader() && work.SetHeader(*shown.GetHeader()))
//     work.SetData(shown.GetData());
//   int* row = work.GetRow(y);                  // bounded by the header's Height
//
// SetHeader refuses a header whose image does not fit the capacity (a frame
// from a file can claim any size), so the pixels are never overrun.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "components/display/frame/vcl_header.h"
#include "platform/vcl/object.h"

namespace components::display {

template <class T>
class TVCLFrame;

template <>
class TVCLFrame<int> : public vcl::TPersistent {
 public:
  // Bytes of the block before the first pixel, and its size in int32 beyond the pixels.
  static constexpr std::size_t kDataOffset = 2164;
  static constexpr std::size_t kExtraWords = 541;

  // A frame whose block cannot be had (no memory, negative or overflowing
  // sizes) is still made, without block: GetHeader() is then null.
  TVCLFrame(int rows, int cols);
  ~TVCLFrame() override;
  TVCLFrame(const TVCLFrame&) = delete;
  TVCLFrame& operator=(const TVCLFrame&) = delete;

  std::string ClassName() const override { return "TVCLFrame<int>"; }

  VCLHeader* GetHeader() { return header; }
  const VCLHeader* GetHeader() const { return header; }
  int* GetData() { return data; }
  const int* GetData() const { return data; }
  // EAccessViolation "Invalid y index" outside 0 <= y < Height.
  int* GetRow(int y);
  const int* GetRow(int y) const;
  // EAccessViolation "Invalid x,y index - [x,y]" outside the image.
  int GetPixel(int y, int x) const;

  // Copies every member (texts as strings). Returns false and changes nothing
  // when the header's size is negative or exceeds the capacity (an empty
  // image too, by rows or columns more than the block could hold in one
  // line), or the frame has no block.
  bool SetHeader(const VCLHeader& source);
  // Copies Height x Width pixels of the current header from source.
  void SetData(const int* source);

  int GetRows() const { return Rows; }
  int GetCols() const { return Cols; }
  // Size of the block in int32 (0 without block).
  std::size_t BlockWords() const { return block_words_; }
  // Pixels the block can hold.
  std::int64_t Capacity() const;

 private:
  bool Fits() const;
  bool Takes(const VCLHeader& h) const;

  std::unique_ptr<std::int32_t[]> Buffer;
  VCLHeader* header = nullptr;
  int* data = nullptr;
  int Rows = 0;
  int Cols = 0;
  std::size_t block_words_ = 0;
  VCLHeader header_record_;
};

}  // namespace components::display
