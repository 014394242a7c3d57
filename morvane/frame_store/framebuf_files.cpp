// TFrameBuffer: loading frame sets from frame files, saving them, dropped
// files and gain files.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "morvane/config/config.h"
#include "morvane/frame_store/frame_memory.h"
#include "morvane/frame_store/framebuf.h"
#include "morvane/lib/int_math.h"
#include "morvane/frame_files/data_file.h"
#include "morvane/config/neighbours.h"
#include "platform/owl/bags.h"
#include "platform/owl/file_droplet.h"
#include "platform/ui/message_box.h"
#include "platform/win/post.h"
#include "platform/win/waiting_messages.h"

namespace {

// A text field of a settings record, which need not hold a terminator.
std::string FieldText(const char* field, std::size_t size) { return std::string(field, strnlen(field, size)); }

// A progress of `done` out of `total` in whole percent.
int Percent(int done, int total) { return static_cast<int>(static_cast<double>(done) / total * 100 + 0.5); }

// A double from a file as an int, held to the int range.
std::int32_t RoundToInt(double value) {
  if (!(value == value)) return 0;
  return morvane::Saturate(static_cast<std::int64_t>(std::clamp(std::trunc(value), -1e18, 1e18)));
}

// The M2 description of the settings, put into a loaded frame's header.
void CopyM2Description(ZEVHeader& header, const M2Struct& m2, const ComputationsStruct& comp) {
  M2Header& target = header.M2;
  std::memcpy(target.LaserModel, m2.LaserModel, sizeof target.LaserModel);
  std::memcpy(target.SerialNumber, m2.SerialNumber, sizeof target.SerialNumber);
  std::memcpy(target.Comment, m2.Comment, sizeof target.Comment);
  target.WaveLength = m2.WaveLength;
  target.FocalLength = m2.FocalLength;
  target.M2Mode = m2.M2Mode;
  target.AfterLens = m2.AfterLens;
  target.KDisplay = m2.KDisplay;
  target.LaserLocation = m2.LaserLocation;
  target.ZLens = m2.ZLens;
  target.BeamWidthMethod = comp.BeamWidthMethod;
  target.ClipLow = comp.ClipLow;
  target.ClipHigh = comp.ClipHigh;
  target.Multiplier = comp.Multiplier;
}

}  // namespace

// The number of frames is taken from the records the file really holds from
// StartRecord on, and a file that needs more frames than the machine can
// hold is refused before anything is allocated. n follows the records that
// loaded: a record that fails is not part of the set, and when none loads the
// store keeps the set it had.
FILE_ERROR TFrameBuffer::RecordsToLoad(const std::string& file, int first_record, int& limit) {
  if (first_record < 1) return RECORD_ERROR;
  const int in_file = Config->RecordsInFile(file.c_str());
  if (in_file <= 0) {
    // Nothing to load: the frame reader says why (no file, no frame file,
    // another camera, a first record that cannot be read).
    TFrame<short> probe(0, 0, Config);
    const FILE_ERROR why = probe.Load(file.c_str(), 1);
    return why != OKAY ? why : READ_ERROR;
  }
  limit = in_file - (first_record - 1);
  if (limit <= 0) return RECORD_ERROR;
  if (limit > MaxFrameArray) {
    if (limit > morvane::MaxFrameObjects()) return FRAME_ERROR;
    AllocateFrameBuffer(limit);
    if (limit > MaxFrameArray) return FRAME_ERROR;
  }
  return OKAY;
}

void TFrameBuffer::DescribeLoaded(int frame_number, int record, const std::string& file, HEADER_VERSION version,
                                  const M2Struct& m2, const ComputationsStruct& comp) {
  ZEVHeader& header = *GetInfo(frame_number);
  if ((header.Flags & kFrameComment) == 0) {
    const std::string_view name = morvane::NamePart(file);
    const std::string_view extension = morvane::ExtensionPart(file);
    std::snprintf(header.CommentLine, sizeof header.CommentLine, "<Frame %d:  %.*s%.*s, record %d>", frame_number,
                  static_cast<int>(name.size()), name.data(), static_cast<int>(extension.size()), extension.data(),
                  record + 1);
    header.Flags |= kFrameGeneratedComment;
  }
  if (version == vFalcory) {
    CopyM2Description(header, m2, comp);
    header.Aperture.DrawShape = morvane::draw_shape::kNone;
    if (morvane::MDIClientServices* client = Config->GetClient()) {
      PostMessage(client->ClientHandle(), morvane::kResultsReady, morvane::kResultsReady, morvane::kStageComplete);
    }
    // The client handles what waits for it (the frame's results) before
    // the next record is read.
    winlayer::PumpWaitingMessages();
  } else if (header.M2.WaveLength == 0.0) {
    CopyM2Description(header, m2, comp);
    header.Aperture.DrawShape = morvane::draw_shape::kNone;
  }
}

