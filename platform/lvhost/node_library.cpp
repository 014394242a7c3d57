/*
 * Loads a node library, checks the header it hands out and forwards host calls to the routines in
 * its entry table. Open yields either a node or an error text, and the node then owns the module
 * until its destructor frees it. Every routine is reached through the stored header, so no call
 * may outlast the object.
 */
#include "platform/lvhost/node_library.h"

#include <cstring>

#include "platform/win/kernel/last_error.h"
#include "platform/win/module.h"

namespace lvhost {
namespace {

// The order matters: null is ruled out before any field is read. The signature has no terminating
// zero, hence memcmp over four bytes.
bool IsNodeHeader(const NodeHeader* header) {
  return header && header->zero0 == 0 && header->zero1 == 0 && std::memcmp(header->signature, "CIN ", 4) == 0 &&
         header->revision == 4 && header->entry_table;
}

}  // namespace

NodeOpenResult NodeLibrary::Open(std::string_view name) {
  const std::string text(name);
  HMODULE module = LoadLibrary(text.c_str());
  if (!module)
    return {nullptr, "cannot load node library '" + text + "' (error " + std::to_string(GetLastError()) + ")"};
  auto get_header = winlayer::ProcAs<GetNodeHeaderRoutine>(GetProcAddress(module, "GetLVSBHeader"));
  const NodeHeader* header = get_header ? get_header() : nullptr;
  if (!IsNodeHeader(header)) {
    // From here the header must not be read again; the message below only tests whether the export
    // was found.
    FreeLibrary(module);
    return {nullptr, get_header ? "'" + text + "' has no node header" : "'" + text + "' exports no GetLVSBHeader"};
  }
  return {std::unique_ptr<NodeLibrary>(new NodeLibrary(module, header)), ""};
}

NodeLibrary::~NodeLibrary() { FreeLibrary(module_); }

// The export is optional here: without it the node is told nothing and the result is null.
HMODULE NodeLibrary::SetRuntimeModule(HMODULE runtime) {
  auto set_module = winlayer::ProcAs<SetRuntimeModuleRoutine>(GetProcAddress(module_, "SetLVRTModule"));
  return set_module ? set_module(runtime) : nullptr;
}

MgErr NodeLibrary::Run(UHandle input, UHandle first_output, UHandle second_output) {
  return header_->entry_table->run(input, first_output, second_output);
}

MgErr NodeLibrary::Load(void* instance_data) { return header_->entry_table->load(instance_data); }

MgErr NodeLibrary::Properties(std::int32_t code, std::int32_t* value) {
  return header_->entry_table->properties(code, value);
}

// Slots 3, 4, 5 and 7 take arguments, so they get kArgErr here without a call, as does any number
// outside the table.
MgErr NodeLibrary::CallEmptySlot(int slot) {
  const NodeEntryTable& table = *header_->entry_table;
  switch (slot) {
    case 0:
      return table.slot0();
    case 1:
      return table.slot1();
    case 2:
      return table.slot2();
    case 6:
      return table.slot6();
    default:
      return kArgErr;
  }
}

MgErr NodeLibrary::CallSlot5(void* argument) { return header_->entry_table->slot5(argument); }

}  // namespace lvhost
