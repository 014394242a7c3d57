/*
 * Converts the binary frame headers of versions 2.90, 3.00, 3.01 and 3.02 into the current
 * ZEVHeader. The overload chosen by the old header's type picks a Layout, a small table of byte
 * offsets, and a Reader decodes the fields found there. ConvertCommon does the work the versions
 * share and begins by clearing the target, so the steps that add per-input capture values and the
 * aperture have to follow it. Records that did not change are located with offsetof on today's
 * structures, which ties reading old files to the layout of those structures.
 */
#include "morvane/frame_files/old_frame_headers.h"

#include <bit>
#include <cstring>

namespace {

static_assert(std::endian::native == std::endian::little, "file numbers are decoded for a little-endian host");

// Where the fields of one version lie. The records up to 3.01 share one
// camera-special and one capture layout; 3.02 uses the current records.
struct Layout {
  // All offsets in a Layout count from the first byte of the header, not from the record before.
  std::size_t capture;
  std::size_t interlaced;  // followed by EnergyOfBeam, EnergyOfFrame, EnergyUnits, M2, Quant
  std::size_t aperture;    // 0: none
  std::size_t flags;       // followed by AC, RS, GC, CommentLine
  bool current_records;    // 3.02: camera-special and capture laid out as today
};

// The offsets follow from the record sizes. Camera-special starts at 630 and takes 183 bytes,
// giving 813; capture takes 390, giving 1203; the energies take 24, M2 162 and the results 100,
// giving 1489, where 2.90 has its flags.
constexpr Layout k290{813, 1203, 0, 1489, false};
// An aperture record of 53 bytes now stands before the flags: 1489 + 53 = 1542.
constexpr Layout k300{813, 1203, 1489, 1542, false};
// The results record is 4 bytes longer from here on, which moves the aperture to 1493 and the
// flags to 1546.
constexpr Layout k301{813, 1203, 1493, 1546, false};
// Camera-special has 2 more bytes, so capture starts at 815. Capture itself takes 482 bytes,
// giving 1297; then 24 + 162 + 104 leads to the aperture at 1587, and 53 more to the flags at
// 1640.
constexpr Layout k302{815, 1297, 1587, 1640, true};

// The camera follows 8 bytes of version text, 12 of date and 4 of time. It ends at 626, where the
// 4 bytes of PixelBitsFraction lead up to camera-special at 630. These three offsets hold for all
// four versions.
constexpr std::size_t kCamera = 24;
constexpr std::size_t kPixelBitsFraction = 626;
constexpr std::size_t kCameraSpecial = 630;

// Offsets inside the capture record of the versions up to 3.01.
namespace old_capture {
// The fields are packed without alignment: PostFileName starts at 14 and its 260 characters end at
// 274. The numbers also step over bytes that are not read, such as the four between PostNumber at
// 278 and CameraShutter at 286, so an offset cannot be worked out from the names listed here
// alone.
constexpr std::size_t CaptureMethod = 0, CaptureInterval = 4, BlockLength = 8, PostFrameBuffer = 12, PostFile = 13,
                      PostFileName = 14, PostStart = 274, PostNumber = 278, CameraShutter = 286, CameraGain = 290,
                      CameraGainEffect = 294, CameraBlack = 302, TriggerType = 306, TriggerOutAlways = 310,
                      TriggerOutDelay = 311, TriggerPolarity = 312, TriggerInterval = 313, IntegrateInterval = 317,
                      VideoTriggerLevel = 321, Average = 325, AverageFrames = 326, GainCorrect = 340,
                      ReferenceSubtract = 341, ReferenceSource = 346, MaxHorizontal = 350, MaxVertical = 354,
                      ZoomIndex = 358, NumZooms = 362, CaptureLoc = 366, CaptureSize = 374, CaptureResolution = 382,
                      MaxNumberFrames = 386;
}  // namespace old_capture

// Offsets inside the camera-special record of the versions up to 3.01.
namespace old_special {
// Eight labels of 16 bytes lead from 11 to 139, and seven 4-byte PLL values from there to 167.
constexpr std::size_t SyncPolarity = 0, ERCPolarity = 1, TransferMode = 2, ScanMode = 6, Shutter = 10,
                      ShutterLabels = 11, PLL = 139, HorizontalStart = 167, HorizontalSize = 171, VerticalStart = 175,
                      VerticalSize = 179;
}  // namespace old_special

// The M-squared record of all versions (no ZLens).
namespace old_m2 {
// Size is the length of the record, 154 + 8, and not a field; ConvertCommon uses it to find the
// results record that follows.
constexpr std::size_t LaserModel = 0, SerialNumber = 32, Comment = 64, WaveLength = 96, FocalLength = 104, M2Mode = 112,
                      AfterLens = 116, KDisplay = 117, LaserLocation = 118, Spacers = 126, BeamWidthMethod = 134,
                      ClipLow = 138, ClipHigh = 146, Multiplier = 154, Size = 162;
}  // namespace old_m2

// The results record (integer peak location and table position).
namespace old_quant {
// PeakLoc is two 4-byte integers, while Centroid and BeamWidth are two doubles each, hence the
// steps of 8 and 16 bytes.
constexpr std::size_t FrameTotal = 0, ApertureTotal = 8, ApertureFrac = 16, Peak = 24, Valley = 32, PeakLoc = 40,
                      Centroid = 48, BeamWidth = 64, Diameter = 80, ZLocation = 88, WheelA = 92, WheelB = 96;
}  // namespace old_quant

// Little-endian decoders over the header's bytes.
class Reader {
 public:
  // Borrows the bytes and knows no length: each offset passed in must lie within the header, and
  // the header must outlive the Reader.
  explicit Reader(const std::uint8_t* bytes) : bytes_(bytes) {}

