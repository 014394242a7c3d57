#include "platform/win/internal/socket_transport.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/win/internal/dispatch.h"
#include "platform/win/kernel/internal/parker.h"
#include "platform/win/internal/transport_links.h"
#include "platform/win/kernel/internal/unix_socket.h"
#include "platform/win/internal/wire.h"
#include "platform/win/kernel/last_error.h"

namespace winlayer::internal {
namespace {

// Connections other processes may hold open to us at once.
constexpr std::size_t kMaxServingLinks = 256;

// The value a handle of another process has on the wire; none for values no
// window of any process can have.
std::optional<std::uint32_t> WireHandle(HWND hwnd) {
  const auto value = reinterpret_cast<std::uintptr_t>(hwnd);
  if (value == 0 || value > 0xFFFFFFFF) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

HWND HandleOf(std::int64_t value) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value)); }

// A WM_COPYDATA block that arrived, kept until the receiving window answered.
struct CopiedBlock {
  std::vector<std::byte> bytes;
  COPYDATASTRUCT data{};
};

// What a thread that asked learns: none when no process has the window (or
// its process went away); the refusal's error is set as the last error.
enum class Outcome { kAnswered, kNoWindow, kRefused };

Outcome Judge(const std::optional<wire::ReplyBody>& reply) {
  if (!reply || reply->status == static_cast<std::uint32_t>(wire::Status::kNoWindow)) return Outcome::kNoWindow;
  if (reply->status == static_cast<std::uint32_t>(wire::Status::kRefused)) {
    SetLastError(reply->error);
    return Outcome::kRefused;
  }
  return Outcome::kAnswered;
}

class Transport final : public RemoteWindows {
 public:
  Transport() : wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    std::thread([this] { Run(); }).detach();
  }

  std::optional<BOOL> Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  std::optional<LRESULT> Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  bool Exists(HWND hwnd) override;
  HWND Find(LPCSTR class_name, LPCSTR window_name) override;
  void ServeWindows() override;

  // At exit: removes our socket, so nobody tries it again.
  void Unlink();

 private:
  // Follows the layer home to its current run folder; false when that folder
  // cannot be used.
  bool FollowHome();
  void ListenLocked();
  void Wake();

  std::vector<pid_t> OtherProcesses();
  std::shared_ptr<AskingLink> LinkTo(pid_t pid);
  // The link to the process that has the window, asking around if need be.
  std::shared_ptr<AskingLink> OwnerOf(std::uint32_t hwnd);
  std::optional<pid_t> KnownOwner(std::uint32_t hwnd);
  void Remember(std::uint32_t hwnd, pid_t pid);
  void Forget(std::uint32_t hwnd);
  // Asks and waits for the answer without delivering messages: the other
  // process's transport thread answers it by itself.
  static std::optional<wire::ReplyBody> AskAndWait(AskingLink& link,
                                                   const std::function<wire::OutFrame(std::uint32_t)>& encode);

  // The transport's thread.
  void Run();
  void Accept(int listener);
  bool Serve(const std::shared_ptr<ServingLink>& link, const wire::Request& request);
  void Drop(const std::shared_ptr<AskingLink>& link);

  std::mutex mutex_;
  std::filesystem::path folder_;  // the run folder followed; empty before the first call
  bool serving_ = false;          // the process has windows
  UniqueFd listener_;
  std::map<pid_t, std::shared_ptr<AskingLink>> links_;
  std::unordered_map<std::uint32_t, pid_t> owners_;  // windows of other processes met so far
  std::vector<UniqueFd> retired_listeners_;          // closed by the transport's thread
  std::vector<std::shared_ptr<AskingLink>> retired_links_;
  const UniqueFd wake_;

  std::vector<std::shared_ptr<ServingLink>> served_;  // transport's thread only
};

Transport& TheTransport() {
  static Transport* transport = new Transport;  // lives until exit: its thread runs until then
  return *transport;
}

bool Transport::FollowHome() {
  const std::optional<std::filesystem::path> folder = SocketFolder();
  if (!folder) return false;
  std::lock_guard lock(mutex_);
  if (*folder != folder_) {
    if (listener_) {
      ::unlink(SocketPath(folder_, ::getpid()).c_str());
      retired_listeners_.push_back(std::move(listener_));
    }
    for (auto& [pid, link] : links_) {
      link->Fail();
      retired_links_.push_back(link);
    }
    links_.clear();
    owners_.clear();
    folder_ = *folder;
    Wake();
  }
  if (serving_ && !listener_) ListenLocked();
  return true;
}

