// The node's records and routines as the host calls them.
//
// The host reads NodeHeader through GetLVSBHeader and calls the routines of
// NodeEntryTable by position. NodeHeader keeps the order and meaning of its
// five words (0, 0, "CIN ", 4, the entry table's address); the address word is
// pointer-sized, so on a 64-bit build it sits at offset 16 as 8 bytes and the
// record is 24 bytes, and on a 32-bit build it is the fifth 32-bit word.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixolet/lv_types.h"
#include "platform/win/windef.h"

namespace pixolet {

struct NodeEntryTable {
  MgErr (*slot0)();                                              // does nothing
  MgErr (*slot1)();                                              // does nothing
  MgErr (*slot2)();                                              // does nothing
  MgErr (*run)(UHandle input, UHandle pixels, UHandle colours);  // slot 3: NodeRun
  MgErr (*load)(void* instance_data);                            // slot 4: NodeLoad
  MgErr (*slot5)(void* argument);                                // does nothing
  MgErr (*slot6)();                                              // does nothing
  MgErr (*properties)(std::int32_t code, std::int32_t* value);   // slot 7: NodeProperties
};
static_assert(sizeof(NodeEntryTable) == 8 * sizeof(void*));
static_assert(offsetof(NodeEntryTable, run) == 3 * sizeof(void*));
static_assert(offsetof(NodeEntryTable, properties) == 7 * sizeof(void*));

struct NodeHeader {
  std::uint32_t zero0;                // offset 0: 0
  std::uint32_t zero1;                // offset 4: 0
  char signature[4];                  // offset 8: "CIN " (0x43 0x49 0x4E 0x20)
  std::uint32_t revision;             // offset 12: 4
  const NodeEntryTable* entry_table;  // offset 16: pointer-sized
};
static_assert(offsetof(NodeHeader, signature) == 8);
static_assert(offsetof(NodeHeader, revision) == 12);
static_assert(offsetof(NodeHeader, entry_table) == 16);
static_assert(sizeof(NodeHeader) == 16 + sizeof(void*));

// Turns the stored bitmap in `input` into the pixel array (rows, columns, the
// bytes as stored) and the colour table (256 palette entries as u32).
MgErr NodeRun(UHandle input, UHandle pixels, UHandle colours);
MgErr NodeLoad(void* instance_data);
// Property 0 (reentrancy): writes 1, the node being reentrant.
MgErr NodeProperties(std::int32_t code, std::int32_t* value);

}  // namespace pixolet

#define PIXOLET_EXPORT __attribute__((visibility("default")))

extern "C" {
// Returns the node's header record.
PIXOLET_EXPORT const pixolet::NodeHeader* GetLVSBHeader();
// Remembers the module in which to look up manager functions; returns it.
PIXOLET_EXPORT HMODULE SetLVRTModule(HMODULE module);
}