  // Built byte by byte because the fields may start at any address. Each byte is widened before
  // its shift, so a high top byte is not shifted into the sign of an int. The bytes 90 01 00 00
  // (hex) give 400.
  std::uint32_t U32(std::size_t at) const {
    const std::uint8_t* b = bytes_ + at;
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
  }
  std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
  // The low half comes first. The bit pattern is carried over unchanged, so NaN and infinity in a
  // file reach the header as they are.
  double F64(std::size_t at) const {
    const std::uint64_t bits = std::uint64_t{U32(at)} | std::uint64_t{U32(at + 4)} << 32;
    return std::bit_cast<double>(bits);
  }
  // Any byte other than 0 is true; a bool in memory is only ever 0 or 1.
  bool Bool(std::size_t at) const { return bytes_[at] != 0; }
  std::uint8_t U8(std::size_t at) const { return bytes_[at]; }
  // Copies a text field whole, with its last byte forced to a terminator.
  template <std::size_t N>
  void Text(std::size_t at, char (&field)[N]) const {
    // The length comes from the destination, so a text field in today's structure must be as wide
    // as the one in the file. Widening it would also copy bytes of the next field.
    std::memcpy(field, bytes_ + at, N);
    field[N - 1] = '\0';
  }
  POINT Point(std::size_t at) const { return POINT{I32(at), I32(at + 4)}; }