void Transport::ListenLocked() {
  listener_ = ListenAt(SocketPath(folder_, ::getpid()));
  if (!listener_) return;  // tried again on the next call
  static std::once_flag unlink_at_exit;
  std::call_once(unlink_at_exit, [] { std::atexit([] { TheTransport().Unlink(); }); });
  Wake();
}

void Transport::Unlink() {
  // Another thread may hold the lock while the process exits; then leave the
  // socket for the next process of our pid (or a sender) to clear away.
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (lock && listener_) ::unlink(SocketPath(folder_, ::getpid()).c_str());
}

void Transport::Wake() {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_.get(), &one, sizeof(one));
}

void Transport::ServeWindows() {
  {
    std::lock_guard lock(mutex_);
    serving_ = true;
  }
  FollowHome();
}

std::vector<pid_t> Transport::OtherProcesses() {
  std::filesystem::path folder;
  {
    std::lock_guard lock(mutex_);
    folder = folder_;
  }
  std::vector<pid_t> pids;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::optional<pid_t> pid = PidOfSocketName(entry.path().filename().string());
    if (pid && *pid != ::getpid()) pids.push_back(*pid);
  }
  std::sort(pids.begin(), pids.end());
  return pids;
}

std::shared_ptr<AskingLink> Transport::LinkTo(pid_t pid) {
  std::filesystem::path folder;
  {
    std::lock_guard lock(mutex_);
    auto it = links_.find(pid);
    if (it != links_.end()) return it->second;
    folder = folder_;
  }
  const std::filesystem::path path = SocketPath(folder, pid);
  UniqueFd fd = ConnectTo(path);
  if (!fd) {
    // A socket nobody listens at, of a process that is gone: clear it away.
    if (errno == ECONNREFUSED && ::kill(pid, 0) != 0 && errno == ESRCH) ::unlink(path.c_str());
    return nullptr;
  }
  const std::optional<pid_t> peer = PeerOfSameUser(fd.get());
  if (!peer || *peer != pid) return nullptr;
  auto link = std::make_shared<AskingLink>(pid, std::move(fd));
  {
    std::lock_guard lock(mutex_);
    if (folder != folder_) return nullptr;  // the home moved meanwhile
    auto [it, inserted] = links_.emplace(pid, link);
    if (!inserted) return it->second;  // another thread was quicker; ours closes unused
  }
  Wake();  // the transport's thread now reads its replies
  return link;
}

std::optional<pid_t> Transport::KnownOwner(std::uint32_t hwnd) {
  std::lock_guard lock(mutex_);
  auto it = owners_.find(hwnd);
  if (it == owners_.end()) return std::nullopt;
  return it->second;
}

void Transport::Remember(std::uint32_t hwnd, pid_t pid) {
  std::lock_guard lock(mutex_);
  owners_[hwnd] = pid;
}

void Transport::Forget(std::uint32_t hwnd) {
  std::lock_guard lock(mutex_);
  owners_.erase(hwnd);
}

std::shared_ptr<AskingLink> Transport::OwnerOf(std::uint32_t hwnd) {
  if (std::optional<pid_t> pid = KnownOwner(hwnd)) {
    if (std::shared_ptr<AskingLink> link = LinkTo(*pid)) return link;
    Forget(hwnd);
    return nullptr;  // handles are never reused: no other process has it either
  }
  for (pid_t pid : OtherProcesses()) {
    std::shared_ptr<AskingLink> link = LinkTo(pid);
    if (!link) continue;
    const std::optional<wire::ReplyBody> reply =
        AskAndWait(*link, [&](std::uint32_t id) { return wire::EncodeExists(id, hwnd); });
    if (Judge(reply) == Outcome::kAnswered && reply->result) {
      Remember(hwnd, pid);
      return link;
    }
  }
  return nullptr;
}

std::optional<wire::ReplyBody> Transport::AskAndWait(AskingLink& link,
                                                     const std::function<wire::OutFrame(std::uint32_t)>& encode) {
  const std::shared_ptr<Answer> answer = link.Ask(encode);
  if (!answer) return std::nullopt;
  Parker& parker = CurrentParker();
  while (!answer->Ready()) parker.Park();
  return answer->Reply();
}

