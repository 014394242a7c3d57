// Remote-command reception: what is offered to the configuration object, and
// which handles are mapped and closed.
#include <gmock/gmock.h>

#include <cstring>
#include <vector>

#include "morvane/client/remote_mappings.h"
#include "morvane/client/tests/commands_fixture.h"
#include "morvane/records/messages.h"
#include "platform/owl/event_handler.h"
#include "platform/win/kernel/event.h"
#include "platform/win/kernel/last_error.h"
#include "platform/win/shared_memory.h"

namespace client_test {
namespace {

using ::testing::ElementsAre;

// A receiver that lists two remote commands and reads what their data hold.
class Receiver : public TEventHandler {
 public:
  struct Offer {
    UINT msg;
    bool with_data;
    std::string text;
    LPARAM value;
    bool operator==(const Offer&) const = default;
  };
  LRESULT Ldc(WPARAM data, LPARAM value) { return Take(morvane::kRemoteLDC, data, value); }
  LRESULT Pff(WPARAM data, LPARAM value) { return Take(morvane::kRemotePFF, data, value); }
  std::vector<Offer> offers;

 private:
  LRESULT Take(UINT msg, WPARAM data, LPARAM value) {
    auto* block = reinterpret_cast<char*>(data);
    offers.push_back(Offer{msg, block != nullptr, block ? std::string(block) : std::string(), value});
    if (block) std::strcpy(block, "answered");  // the view is writable
    return 0;
  }
  DECLARE_RESPONSE_TABLE(Receiver);
};

DEFINE_RESPONSE_TABLE1(Receiver, TEventHandler)
EV_MESSAGE(morvane::kRemoteLDC, Ldc), EV_MESSAGE(morvane::kRemotePFF, Pff), END_RESPONSE_TABLE;

// A named mapping of 4 KiB holding `text`, and a second handle to it that
// stays with the test.
struct Mapping {
  explicit Mapping(const char* name, const char* text) {
    handle = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name);
    watcher = OpenFileMapping(FILE_MAP_ALL_ACCESS, FALSE, name);
    view = static_cast<char*>(MapViewOfFile(watcher, FILE_MAP_WRITE, 0, 0, 0));
    std::strcpy(view, text);
  }
  ~Mapping() {
    UnmapViewOfFile(view);
    CloseHandle(watcher);
    if (handle) CloseHandle(handle);
  }
  HANDLE handle;
  HANDLE watcher;
  char* view;
};

// An open mapping handle can be mapped.
bool IsOpen(HANDLE handle) {
  void* view = MapViewOfFile(handle, FILE_MAP_READ, 0, 0, 0);
  if (!view) return false;
  UnmapViewOfFile(view);
  return true;
}

TEST(RemoteReception, AHandedOverMappingIsMappedOfferedAndClosed) {
  Receiver receiver;
  Mapping data("RemoteData1", "LDC c:/run.cfg");
  morvane::client::HandOverRemoteMapping(data.handle);
  morvane::client::ReceiveRemoteCommand(&receiver, morvane::kRemoteLDC, data.handle, 17);
  EXPECT_THAT(receiver.offers, ElementsAre(Receiver::Offer{morvane::kRemoteLDC, true, "LDC c:/run.cfg", 17}));
  EXPECT_STREQ(data.view, "answered");
  EXPECT_FALSE(IsOpen(data.handle));
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(data.handle));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  data.handle = nullptr;
}

TEST(RemoteReception, ANullHandleIsOfferedWithoutData) {
  Receiver receiver;
  morvane::client::HandOverRemoteMapping(nullptr);
  morvane::client::ReceiveRemoteCommand(&receiver, morvane::kRemoteLDC, nullptr, -3);
  morvane::client::ReceiveRemoteCommand(&receiver, morvane::kRemoteSDC, nullptr, 0);  // not listed: no effect
  morvane::client::ReceiveRemoteCommand(nullptr, morvane::kRemoteLDC, nullptr, 0);    // no receiver yet
  EXPECT_THAT(receiver.offers, ElementsAre(Receiver::Offer{morvane::kRemoteLDC, false, "", -3}));
}

TEST(RemoteReception, AHandleThatWasNotHandedOverIsNeitherMappedNorClosed) {
  // As a peer could post the number of one of the program's own handles.
  Receiver receiver;
  Mapping own("ProgramOwn", "kept");
  morvane::client::ReceiveRemoteCommand(&receiver, morvane::kRemoteLDC, own.handle, 0);
  EXPECT_THAT(receiver.offers, ElementsAre(Receiver::Offer{morvane::kRemoteLDC, false, "", 0}));
  EXPECT_TRUE(IsOpen(own.handle));
  EXPECT_STREQ(own.view, "kept");
  // A value that names nothing at all.
  morvane::client::ReceiveRemoteCommand(&receiver, morvane::kRemoteLDC,
                                        reinterpret_cast<HANDLE>(std::uintptr_t{0x7ffff}), 0);
  EXPECT_EQ(receiver.offers.size(), 2u);
}

TEST(RemoteReception, AHandedOverHandleThatCannotBeMappedIsStillClosed) {
  Receiver receiver;
  HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  morvane::client::HandOverRemoteMapping(event);
  morvane::client::ReceiveRemoteCommand(&receiver, morvane::kRemotePFF, event, 5);
  EXPECT_THAT(receiver.offers, ElementsAre(Receiver::Offer{morvane::kRemotePFF, false, "", 5}));
  EXPECT_FALSE(CloseHandle(event));
  // Taken once: a second message with the same number finds it gone.
  EXPECT_FALSE(morvane::client::TakeRemoteMapping(event));
}

TEST_F(ClientTest, EveryRemoteCommandMessageReachesTheReception) {
  // The configuration object lists none of them: each command only releases
  // its mapping.
  for (UINT msg : {morvane::kRemoteLDC, morvane::kRemotePRN, morvane::kRemoteAPT, morvane::kRemotePSW,
                   morvane::kRemotePFF, morvane::kRemotePFF + 2, morvane::kRemotePFFLast, morvane::kRemoteCAL,
                   morvane::kRemoteIDN, morvane::kRemoteORG, morvane::kRemoteZMM}) {
    Mapping data("RemoteData2", "x");
    morvane::client::HandOverRemoteMapping(data.handle);
    SendMessage(client_->GetHandle(), msg, reinterpret_cast<WPARAM>(data.handle), 1);
    EXPECT_FALSE(IsOpen(data.handle)) << std::hex << msg;
    data.handle = nullptr;
  }
  // The gaps between the command numbers: the handle stays handed over and open.
  for (UINT msg : {0x250Au, 0x2510u, 0x2518u, 0x2527u, 0x260Au}) {
    Mapping data("RemoteData3", "x");
    morvane::client::HandOverRemoteMapping(data.handle);
    SendMessage(client_->GetHandle(), msg, reinterpret_cast<WPARAM>(data.handle), 1);
    EXPECT_TRUE(morvane::client::TakeRemoteMapping(data.handle)) << std::hex << msg;
  }
}

}  // namespace
}  // namespace client_test
