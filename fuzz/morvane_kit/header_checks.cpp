#include "fuzz/morvane_kit/header_checks.h"

#include <memory>
#include <string>

#include "fuzz/kit/fuzz_kit.h"
#include "morvane/frame_files/frame_header_text.h"

namespace fuzz_kit {

void CheckHeaderReadsBack(const ZEVHeader& header) {
  auto loaded = std::make_unique<ZEVHeader>(header);
  morvane::ParseHeaderBlock(morvane::FormatHeaderBlock(header), *loaded);
  const std::string block = morvane::FormatHeaderBlock(*loaded);
  auto again = std::make_unique<ZEVHeader>(*loaded);
  morvane::ParseHeaderBlock(block, *again);
  if (morvane::FormatHeaderBlock(*again) != block) Fail("a header's block does not read back to itself");
}

}  // namespace fuzz_kit