FILE_ERROR TFrameBuffer::Load(LoadSaveStruct& load) {
  const std::string file = FieldText(load.FileName, sizeof load.FileName);
  const int first_record = load.StartRecord;
  int limit = 0;
  if (const FILE_ERROR refused = RecordsToLoad(file, first_record, limit); refused != OKAY) return refused;

  const int frames_before = Config->GetMaxNumberFrames();
  Config->SetMaxNumberFrames(1);
  const std::unique_ptr<morvane::StatusOpServices> status =
      morvane::MakeStatusOp({Config->GetClient(), morvane::kStatusOpResource, "File | Load Status"});
  int frame_number = 1;
  const HEADER_VERSION version = FileHeaderVersion(file.c_str());
  const M2Struct m2 = Config->GetM2();
  const ComputationsStruct comp = Config->GetComputations();

  FILE_ERROR result = OKAY;
  int loaded = 0;
  for (int record = 0; record < limit; ++record) {
    status->SetValue(Percent(record + 1, limit));
    TFrame<short>* frame = GetFramePtr(frame_number);
    result = frame ? frame->Load(file.c_str(), first_record + record) : FRAME_ERROR;
    if (result != OKAY) break;
    if (loaded++ == 0) {
      // The frames are measured without the drawn aperture.
      ApertureStruct aperture = Config->GetAperture();
      aperture.DrawShape = morvane::draw_shape::kNone;
      Config->SetAperture(aperture);
    }
    ValidateFrame(frame_number, true);
    DescribeLoaded(frame_number, record, file, version, m2, comp);
    if (record + 1 < limit) Config->SetMaxNumberFrames(record + 2);
    frame_number = Config->GetNextFrame(frame_number);
  }

  if (loaded == 0) {
    Config->SetMaxNumberFrames(frames_before);
    return result;
  }
  if (result != OKAY) {
    // The frame of the failed record was counted in n before it was read.
    Config->SetMaxNumberFrames(loaded);
    if (frame_number >= 1 && frame_number <= MaxFrameArray) FrameArrayFlags[frame_number - 1] = 0;
  }
  FinishLoad(loaded, version);
  return result;
}

void TFrameBuffer::FinishLoad(int loaded, HEADER_VERSION version) {
  const ZEVHeader& header = *GetInfo(1);
  M2Struct m2 = Config->GetM2();
  ComputationsStruct comp = Config->GetComputations();
  if (version != vFalcory) {
    comp.BeamWidthMethod = header.M2.BeamWidthMethod;
    comp.ClipLow = header.M2.ClipLow;
    comp.ClipHigh = header.M2.ClipHigh;
    comp.Multiplier = header.M2.Multiplier;
    Config->SetComputations(comp);
    std::memcpy(m2.LaserModel, header.M2.LaserModel, sizeof m2.LaserModel);
    std::memcpy(m2.SerialNumber, header.M2.SerialNumber, sizeof m2.SerialNumber);
    std::memcpy(m2.Comment, header.M2.Comment, sizeof m2.Comment);
    m2.LaserModel[sizeof m2.LaserModel - 1] = '\0';
    m2.SerialNumber[sizeof m2.SerialNumber - 1] = '\0';
    m2.Comment[sizeof m2.Comment - 1] = '\0';
    m2.WaveLength = header.M2.WaveLength;
    m2.FocalLength = RoundToInt(header.M2.FocalLength);
    m2.LaserLocation = header.M2.LaserLocation;
    m2.ZLens = RoundToInt(header.M2.ZLens);
    Config->SetM2(m2);
  }
  if (morvane::ComputationsServices* compute = Config->GetCompute()) {
    compute->ResetStatistics();
    compute->M2Process(loaded, false);
  }
  if (morvane::M2PlotWindowServices* plot = Config->GetM2PlotWindow()) {
    plot->SetComputations(comp);
    plot->SetM2(m2);
    plot->PlotCurve(true);
  }
}