 private:
  const std::uint8_t* bytes_;
};

// The camera record is the same in all four versions and in today's CameraStruct, so offsetof
// serves as the file offset. If CameraStruct ever changes, these offsets have to be frozen as
// numbers, as those of the older capture record are.
void ReadCamera(const Reader& r, CameraStruct& c) {
  const std::size_t at = kCamera;
  r.Text(at + offsetof(CameraStruct, CameraName), c.CameraName);
  r.Text(at + offsetof(CameraStruct, CAMPath), c.CAMPath);
  r.Text(at + offsetof(CameraStruct, CAMFile), c.CAMFile);
  c.Resolution = r.I32(at + offsetof(CameraStruct, Resolution));
  c.FrameBufferSize = r.I32(at + offsetof(CameraStruct, FrameBufferSize));
  c.NumberFrames = r.I32(at + offsetof(CameraStruct, NumberFrames));
  c.FramesNotSize = r.Bool(at + offsetof(CameraStruct, FramesNotSize));
  c.SyncSource = r.I32(at + offsetof(CameraStruct, SyncSource));
  c.PixelBits = r.I32(at + offsetof(CameraStruct, PixelBits));
  c.PixelHScale = r.F64(at + offsetof(CameraStruct, PixelHScale));
  c.PixelVScale = r.F64(at + offsetof(CameraStruct, PixelVScale));
  c.PixelUnits = r.I32(at + offsetof(CameraStruct, PixelUnits));
  c.Gamma = r.F64(at + offsetof(CameraStruct, Gamma));
  c.Lens = r.Bool(at + offsetof(CameraStruct, Lens));
}

void ReadCameraSpecial(const Reader& r, const Layout& layout, CameraSpecialStruct& s) {
  const std::size_t at = kCameraSpecial;
  namespace o = old_special;
  // The 3.02 record has the two integration flags after the labels; they are
  // not taken over, so only the offsets after them move.
  const std::size_t shift = layout.current_records ? 2 : 0;
  s.SyncPolarity = r.Bool(at + o::SyncPolarity);
  s.ERCPolarity = r.Bool(at + o::ERCPolarity);
  s.TransferMode = r.I32(at + o::TransferMode);
  s.ScanMode = r.I32(at + o::ScanMode);
  s.Shutter = r.Bool(at + o::Shutter);
  for (int k = 0; k < 8; ++k) r.Text(at + o::ShutterLabels + 16 * k, s.ShutterLabels[k]);
  // Set for all versions, so a 3.02 file does not bring its own two flags along.
  s.Integration = false;
  s.IntegrationPolarity = false;
  // With the shift, PLL[0] lies at 630 + 2 + 139 = 771 in a 3.02 header and at 769 in the earlier
  // ones.
  for (int k = 0; k < 7; ++k) s.PLL[k] = r.I32(at + shift + o::PLL + 4 * k);
  s.HorizontalStart = r.I32(at + shift + o::HorizontalStart);
  s.HorizontalSize = r.I32(at + shift + o::HorizontalSize);
  s.VerticalStart = r.I32(at + shift + o::VerticalStart);
  s.VerticalSize = r.I32(at + shift + o::VerticalSize);
}

// The capture fields every version has, found through the offsets of its
// record.
template <class Offsets>
void ReadCaptureCommon(const Reader& r, std::size_t at, const Offsets& o, CaptureStruct& c) {
  c.CaptureMethod = r.I32(at + o.CaptureMethod);
  c.CaptureInterval = r.I32(at + o.CaptureInterval);
  c.BlockLength = r.I32(at + o.BlockLength);
  // Filled from the same file value as IntegrateInterval below.
  c.Integration = r.I32(at + o.IntegrateInterval);
  c.PostFrameBuffer = r.Bool(at + o.PostFrameBuffer);
  c.PostFile = r.Bool(at + o.PostFile);
  r.Text(at + o.PostFileName, c.PostFileName);
  c.PostStart = r.I32(at + o.PostStart);
  c.PostNumber = r.I32(at + o.PostNumber);
  // Input 0 is selected and is the only one marked in the list, for 3.02 as well, although that
  // version carries values for four inputs.
  c.CameraInput = 0;
  const std::int32_t first_input_only[4] = {1, 0, 0, 0};
  std::memcpy(c.CameraInputList, first_input_only, sizeof first_input_only);
  c.TriggerType = r.I32(at + o.TriggerType);
  c.TriggerOutAlways = r.Bool(at + o.TriggerOutAlways);
  c.TriggerOutDelay = r.Bool(at + o.TriggerOutDelay);
  c.TriggerPolarity = r.Bool(at + o.TriggerPolarity);
  c.TriggerInterval = r.I32(at + o.TriggerInterval);
  c.IntegrateInterval = r.I32(at + o.IntegrateInterval);
  c.Average = r.Bool(at + o.Average);
  c.AverageFrames = r.I32(at + o.AverageFrames);
  // These five settings have no entry in CaptureOffsets; they get fixed values whatever the
  // version.
  c.Results = false;
  c.ResultsFrames = 1;
  c.Summing = false;
  c.SummingFrames = 0;
  c.Convolution = 0;
  c.GainCorrect = r.Bool(at + o.GainCorrect);
  c.ReferenceSubtract = r.Bool(at + o.ReferenceSubtract);
  c.ReferenceSource = r.I32(at + o.ReferenceSource);
  c.MaxHorizontal = r.I32(at + o.MaxHorizontal);
  c.MaxVertical = r.I32(at + o.MaxVertical);
  c.ZoomIndex = r.I32(at + o.ZoomIndex);
  c.NumZooms = r.I32(at + o.NumZooms);
  c.CaptureLoc = r.Point(at + o.CaptureLoc);
  c.CaptureSize = r.Point(at + o.CaptureSize);
  c.CaptureResolution = r.I32(at + o.CaptureResolution);
  c.MaxNumberFrames = r.I32(at + o.MaxNumberFrames);
}

// Offsets of the capture fields: the old record's, or today's.
struct CaptureOffsets {
  // Both tables below are filled by position. Every member has the same type, so two entries in
  // the wrong order would still compile and would read the wrong bytes. Fields kept once per input
  // are left out, because their shape differs between the versions; ConvertSingleInput and the
  // 3.02 overload of ConvertOldHeader read them.
  std::size_t CaptureMethod, CaptureInterval, BlockLength, PostFrameBuffer, PostFile, PostFileName, PostStart,
      PostNumber, TriggerType, TriggerOutAlways, TriggerOutDelay, TriggerPolarity, TriggerInterval, IntegrateInterval,
      Average, AverageFrames, GainCorrect, ReferenceSubtract, ReferenceSource, MaxHorizontal, MaxVertical, ZoomIndex,
      NumZooms, CaptureLoc, CaptureSize, CaptureResolution, MaxNumberFrames;
};

constexpr CaptureOffsets kOldCapture{
    old_capture::CaptureMethod,    old_capture::CaptureInterval,   old_capture::BlockLength,
    old_capture::PostFrameBuffer,  old_capture::PostFile,          old_capture::PostFileName,
    old_capture::PostStart,        old_capture::PostNumber,        old_capture::TriggerType,
    old_capture::TriggerOutAlways, old_capture::TriggerOutDelay,   old_capture::TriggerPolarity,
    old_capture::TriggerInterval,  old_capture::IntegrateInterval, old_capture::Average,
    old_capture::AverageFrames,    old_capture::GainCorrect,       old_capture::ReferenceSubtract,
    old_capture::ReferenceSource,  old_capture::MaxHorizontal,     old_capture::MaxVertical,
    old_capture::ZoomIndex,        old_capture::NumZooms,          old_capture::CaptureLoc,
    old_capture::CaptureSize,      old_capture::CaptureResolution, old_capture::MaxNumberFrames};

// 3.02 files are read through the present layout of CaptureStruct. Inserting, resizing or moving a
// field there shifts these offsets and misreads such files, unless the 3.02 values are first
// written out as numbers.
constexpr CaptureOffsets kCurrentCapture{
    offsetof(CaptureStruct, CaptureMethod),   offsetof(CaptureStruct, CaptureInterval),
    offsetof(CaptureStruct, BlockLength),     offsetof(CaptureStruct, PostFrameBuffer),
    offsetof(CaptureStruct, PostFile),        offsetof(CaptureStruct, PostFileName),
    offsetof(CaptureStruct, PostStart),       offsetof(CaptureStruct, PostNumber),
    offsetof(CaptureStruct, TriggerType),     offsetof(CaptureStruct, TriggerOutAlways),
    offsetof(CaptureStruct, TriggerOutDelay), offsetof(CaptureStruct, TriggerPolarity),
    offsetof(CaptureStruct, TriggerInterval), offsetof(CaptureStruct, IntegrateInterval),
    offsetof(CaptureStruct, Average),         offsetof(CaptureStruct, AverageFrames),
    offsetof(CaptureStruct, GainCorrect),     offsetof(CaptureStruct, ReferenceSubtract),
    offsetof(CaptureStruct, ReferenceSource), offsetof(CaptureStruct, MaxHorizontal),
    offsetof(CaptureStruct, MaxVertical),     offsetof(CaptureStruct, ZoomIndex),
    offsetof(CaptureStruct, NumZooms),        offsetof(CaptureStruct, CaptureLoc),
    offsetof(CaptureStruct, CaptureSize),     offsetof(CaptureStruct, CaptureResolution),
    offsetof(CaptureStruct, MaxNumberFrames)};

void ReadM2(const Reader& r, std::size_t at, M2Header& m) {
  namespace o = old_m2;
  r.Text(at + o::LaserModel, m.LaserModel);
  r.Text(at + o::SerialNumber, m.SerialNumber);
  r.Text(at + o::Comment, m.Comment);
  m.WaveLength = r.F64(at + o::WaveLength);
  m.FocalLength = r.F64(at + o::FocalLength);
  m.M2Mode = r.I32(at + o::M2Mode);
  m.AfterLens = r.Bool(at + o::AfterLens);
  m.KDisplay = r.Bool(at + o::KDisplay);
  m.LaserLocation = r.F64(at + o::LaserLocation);
  m.Spacers = r.F64(at + o::Spacers);
  // The old record has no such field, so the value is fixed and not read.
  m.ZLens = 0.0;
  m.BeamWidthMethod = r.I32(at + o::BeamWidthMethod);
  m.ClipLow = r.F64(at + o::ClipLow);
  m.ClipHigh = r.F64(at + o::ClipHigh);
  m.Multiplier = r.F64(at + o::Multiplier);
}

// Takes the offset of the results record, which lies right behind M2. The first 100 bytes are
// alike in all four versions.
void ReadQuant(const Reader& r, std::size_t at, ResultsStruct::QuantStruct& q) {
  namespace o = old_quant;
  q.FrameTotal = r.F64(at + o::FrameTotal);
  q.ApertureTotal = r.F64(at + o::ApertureTotal);
  q.ApertureFrac = r.F64(at + o::ApertureFrac);
  q.Peak = r.F64(at + o::Peak);
  q.Valley = r.F64(at + o::Valley);
  // The file holds whole numbers here and today's field holds doubles, so both coordinates are
  // widened. Decoding them with F64 would join the two integers into one meaningless number.
  q.PeakLoc = TDblPoint(r.I32(at + o::PeakLoc), r.I32(at + o::PeakLoc + 4));
  q.Centroid = TDblPoint(r.F64(at + o::Centroid), r.F64(at + o::Centroid + 8));
  q.BeamWidth = TDblPoint(r.F64(at + o::BeamWidth), r.F64(at + o::BeamWidth + 8));
  q.Diameter = r.F64(at + o::Diameter);
  // Also a 4-byte integer in the file; reading 8 bytes would take in WheelA.
  q.ZLocation = static_cast<double>(r.I32(at + o::ZLocation));
  q.WheelA = r.I32(at + o::WheelA);
  q.WheelB = r.I32(at + o::WheelB);
  q.Zone = 0;  // the 3.01 and 3.02 zone is not taken over
}

// Located with offsetof like the camera, so ApertureStruct has to keep the file's 53-byte
// arrangement. Headers of 2.90 have no such record, and their Layout has 0 as its aperture offset,
// so this must not be called for them.
void ReadAperture(const Reader& r, std::size_t at, ApertureStruct& a) {
  a.DrawShape = r.I32(at + offsetof(ApertureStruct, DrawShape));
  a.CenterXLoc = r.F64(at + offsetof(ApertureStruct, CenterXLoc));
  a.CenterYLoc = r.F64(at + offsetof(ApertureStruct, CenterYLoc));
  a.Major = r.F64(at + offsetof(ApertureStruct, Major));
  a.Minor = r.F64(at + offsetof(ApertureStruct, Minor));
  a.Rotation = r.I32(at + offsetof(ApertureStruct, Rotation));
  a.DisplayShape = r.I32(at + offsetof(ApertureStruct, DisplayShape));
  a.AutoAperture = r.Bool(at + offsetof(ApertureStruct, AutoAperture));
  a.AutoApertureMult = r.F64(at + offsetof(ApertureStruct, AutoApertureMult));
}

// Fills all that can be read the same way for each version once the Layout is known. It leaves the
// per-input capture fields and the aperture at zero for the caller to add.
void ConvertCommon(ZEVHeader* header, const std::uint8_t* bytes, const Layout& layout) {
  // Gives every field not set later a defined value: the aperture of a 2.90 header, and inputs 1
  // to 3 of the single-input versions. It also wipes anything written earlier, so this function
  // has to run first.
  std::memset(header, 0, sizeof *header);
  const Reader r(bytes);
  // The text of the old version is kept, so a converted header still names the version it came
  // from.
  r.Text(0, header->HeaderVersion);
  // The order in the file is year, day, month, and below it minute, hour, hundredths, second.
  header->Date.Year = r.U32(8);
  header->Date.Day = r.U32(12);
  header->Date.Month = r.U32(16);
  header->Time.ti_min = r.U8(20);
  header->Time.ti_hour = r.U8(21);
  header->Time.ti_hund = r.U8(22);
  header->Time.ti_sec = r.U8(23);
  ReadCamera(r, header->Camera);
  header->PixelBitsFraction = r.I32(kPixelBitsFraction);
  ReadCameraSpecial(r, layout, header->CameraSpecial);
  // Both tables have the same type, which lets one expression choose between them. The offsets in
  // them count from layout.capture.
  ReadCaptureCommon(r, layout.capture, layout.current_records ? kCurrentCapture : kOldCapture, header->Capture);
  // For 2.90 this is 1203, so the beam energy is at 1207, the frame energy at 1215, the units at
  // 1223, M2 at 1227 and the results at 1227 + 162 = 1389.
  const std::size_t energies = layout.interlaced;
  header->Interlaced = r.I32(energies);
  header->EnergyOfBeam = r.F64(energies + 4);
  header->EnergyOfFrame = r.F64(energies + 12);
  header->EnergyUnits = r.I32(energies + 20);
  ReadM2(r, energies + 24, header->M2);
  ReadQuant(r, energies + 24 + old_m2::Size, header->Quant);
  // Held in a local because the comment text, read a few lines down, decides whether a bit is
  // added before the value is stored.
  std::int32_t flags = r.I32(layout.flags);
  header->AC = r.I32(layout.flags + 4);
  header->RS = r.I32(layout.flags + 8);
  header->GC = r.I32(layout.flags + 12);
  r.Text(layout.flags + 16, header->CommentLine);
  // The comment bit is set, never added: adding it to a header that already
  // has it would turn it into the bit of a generated comment.
  if (header->CommentLine[0] != '\0') flags |= 2;
  header->Flags = flags;
  // Not taken from the file: a converted header starts as not excluded and with frame number 0.
  header->Exclude = false;
  header->FrameNumber = 0;
}

// Versions up to 3.01: one value per field where today there is one per input.
void ConvertSingleInput(ZEVHeader* header, const std::uint8_t* bytes, const Layout& layout) {
  // Puts the one stored value into input 0; inputs 1 to 3 keep the zeros from ConvertCommon. It
  // uses the old_capture offsets directly, so it does not fit a 3.02 header. In a 2.90 header the
  // shutter is at 813 + 286 = 1099.
  const Reader r(bytes);
  CaptureStruct& c = header->Capture;
  const std::size_t at = layout.capture;
  c.CameraShutter[0] = r.I32(at + old_capture::CameraShutter);
  c.CameraGain[0] = r.I32(at + old_capture::CameraGain);
  c.CameraGainEffect[0] = r.F64(at + old_capture::CameraGainEffect);
  c.CameraBlack[0] = r.I32(at + old_capture::CameraBlack);
  c.VideoTriggerLevel[0] = r.I32(at + old_capture::VideoTriggerLevel);
}

}  // namespace

