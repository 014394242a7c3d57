#include "components/display/frame/frame.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/vcl/exceptions.h"

namespace components::display {

static_assert(TVCLFrame<int>::kDataOffset == TVCLFrame<int>::kExtraWords * sizeof(std::int32_t));

TVCLFrame<int>::TVCLFrame(int rows, int cols) : Rows(rows), Cols(cols) {
  if (rows < 0 || cols < 0) return;
  const std::uint64_t pixels = static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(cols);
  const std::uint64_t words = pixels + kExtraWords;
  if (words > SIZE_MAX / sizeof(std::int32_t)) return;
  Buffer.reset(new (std::nothrow) std::int32_t[words]);
  if (!Buffer) return;
  block_words_ = static_cast<std::size_t>(words);
  header = &header_record_;
  data = Buffer.get() + kExtraWords;
  std::memcpy(header->Version, kFrameVersion, sizeof kFrameVersion);
  header->Height = rows;
  header->Width = cols;
}

TVCLFrame<int>::~TVCLFrame() {
  Buffer.reset();
  header = nullptr;
  data = nullptr;
}

std::int64_t TVCLFrame<int>::Capacity() const {
  return Buffer ? static_cast<std::int64_t>(block_words_ - kExtraWords) : 0;
}

// The header is writable by its users; a size that outgrew the block makes
// every access fail rather than overrun it.
bool TVCLFrame<int>::Fits() const { return Takes(*header); }

// An empty image claims no pixels but may still claim rows to walk: no side
// beyond what the block could hold in one line, nor beyond the frame's own.
bool TVCLFrame<int>::Takes(const VCLHeader& h) const {
  if (h.Height < 0 || h.Width < 0) return false;
  const std::int64_t capacity = Capacity();
  return static_cast<std::int64_t>(h.Height) * h.Width <= capacity &&
         h.Height <= std::max<std::int64_t>(capacity, Rows) && h.Width <= std::max<std::int64_t>(capacity, Cols);
}

int* TVCLFrame<int>::GetRow(int y) {
  if (!header || y < 0 || y >= header->Height || !Fits()) throw vcl::EAccessViolation("Invalid y index");
  return data + static_cast<std::ptrdiff_t>(header->Width) * y;
}

const int* TVCLFrame<int>::GetRow(int y) const { return const_cast<TVCLFrame*>(this)->GetRow(y); }

int TVCLFrame<int>::GetPixel(int y, int x) const {
  if (!header || !Fits() || x < 0 || x >= header->Width || y < 0 || y >= header->Height)
    throw vcl::EAccessViolation("Invalid x,y index - [" + std::to_string(x) + "," + std::to_string(y) + "]");
  return data[static_cast<std::ptrdiff_t>(header->Width) * y + x];
}

bool TVCLFrame<int>::SetHeader(const VCLHeader& source) {
  if (!header || !Takes(source)) return false;
  if (&source != header) *header = source;
  return true;
}

void TVCLFrame<int>::SetData(const int* source) {
  if (!data || !source || !Fits()) return;
  const std::size_t count = static_cast<std::size_t>(header->Height) * static_cast<std::size_t>(header->Width);
  if (count > 0) std::memmove(data, source, count * sizeof(int));
}

}  // namespace components::display