FILE_ERROR TFrameBuffer::Load(TIBagAsVector<TFileDroplet>& files) {
  if (Config->GetRunning()) {
    Config->QuorveldMessageBox("I canno' load a file while she's runnin' Cap'ain!!!", "", MB_ICONHAND);
    return OPEN_ERROR;
  }
  const TFileDroplet* dropped = files[0];
  if (!dropped) return OPEN_ERROR;
  LoadSaveStruct load{};
  // A name that does not fit the record would name another file.
  if (std::strlen(dropped->GetName()) >= sizeof load.FileName) return OPEN_ERROR;
  std::strcpy(load.FileName, dropped->GetName());
  load.StartRecord = 1;
  if (Config->CheckFile(load.FileName, true) == 2) return OPEN_ERROR;
  return Load(load);
}

int TFrameBuffer::Save(LoadSaveStruct& save) {
  const std::string file = FieldText(save.FileName, sizeof save.FileName);
  // Without a frame in the ring the loop below writes nothing; the user who
  // named a file is told so rather than left with no file.
  if (Config->GetMaxNumberFrames() < 1) {
    Config->QuorveldMessageBox("There are no frames to save.  Save aborted", file.c_str(), MB_ICONHAND);
    return OPEN_ERROR;
  }
  const std::unique_ptr<morvane::StatusOpServices> status =
      morvane::MakeStatusOp({Config->GetClient(), morvane::kStatusOpResource, "File | Save Status"});
  int frame_number = 1;
  const int limit = Config->GetMaxNumberFrames();
  int result = 0;
  for (int record = 0; record < limit; ++record) {
    status->SetValue(Percent(record + 1, limit));
    TFrame<short>* frame = GetFramePtr(frame_number);
    if (!frame) {
      char text[64];
      std::snprintf(text, sizeof text, "Frame %d contains no data.  Save aborted", frame_number);
      Config->QuorveldMessageBox(text, file.c_str(), MB_ICONHAND);
      return OPEN_ERROR;
    }
    result = static_cast<int>(frame->Save(file.c_str(), save.Append));
    save.Append = true;
    if (result != 0) {
      if (result > 0) {
        Config->QuorveldMessageBox(morvane::SystemErrorText(static_cast<DWORD>(result)).c_str(), file.c_str(),
                                   MB_ICONHAND);
      }
      return result;
    }
    frame_number = Config->GetNextFrame(frame_number);
  }
  return result;
}

// The file is read and checked in the temporary frame; only a gain frame that
// passed goes into the gain frame.
FILE_ERROR TFrameBuffer::LoadGain(const char* filename) {
  if (!TemporaryFrame || !GainFrame) {
    Config->QuorveldMessageBox("Error reading Gain file.", filename, MB_ICONHAND);
    return FRAME_ERROR;
  }
  const FILE_ERROR result = TemporaryFrame->Load(filename, 1);
  if (result != OKAY) {
    Config->QuorveldMessageBox("Error reading Gain file.", filename, MB_ICONHAND);
    return result;
  }
  // Gain 2.0 in the gain frame's fixed point. The fraction may come from an
  // older file's header, which carries it unchecked: it is limited before the
  // one is added.
  const int fraction = GainFrame->header->PixelBitsFraction;
  const int exponent = std::clamp(fraction, -1, 29) + 1;
  const std::int32_t max_gain = std::int32_t{1} << exponent;
  const int rows = DataRows(*TemporaryFrame);
  const int cols = DataCols(*TemporaryFrame);
  bool over = false;
  bool under = false;
  for (int y = 0; y < rows && !over && !under; ++y) {
    const short* row = TemporaryFrame->p[y];
    for (int x = 0; x < cols; ++x) {
      under = under || row[x] < 0;
      over = over || row[x] > max_gain;
    }
  }
  if (over) {
    Config->QuorveldMessageBox(
        "Some value in the Gain file is greater than maximum allowed value of 2.  Load Gain Aborted.", "Load Gain",
        MB_ICONHAND);
    return SIZE_ERROR;
  }
  if (under) {
    Config->QuorveldMessageBox("Some value in the Gain file is less than 0.  Load Gain Aborted.", "Load Gain",
                               MB_ICONHAND);
    return SIZE_ERROR;
  }
  *GainFrame->header = *TemporaryFrame->header;
  for (int y = 0; y < rows; ++y) {
    std::memcpy(GainFrame->p[y], TemporaryFrame->p[y], static_cast<std::size_t>(cols) * sizeof(short));
  }
  return OKAY;
}