// The type of the old header alone selects the Layout; the version text in the bytes is not
// compared with it. Called directly, these overloads leave the per-input capture fields and the
// aperture at zero, which ConvertOldHeader then fills where the version has them.
void ConvertHeaderAll(ZEVHeader* header, const ZEVFileHeader290* old) { ConvertCommon(header, old->bytes, k290); }
void ConvertHeaderAll(ZEVHeader* header, const ZEVFileHeader300* old) { ConvertCommon(header, old->bytes, k300); }
void ConvertHeaderAll(ZEVHeader* header, const ZEVFileHeader301* old) { ConvertCommon(header, old->bytes, k301); }
void ConvertHeaderAll(ZEVHeader* header, const ZEVFileHeader302* old) { ConvertCommon(header, old->bytes, k302); }

// No aperture step, as 2.90 has no such record; the aperture stays all zero.
void ConvertOldHeader(ZEVHeader* header, const ZEVFileHeader290* old) {
  ConvertHeaderAll(header, old);
  ConvertSingleInput(header, old->bytes, k290);
}

// The common conversion must come first, since it clears the header and would erase the gains and
// the aperture.
void ConvertOldHeader(ZEVHeader* header, const ZEVFileHeader300* old) {
  ConvertHeaderAll(header, old);
  ConvertSingleInput(header, old->bytes, k300);
  ReadAperture(Reader(old->bytes), k300.aperture, header->Aperture);
}

