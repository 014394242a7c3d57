// The exported header record, the entry table and the node's small routines.
// The library needs no entry routine: on load and unload there is nothing to do.
#include "pixolet/manager_binding.h"
#include "pixolet/node.h"

namespace pixolet {
namespace {

MgErr DoNothing() { return kNoErr; }
MgErr DoNothingWith(void*) { return kNoErr; }

constexpr std::int32_t kReentrancyProperty = 0;
constexpr std::int32_t kReentrant = 1;

constexpr NodeEntryTable kEntryTable = {
    DoNothing, DoNothing, DoNothing, NodeRun, NodeLoad, DoNothingWith, DoNothing, NodeProperties,
};

// Filled in when the library is loaded, so the host reads a finished record
// from any thread.
constexpr NodeHeader kNodeHeader = {0, 0, {'C', 'I', 'N', ' '}, 4, &kEntryTable};

}  // namespace

MgErr NodeLoad(void*) { return kNoErr; }

MgErr NodeProperties(std::int32_t code, std::int32_t* value) {
  if (code != kReentrancyProperty) return kNotSupported;
  *value = kReentrant;
  return kNoErr;
}

}  // namespace pixolet

const lvhost::NodeHeader* GetLVSBHeader() { return &pixolet::kNodeHeader; }

HMODULE SetLVRTModule(HMODULE module) { return pixolet::SetManagerModule(module); }
