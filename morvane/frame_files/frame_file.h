// What every frame file shares, apart from the frames that read and write it:
// the kinds of file the reader knows, the results of a load, the header flags
// the file handles, the size of a frame, and the two reads that need no frame
// (the kind of a file and one record header).
//
// A frame file is a plain sequence of records with no file header: each record
// is a 16,384-byte header block (the header as INI text, padded with spaces)
// followed by rows x columns signed 16-bit little-endian pixels, row 0 first.
// Files of earlier releases carry binary headers (old_frame_headers.h); one
// foreign format carries INI headers that are not interpreted.
//
//   const HEADER_VERSION version = FileHeaderVersion("run.dat");
//   ZEVHeader header;
//   if (morvane::ReadRecordHeader(handle, version, &header, nullptr)) ...
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "morvane/records/frame_header.h"
#include "platform/win/kernel/windef.h"

// The kind of a frame file, from its first record.
enum HEADER_VERSION {
  VERSION_ERROR = 0,  // not a frame file
  vFalcory = 1,       // foreign records with an INI header; the header is not interpreted
  v290 = 2,           // binary headers of earlier releases
  v300 = 3,
  v301 = 4,
  v302 = 5,
  v400 = 6,  // the current format
};

// The result of loading a frame.
enum FILE_ERROR {
  OPEN_ERROR = -10,
  READ_ERROR = -9,
  CAMERACODE_ERROR = -8,  // taken with another camera file
  RESOLUTION_ERROR = -7,  // taken at another camera resolution
  SIZE_ERROR = -6,
  TYPE_ERROR = -5,        // not a frame file, or an older letter-format data file
  RECORD_ERROR = -4,      // no such record
  SIMULATION_ERROR = -3,  // a real frame while the program simulates its board
  FRAME_ERROR = -2,
  OKAY = 0,
};

// Bits of the header's Flags handled by the frame file (others pass unchanged).
inline constexpr std::int32_t kFrameDemo = 1;              // made by the simulated board
inline constexpr std::int32_t kFrameComment = 2;           // CommentLine holds a comment
inline constexpr std::int32_t kFrameGeneratedComment = 4;  // the comment was made at load; never saved

// The version text of frames of this program.
inline constexpr char kFrameVersionText[] = "m4.00";

namespace morvane {

// The size of every frame of the store; no record of a file is larger.
inline constexpr int kFrameRows = 2048;
inline constexpr int kFrameCols = 2048;

// Reads one record header of that kind at the handle's position into `target`
// (zeroed first); false when it cannot be read whole. A foreign record's
// header is not interpreted: `target` gets a copy of `own` (the reading
// frame's header; zeroes when null) and the block is skipped.
bool ReadRecordHeader(HANDLE handle, HEADER_VERSION version, ZEVHeader* target, const ZEVHeader* own);

// The same from bytes already read from the record's start (a foreign header
// needs none); false when they are fewer than the header needs.
bool RecordHeaderFromBytes(std::string_view bytes, HEADER_VERSION version, ZEVHeader* target, const ZEVHeader* own);

// The bytes a record header of that kind takes in the file.
std::size_t RecordHeaderBytes(HEADER_VERSION version);

}  // namespace morvane

// The kind of the file, from its first record.
HEADER_VERSION FileHeaderVersion(const char* file);
// The same from the file's first bytes (up to one header block).
HEADER_VERSION HeaderVersionOfBlock(std::string_view block);