std::optional<BOOL> Transport::Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::optional<std::uint32_t> value = WireHandle(hwnd);
  if (!value || !FollowHome()) return std::nullopt;
  const std::shared_ptr<AskingLink> link = OwnerOf(*value);
  if (!link) return std::nullopt;
  if (message == WM_COPYDATA || !wire::MayCross(message)) {
    SetLastError(message == WM_COPYDATA ? ERROR_MESSAGE_SYNC_ONLY : ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const std::optional<wire::ReplyBody> reply =
      AskAndWait(*link, [&](std::uint32_t id) { return wire::EncodePost(id, *value, message, wParam, lParam); });
  switch (Judge(reply)) {
    case Outcome::kNoWindow:
      Forget(*value);
      return std::nullopt;
    case Outcome::kRefused:
      return FALSE;
    case Outcome::kAnswered:
      break;
  }
  if (!reply->result) SetLastError(reply->error);
  return reply->result ? TRUE : FALSE;
}

std::optional<LRESULT> Transport::Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::optional<std::uint32_t> value = WireHandle(hwnd);
  if (!value || !FollowHome()) return std::nullopt;
  const std::shared_ptr<AskingLink> link = OwnerOf(*value);
  if (!link) return std::nullopt;
  if (!wire::MayCross(message)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  const COPYDATASTRUCT nothing{};
  const COPYDATASTRUCT* copy = nullptr;
  if (message == WM_COPYDATA) {
    copy = lParam ? reinterpret_cast<const COPYDATASTRUCT*>(lParam) : &nothing;
    if (copy->cbData > wire::kMaxCopyData || (copy->cbData && !copy->lpData)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
  }
  const std::shared_ptr<Answer> answer =
      link->Ask([&](std::uint32_t id) { return wire::EncodeSend(id, *value, message, wParam, lParam, copy); });
  if (answer) WaitDeliveringSent([&] { return answer->Ready(); });
  const std::optional<wire::ReplyBody> reply = answer ? answer->Reply() : std::nullopt;
  switch (Judge(reply)) {
    case Outcome::kNoWindow:
      Forget(*value);
      return std::nullopt;
    case Outcome::kRefused:
      return 0;
    case Outcome::kAnswered:
      break;
  }
  return static_cast<LRESULT>(reply->result);
}

bool Transport::Exists(HWND hwnd) {
  const std::optional<std::uint32_t> value = WireHandle(hwnd);
  if (!value || !FollowHome()) return false;
  const std::optional<pid_t> known = KnownOwner(*value);
  if (!known) return OwnerOf(*value) != nullptr;
  if (std::shared_ptr<AskingLink> link = LinkTo(*known)) {
    const std::optional<wire::ReplyBody> reply =
        AskAndWait(*link, [&](std::uint32_t id) { return wire::EncodeExists(id, *value); });
    if (Judge(reply) == Outcome::kAnswered && reply->result) return true;
  }
  Forget(*value);
  return false;
}

HWND Transport::Find(LPCSTR class_name, LPCSTR window_name) {
  // No window of ours has a name that long, nor of anybody else.
  if ((class_name && std::strlen(class_name) >= wire::kMaxName) ||
      (window_name && std::strlen(window_name) >= wire::kMaxName) || !FollowHome()) {
    return nullptr;
  }
  for (pid_t pid : OtherProcesses()) {
    std::shared_ptr<AskingLink> link = LinkTo(pid);
    if (!link) continue;
    const std::optional<wire::ReplyBody> reply =
        AskAndWait(*link, [&](std::uint32_t id) { return wire::EncodeFind(id, class_name, window_name); });
    if (Judge(reply) != Outcome::kAnswered || !reply->result) continue;
    const std::optional<std::uint32_t> found = WireHandle(HandleOf(reply->result));
    if (!found) continue;  // not a handle: that process is confused, ask the next
    Remember(*found, pid);
    return HandleOf(*found);
  }
  return nullptr;
}

void Transport::Run() {
  for (;;) {
    int listener;
    std::vector<std::shared_ptr<AskingLink>> links;
    {
      std::lock_guard lock(mutex_);
      for (auto& link : retired_links_) link->Close();
      retired_links_.clear();
      retired_listeners_.clear();
      listener = listener_.get();
      for (auto& [pid, link] : links_) links.push_back(link);
    }
    std::vector<pollfd> fds{{wake_.get(), POLLIN, 0}, {listener, POLLIN, 0}};  // a negative fd is skipped
    for (auto& link : links) fds.push_back({link->fd(), POLLIN, 0});
    for (auto& link : served_) fds.push_back({link->fd(), POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) < 0) continue;  // EINTR
    if (fds[0].revents) {
      std::uint64_t count;
      [[maybe_unused]] const ssize_t read = ::read(wake_.get(), &count, sizeof(count));
    }
    if (fds[1].revents) Accept(listener);
    std::size_t index = 2;
    for (auto& link : links) {
      if (fds[index++].revents && !link->ReadReplies()) Drop(link);
    }
    // Accept may have added links after the ones polled.
    const std::size_t polled = fds.size() - index;
    std::vector<std::shared_ptr<ServingLink>> keep;
    for (std::size_t i = 0; i < served_.size(); ++i) {
      const std::shared_ptr<ServingLink>& link = served_[i];
      if (i < polled && fds[index + i].revents) {
        const FrameReader::State state =
            link->ReadRequests([&](const wire::Request& request) { return Serve(link, request); });
        if (state != FrameReader::State::kOpen) {
          link->Close();
          continue;
        }
      }
      keep.push_back(link);
    }
    served_.swap(keep);
  }
}

void Transport::Accept(int listener) {
  for (;;) {
    UniqueFd fd(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
    if (!fd) {
      if (errno == EINTR) continue;
      return;  // EAGAIN: none left
    }
    // Only processes of our own user may talk to our windows.
    if (!PeerOfSameUser(fd.get()) || served_.size() >= kMaxServingLinks) continue;
    served_.push_back(std::make_shared<ServingLink>(std::move(fd)));
  }
}

bool Transport::Serve(const std::shared_ptr<ServingLink>& link, const wire::Request& request) {
  const std::uint32_t id = request.id;
  switch (request.kind) {
    case wire::Kind::kExists:
      link->Reply(id, wire::Status::kDone, 0, IsLocalWindow(request.hwnd) ? 1 : 0);
      return true;
    case wire::Kind::kFind: {
      // The names end right before a NUL in the frame, so they read as C texts.
      const HWND found = FindLocal(request.class_name ? request.class_name->data() : nullptr,
                                   request.title ? request.title->data() : nullptr);
      link->Reply(id, wire::Status::kDone, 0, static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(found)));
      return true;
    }
    case wire::Kind::kPost: {
      if (request.message == WM_COPYDATA || !wire::MayCross(request.message)) {
        const DWORD error = request.message == WM_COPYDATA ? ERROR_MESSAGE_SYNC_ONLY : ERROR_ACCESS_DENIED;
        link->Reply(id, wire::Status::kRefused, error, 0);
        return true;
      }
      if (PostLocal(request.hwnd, request.message, request.wParam, request.lParam)) {
        link->Reply(id, wire::Status::kDone, 0, TRUE);
        return true;
      }
      const DWORD error = GetLastError();
      const wire::Status status = error == ERROR_INVALID_WINDOW_HANDLE ? wire::Status::kNoWindow : wire::Status::kDone;
      link->Reply(id, status, error, FALSE);
      return true;
    }
    case wire::Kind::kSend: {
      if (!wire::MayCross(request.message)) {
        link->Reply(id, wire::Status::kRefused, ERROR_ACCESS_DENIED, 0);
        return true;
      }
      LPARAM lParam = request.lParam;
      std::shared_ptr<CopiedBlock> block;
      if (request.copy_data) {
        block = std::make_shared<CopiedBlock>();
        block->bytes.assign(request.block.begin(), request.block.end());
        block->data.dwData = request.dw_data;
        block->data.cbData = static_cast<DWORD>(block->bytes.size());
        block->data.lpData = block->bytes.empty() ? nullptr : block->bytes.data();
        lParam = reinterpret_cast<LPARAM>(&block->data);
      }
      std::function<LRESULT()> action;
      if (IsWindowCall(request.message)) {
        action = [hwnd = request.hwnd, message = request.message, wParam = request.wParam] {
          return RunWindowCall(hwnd, message, wParam);
        };
      }
      const bool queued = SendLocalAsync(
          request.hwnd, request.message, request.wParam, lParam,
          [link, id, block](LRESULT result) { link->Reply(id, wire::Status::kDone, 0, result); }, std::move(action));
      if (!queued) link->Reply(id, wire::Status::kNoWindow, ERROR_INVALID_WINDOW_HANDLE, 0);
      return true;
    }
    case wire::Kind::kReply:
      break;
  }
  return false;
}

void Transport::Drop(const std::shared_ptr<AskingLink>& link) {
  {
    std::lock_guard lock(mutex_);
    auto it = links_.find(link->pid());
    if (it != links_.end() && it->second == link) links_.erase(it);
    std::erase_if(owners_, [&](const auto& entry) { return entry.second == link->pid(); });
  }
  link->Close();
}

}  // namespace

RemoteWindows& SocketTransport() { return TheTransport(); }

}  // namespace winlayer::internal
