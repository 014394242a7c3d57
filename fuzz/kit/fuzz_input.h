// Reading a fuzz input as a little script: numbers, texts and the rest of the
// bytes, taken from the front one after another. Running out is never an
// error: a number past the end reads as 0 and a text as empty, so every input
// means something and the fuzzer's mutations stay meaningful.
//
//   fuzz_kit::FuzzInput in(data, size);
//   const unsigned count = in.Take<std::uint8_t>() % 8;
//   const std::string name = in.TakeText(64);   // up to a NUL or 64 bytes
//   const std::string body = in.TakeRest();
//
// The matching writer (FuzzScript) makes seed inputs in the same form.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace fuzz_kit {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return at_ >= size_; }
  std::size_t remaining() const { return size_ - at_; }

  // The next sizeof(T) bytes, little-endian; missing bytes read as 0.
  template <class T>
  T Take() {
    static_assert(std::is_integral_v<T>);
    std::make_unsigned_t<T> value = 0;
    for (std::size_t i = 0; i < sizeof(T) && at_ < size_; ++i) {
      value |= static_cast<std::make_unsigned_t<T>>(static_cast<std::make_unsigned_t<T>>(data_[at_++]) << (8 * i));
    }
    return static_cast<T>(value);
  }

  // A text up to its NUL (which is taken too) or `limit` bytes.
  std::string TakeText(std::size_t limit) {
    const std::size_t available = std::min(limit, remaining());
    const auto* start = reinterpret_cast<const char*>(data_ + at_);
    const auto* nul = static_cast<const char*>(std::memchr(start, '\0', available));
    const std::size_t length = nul ? static_cast<std::size_t>(nul - start) : available;
    at_ += length + (nul ? 1 : 0);
    return std::string(start, length);
  }

  // The next `count` bytes (fewer at the end).
  std::span<const std::uint8_t> TakeBytes(std::size_t count) {
    count = std::min(count, remaining());
    const std::span<const std::uint8_t> bytes(data_ + at_, count);
    at_ += count;
    return bytes;
  }

  std::string TakeRest() {
    const std::span<const std::uint8_t> bytes = TakeBytes(remaining());
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Writes inputs that FuzzInput reads back as written (for seed corpora).
class FuzzScript {
 public:
  template <class T>
  FuzzScript& Put(T value) {
    static_assert(std::is_integral_v<T>);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      bytes_ += static_cast<char>(static_cast<std::make_unsigned_t<T>>(value) >> (8 * i) & 0xFF);
    }
    return *this;
  }
  // A text for TakeText: its bytes and a NUL.
  FuzzScript& PutText(std::string_view text) {
    bytes_.append(text);
    bytes_ += '\0';
    return *this;
  }
  FuzzScript& PutRest(std::string_view bytes) {
    bytes_.append(bytes);
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace fuzz_kit
