/*
 * Converts a frame header between its in-memory struct and a fixed 2,096-byte image. Saving starts
 * from a zeroed image and puts the members at their offsets through Writer; loading takes them
 * from the same offsets through Reader into a fresh header. The two functions mirror each other,
 * so an offset or type changed in one must change in the other, or stored headers no longer read
 * back. Most result values are reached through two entry tables that both sides loop over, and
 * result texts are neither written nor read.
 */
#include "components/display/frame/vcl_header.h"

#include <bit>
#include <cstring>

namespace components::display {
namespace {

// Put and Get copy bytes as they lie in memory, without swapping, so a big-endian host would
// otherwise build and write reversed numbers.
static_assert(std::endian::native == std::endian::little, "the image is written as the host holds numbers");

class Writer {
 public:
  explicit Writer(VCLHeaderImage& image) : image_(image) {}
  // The argument's type decides how many bytes are written, so a member given a wider type would
  // spill into its neighbour. The caller keeps offset plus size within the image.
  template <class T>
  void Put(std::size_t offset, T value) {
    std::memcpy(image_.data() + offset, &value, sizeof value);
  }
  void PutBytes(std::size_t offset, const char* bytes, std::size_t size) {
    std::memcpy(image_.data() + offset, bytes, size);
  }

 private:
  // Refers to the caller's array, which must outlive the writer.
  VCLHeaderImage& image_;
};

class Reader {
 public:
  // The fixed extent makes the length part of the type, so the constant offsets below need no
  // length check at run time.
  explicit Reader(std::span<const std::uint8_t, kVCLHeaderSize> image) : image_(image) {}
  template <class T>
  T Get(std::size_t offset) const {
    // Copying into a local keeps reads at odd offsets such as 441 well defined.
    T value;
    std::memcpy(&value, image_.data() + offset, sizeof value);
    return value;
  }
  void GetBytes(std::size_t offset, char* bytes, std::size_t size) const {
    std::memcpy(bytes, image_.data() + offset, size);
  }

