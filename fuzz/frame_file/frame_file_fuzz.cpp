// Frame files: the kind of a file, a record loaded alone (with the record
// scan and its cache) and with the checks against the configuration, a frame
// set loaded into the frame store, and a gain file.
//
// Input: a mode (1 byte: bit 0 gives the file as records, else as its bytes;
// bit 1 loads a frame set from it; bit 2 loads it as a gain file), the record
// to load (1 byte, 1..4), the answers to message boxes (2 bytes), then the
// file. As records: a count (1 byte, up to 4), and per record its header text
// (padded with spaces to the 16,384-byte block), a pixel byte count (2 bytes)
// and those bytes. Beyond the sanitizers it checks that a loaded frame's
// capture size fits the frame, that a frame set holds no more frames than the
// file has records, and that a loaded header reads back to itself once saved
// (header_checks.h), and that the header block's own reader and writer agree
// with the INI text store.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/kit/fuzz_input.h"
#include "fuzz/kit/fuzz_kit.h"
#include "fuzz/morvane_kit/morvane_harness.h"
#include "fuzz/morvane_kit/header_checks.h"
#include "morvane/frame_files/frame_header_text.h"
#include "morvane/frame_store/frame.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/persist/config_ini_store.h"
#include "platform/win/ini_document.h"