// Same steps as for 3.00; only the Layout differs, with the aperture 4 bytes further on.
void ConvertOldHeader(ZEVHeader* header, const ZEVFileHeader301* old) {
  ConvertHeaderAll(header, old);
  ConvertSingleInput(header, old->bytes, k301);
  ReadAperture(Reader(old->bytes), k301.aperture, header->Aperture);
}

void ConvertOldHeader(ZEVHeader* header, const ZEVFileHeader302* old) {
  ConvertHeaderAll(header, old);
  const Reader r(old->bytes);
  CaptureStruct& c = header->Capture;
  const std::size_t at = k302.capture;
  // 3.02 stores an array of four per field, so ConvertSingleInput is not used. The elements are 4
  // bytes apart, but 8 for the gain effect, whose last one lies 24 bytes after the first.
  for (int i = 0; i < 4; ++i) {
    c.CameraShutter[i] = r.I32(at + offsetof(CaptureStruct, CameraShutter) + 4 * i);
    c.CameraGain[i] = r.I32(at + offsetof(CaptureStruct, CameraGain) + 4 * i);
    c.CameraGainEffect[i] = r.F64(at + offsetof(CaptureStruct, CameraGainEffect) + 8 * i);
    c.CameraBlack[i] = r.I32(at + offsetof(CaptureStruct, CameraBlack) + 4 * i);
    c.VideoTriggerLevel[i] = r.I32(at + offsetof(CaptureStruct, VideoTriggerLevel) + 4 * i);
  }
  ReadAperture(r, k302.aperture, header->Aperture);
}