 private:
  std::span<const std::uint8_t, kVCLHeaderSize> image_;
};

// Entry offsets count from the start of the results record: Circular at 388 lands at 52 + 388 =
// 440.
constexpr std::size_t kR = kHeaderResultsOffset;

}  // namespace

VCLHeaderImage SaveHeaderImage(const VCLHeader& h) {
  // The braces zero the whole image; padding, text slots and tail depend on this, as nothing below
  // writes them.
  VCLHeaderImage image{};
  Writer w(image);
  w.PutBytes(0, h.Version, sizeof h.Version);
  w.Put(8, h.DateTime);
  w.Put(16, h.Height);
  w.Put(20, h.Width);
  w.Put(24, h.PixelBits);
  w.Put(28, h.CaptureResolution);
  w.Put(32, h.PixelHScale);
  w.Put(40, h.PixelVScale);
  w.Put(48, h.Interlaced);
  w.Put(kR + kResultsFrameNumberOffset, h.Results.FrameNumber);
  // Member is a pointer to a member of the results struct. FrameTotal has offset 4, so its value
  // goes to 52 + 4 = 56 and its world value to 64, and the text slot at 72 is skipped.
  for (const auto& e : kDoubleEntries) {
    w.Put(kR + e.Offset, (h.Results.*e.Member).Value);
    w.Put(kR + e.Offset + 8, (h.Results.*e.Member).WorldValue);
  }
  for (const auto& e : kIntEntries) {
    w.Put(kR + e.Offset, (h.Results.*e.Member).Value);
    w.Put(kR + e.Offset + 4, (h.Results.*e.Member).WorldValue);
  }
  // The one-byte type is spelled out because the expression is an int, which would run on into
  // Rotation at 441.
  w.Put<std::uint8_t>(kR + kResultsCircularOffset, h.Results.Circular ? 1 : 0);
  w.Put(941, h.FlagPass);
  w.Put(945, h.FlagFail);
  w.Put(949, h.FlagFrameTotal);
  w.Put(953, h.FlagBeamWidthX);
  w.Put(957, h.FlagBeamWidthY);
  w.Put(961, h.FlagDivergenceX);
  w.Put(965, h.FlagDivergenceY);
  w.Put(969, h.FlagEffectiveArea);
  w.Put(973, h.Aperture.DrawShape);
  w.Put(977, h.Aperture.CenterXLoc);
  w.Put(985, h.Aperture.CenterYLoc);
  w.Put(993, h.Aperture.Major);
  w.Put(1001, h.Aperture.Minor);
  w.Put(1009, h.Aperture.Rotation);
  // The whole array goes out, including whatever follows the text's NUL.
  w.PutBytes(1017, h.Notes, sizeof h.Notes);
  w.Put(2044, h.Flags);
  w.Put(2048, h.AC);
  w.Put(2052, h.RS);
  w.Put(2056, h.Mean);
  w.Put(2064, h.Deviation);
  w.Put<std::uint8_t>(2072, h.Exclude ? 1 : 0);
  w.Put(2076, h.StoreNumber);
  w.Put(2080, h.CameraInput);
  w.PutBytes(2084, h.VersionCopy, sizeof h.VersionCopy);
  return image;
}

// Numbers come through as stored: a Height of -1 is returned as it is, and it is TVCLFrame's
// SetHeader that refuses a size its block cannot hold.
VCLHeader LoadHeaderImage(std::span<const std::uint8_t, kVCLHeaderSize> image) {
  VCLHeader h;
  Reader r(image);
  r.GetBytes(0, h.Version, sizeof h.Version);
  // A text filling all 8 bytes loses its last one; a shorter one already ends earlier and reads
  // the same.
  h.Version[sizeof h.Version - 1] = '\0';
  h.DateTime = r.Get<double>(8);
  h.Height = r.Get<std::int32_t>(16);
  h.Width = r.Get<std::int32_t>(20);
  h.PixelBits = r.Get<std::int32_t>(24);
  h.CaptureResolution = r.Get<std::int32_t>(28);
  h.PixelHScale = r.Get<double>(32);
  h.PixelVScale = r.Get<double>(40);
  h.Interlaced = r.Get<std::int32_t>(48);
  h.Results.FrameNumber = r.Get<std::int32_t>(kR + kResultsFrameNumberOffset);
  for (const auto& e : kDoubleEntries) {
    (h.Results.*e.Member).Value = r.Get<double>(kR + e.Offset);
    (h.Results.*e.Member).WorldValue = r.Get<double>(kR + e.Offset + 8);
  }
  for (const auto& e : kIntEntries) {
    (h.Results.*e.Member).Value = r.Get<std::int32_t>(kR + e.Offset);
    (h.Results.*e.Member).WorldValue = r.Get<std::int32_t>(kR + e.Offset + 4);
  }
  // A nonzero byte counts as true, so a stored 120 is saved again as 1.
  h.Results.Circular = r.Get<std::uint8_t>(kR + kResultsCircularOffset) != 0;
  h.FlagPass = r.Get<std::int32_t>(941);
  h.FlagFail = r.Get<std::int32_t>(945);
  h.FlagFrameTotal = r.Get<std::int32_t>(949);
  h.FlagBeamWidthX = r.Get<std::int32_t>(953);
  h.FlagBeamWidthY = r.Get<std::int32_t>(957);
  h.FlagDivergenceX = r.Get<std::int32_t>(961);
  h.FlagDivergenceY = r.Get<std::int32_t>(965);
  h.FlagEffectiveArea = r.Get<std::int32_t>(969);
  h.Aperture.DrawShape = r.Get<std::int32_t>(973);
  h.Aperture.CenterXLoc = r.Get<double>(977);
  h.Aperture.CenterYLoc = r.Get<double>(985);
  h.Aperture.Major = r.Get<double>(993);
  h.Aperture.Minor = r.Get<double>(1001);
  h.Aperture.Rotation = r.Get<double>(1009);
  r.GetBytes(1017, h.Notes, sizeof h.Notes);
  h.Notes[sizeof h.Notes - 1] = '\0';
  h.Flags = r.Get<std::int32_t>(2044);
  h.AC = r.Get<std::int32_t>(2048);
  h.RS = r.Get<std::int32_t>(2052);
  h.Mean = r.Get<double>(2056);
  h.Deviation = r.Get<double>(2064);
  h.Exclude = r.Get<std::uint8_t>(2072) != 0;
  h.StoreNumber = r.Get<std::int32_t>(2076);
  h.CameraInput = r.Get<std::int32_t>(2080);
  r.GetBytes(2084, h.VersionCopy, sizeof h.VersionCopy);
  return h;
}

}  // namespace components::display