namespace {

struct Objects {
  std::unique_ptr<TConfig> config;
  std::unique_ptr<TFrame<short>> frame;
  std::unique_ptr<TFrameBuffer> store;
};

// Made once: a configuration object is slow to start and a frame store is
// large. What a load changes in them (the frame count, the computations and
// M² settings of a frame set) does not change how the next file is read.
Objects& TheObjects() {
  static Objects objects = [] {
    Objects made;
    made.config = fuzz_kit::MorvaneHarness::Get().MakeConfig();
    made.frame = std::make_unique<TFrame<short>>(morvane::kFrameRows, morvane::kFrameCols, made.config.get());
    made.store = std::make_unique<TFrameBuffer>(made.config.get());
    made.config->SetFrameBuffer(made.store.get());
    fuzz_kit::MorvaneHarness::Get().Settle();
    return made;
  }();
  return objects;
}

std::string RecordsFile(fuzz_kit::FuzzInput& in) {
  std::string file;
  const unsigned count = in.Take<std::uint8_t>() % 5;
  for (unsigned i = 0; i < count; ++i) {
    std::string block = in.TakeText(4000);
    block.resize(morvane::kHeaderBlockSize, ' ');
    file += block;
    const std::span<const std::uint8_t> pixels = in.TakeBytes(in.Take<std::uint16_t>());
    file.append(reinterpret_cast<const char*>(pixels.data()), pixels.size());
  }
  return file;
}

void CheckLoaded(const TFrame<short>& frame) {
  const ZEVHeader& header = *frame.header;
  const POINT size = header.Capture.CaptureSize;
  if (size.x < 1 || size.y < 1 || size.x > frame.Cols || size.y > frame.Rows) {
    fuzz_kit::Fail("a loaded frame's capture size does not fit the frame");
  }
  fuzz_kit::CheckHeaderReadsBack(header);
}

// The header block's own reader and writer against the INI text store over a
// document of the same text.
void CheckHeaderBlockStores(std::string_view block) {
  ZEVHeader fast{}, slow{};
  morvane::ParseHeaderBlock(block, fast);
  winlayer::IniDocument document = winlayer::IniDocument::Parse(block);
  morvane::IniTextStore store(document, nullptr);
  morvane::RestoreConfig(store, slow);
  if (std::memcmp(&fast, &slow, sizeof fast) != 0) fuzz_kit::Fail("a header block reads otherwise than its INI text");
  winlayer::IniDocument written;
  morvane::IniTextStore out(written, nullptr);
  morvane::SaveConfig(out, fast);
  std::string text = written.Format();
  text.resize(morvane::kHeaderBlockSize, ' ');
  if (morvane::FormatHeaderBlock(fast) != text) fuzz_kit::Fail("a header block writes otherwise than its INI text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_kit::MorvaneHarness& harness = fuzz_kit::MorvaneHarness::Get();
  Objects& objects = TheObjects();
  fuzz_kit::FuzzInput in(data, size);
  const std::uint8_t mode = in.Take<std::uint8_t>();
  const int record = in.Take<std::uint8_t>() % 4 + 1;
  harness.Answer(in.TakeBytes(2));
  const std::string bytes = mode & 1 ? RecordsFile(in) : in.TakeRest();
  harness.WriteFile("frames.dat", bytes);
  const std::string path = harness.PathOf("frames.dat");
  // Each input is a new file: a cache from the previous one must not count.
  TFrame<short>::ForgetRecordCache();

  CheckHeaderBlockStores(std::string_view(bytes).substr(0, morvane::kHeaderBlockSize));
  FileHeaderVersion(path.c_str());
  TFrame<short>& frame = *objects.frame;
  for (int r = 1; r <= record; ++r) {
    if (frame.Load345(path.c_str(), r) == OKAY) CheckLoaded(frame);
  }
  if (frame.Load(path.c_str(), record) == OKAY) CheckLoaded(frame);

  if (mode & 2) {
    LoadSaveStruct load = objects.config->GetLoadSave();
    std::snprintf(load.FileName, sizeof load.FileName, "%s", path.c_str());
    load.StartRecord = record;
    if (objects.store->Load(load) == OKAY) {
      if (objects.config->GetMaxNumberFrames() > objects.config->RecordsInFile(path.c_str())) {
        fuzz_kit::Fail("a frame set holds more frames than its file has records");
      }
    }
  }
  if (mode & 4) objects.store->LoadGain(path.c_str());
  harness.Settle();
  return 0;
}

void BeamFuzzMakeSeeds(const std::filesystem::path& folder) {
  Objects& objects = TheObjects();
  fuzz_kit::MorvaneHarness& harness = fuzz_kit::MorvaneHarness::Get();
  // Real frame files, written by the frame's own Save: two records of 4 x 3
  // pixels, and a gain file of values within 0..2.
  TFrame<short>& frame = *objects.frame;
  frame.header->Capture.CaptureSize = POINT{4, 3};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) frame.p[y][x] = static_cast<short>(x + 10 * y);
  }
  const std::string path = harness.PathOf("seed.dat");
  const auto saved = [&]() {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  if (frame.Save(path.c_str(), false) != 0 || frame.Save(path.c_str(), true) != 0) fuzz_kit::Fail("seed save");
  const std::string two_records = saved();
  const auto with_mode = [](std::uint8_t mode, std::uint8_t record, const std::string& file) {
    return std::string{static_cast<char>(mode), static_cast<char>(record), '\0', '\0'} + file;
  };
  fuzz_kit::WriteSeed(folder, "two-records", with_mode(2, 1, two_records));
  fuzz_kit::WriteSeed(folder, "second-record", with_mode(0, 1, two_records));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) frame.p[y][x] = static_cast<short>(x);
  }
  if (frame.Save(path.c_str(), false) != 0) fuzz_kit::Fail("seed save");
  fuzz_kit::WriteSeed(folder, "gain", with_mode(4, 0, saved()));

  // The same as compact records: the header text, then the pixels.
  const std::string block = two_records.substr(0, morvane::kHeaderBlockSize);
  const std::string text = block.substr(0, block.find_last_not_of(' ') + 1);
  fuzz_kit::FuzzScript records;
  records.Put<std::uint8_t>(3).Put<std::uint8_t>(2).Put<std::uint16_t>(0).Put<std::uint8_t>(2);
  records.PutText(text).Put<std::uint16_t>(24).PutRest(std::string(24, '\x01'));
  records.PutText(text).Put<std::uint16_t>(10).PutRest(std::string(10, '\x02'));  // cut short
  fuzz_kit::WriteSeed(folder, "records", records.bytes());

  // A file of an earlier release: a binary header area in front of the pixels.
  std::string old(kOldHeaderArea, '\0');
  old.replace(0, 5, "m3.02");
  fuzz_kit::WriteSeed(folder, "binary-302", with_mode(0, 1, old + std::string(24, '\x01')));
  fuzz_kit::WriteSeed(folder, "foreign", with_mode(2, 1, "[FST]\r\nVersion=x1.0\r\n"));
  harness.Settle();
}
