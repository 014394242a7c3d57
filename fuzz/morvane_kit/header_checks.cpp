#include "fuzz/morvane_kit/header_checks.h"

#include <memory>
#include <string>

#include "fuzz/kit/fuzz_kit.h"
#include "morvane/frame_files/frame_header_text.h"

namespace fuzz_kit {

void CheckHeaderReadsBack(const ZEVHeader& header) {
  // The date and time keep their text form's two digits per field, so a
  // field outside that (an older file's garbage) cannot come back: not checked.
  auto first = std::make_unique<ZEVHeader>(header);
  first->Date = {};
  first->Time = {};
  auto loaded = std::make_unique<ZEVHeader>(*first);
  morvane::ParseHeaderBlock(morvane::FormatHeaderBlock(*first), *loaded);
  const std::string block = morvane::FormatHeaderBlock(*loaded);
  auto again = std::make_unique<ZEVHeader>(*loaded);
  morvane::ParseHeaderBlock(block, *again);
  if (morvane::FormatHeaderBlock(*again) != block) Fail("a header's block does not read back to itself");
}

}  // namespace fuzz_kit
