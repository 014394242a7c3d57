// Building and freeing frames, and the record cache they share.
#include "morvane/frame_store/frame.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "morvane/frame_store/frame_memory.h"
#include "morvane/records/app_settings.h"

template <class T>
TFrame<T>::TFrame(int rows, int cols, TConfig* config) : Config(config), Rows(rows), Cols(cols) {
  static_assert(kFramePixelOffset % sizeof(T) == 0);
  static_assert(kFrameHeaderOffset + sizeof(ZEVHeader) <= kFramePixelOffset);
  constexpr std::size_t kLine = 64;
  static_assert(kFramePixelOffset % kLine == 0 && kLine % sizeof(T) == 0);
  if (rows < 0 || cols < 0) return;
  const std::size_t stride = morvane::FrameRowStride(static_cast<std::size_t>(cols), sizeof(T));
  if (stride > INT_MAX) return;  // as an allocation that fails
  Stride = static_cast<int>(stride);
  const std::size_t pixels = static_cast<std::size_t>(rows) * static_cast<std::size_t>(Stride);
  try {
    // Zeroed: a frame starts with zero pixels, never with what the memory
    // held before. One cache line more, so that `Buffer` (and with it the
    // pixels, 65 lines in, and rows of whole lines) starts on a line: a
    // vector load from a row's start then reads one line, not two.
    // The rows are `Stride` apart (frame_memory.h).
    storage_.reset(static_cast<T*>(std::calloc(kFramePixelOffset / sizeof(T) + pixels + kLine / sizeof(T), sizeof(T))));
    if (!storage_) throw std::bad_alloc();
    rows_ = std::make_unique<T*[]>(static_cast<std::size_t>(rows));
  } catch (const std::bad_alloc&) {
    storage_.reset();
    rows_.reset();
    return;
  }
  const auto base = reinterpret_cast<std::uintptr_t>(storage_.get());
  Buffer = reinterpret_cast<void*>((base + kLine - 1) & ~std::uintptr_t{kLine - 1});
  header = new (static_cast<char*>(Buffer) + kFrameHeaderOffset) ZEVHeader{};
  std::memcpy(header->HeaderVersion, kFrameVersionText, sizeof kFrameVersionText);
  if (morvane::GetDemoInterval() != 0) header->Flags |= kFrameDemo;
  T* first_pixel = static_cast<T*>(Buffer) + kFramePixelOffset / sizeof(T);
  for (int y = 0; y < rows; ++y) rows_[y] = first_pixel + static_cast<std::size_t>(y) * Stride;
  p = rows_.get();
}

template <class T>
void TFrame<T>::FreeStorage::operator()(T* memory) const {
  std::free(memory);
}

template <class T>
TFrame<T>::~TFrame() {
  header = nullptr;
  p = nullptr;
  Buffer = nullptr;
}

template <class T>
void TFrame<T>::ForgetRecordCache() {
  LastFileName[0] = '\0';
  LastRecord = 0;
  LastPositionH = 0;
  LastPositionL = 0;
  cached_size_ = -1;
  cached_write_time_ = 0;
  facts_ = FileFacts{};
}

template class TFrame<short>;
template class TFrame<int>;
