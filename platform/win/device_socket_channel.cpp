// The channel of a handle on a device served by another process: requests go
// out over the registration's socket, and one thread per handle reads the
// answers and finishes the requests.
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <thread>

#include "platform/win/internal/device_client.h"
#include "platform/win/kernel/internal/device_socket.h"
#include "platform/win/kernel/internal/device_wire.h"

namespace winlayer::internal {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Taken anew at each call, so each wait gets the full limit; the steady clock ignores changes to
// the system time.
SteadyClock::time_point AnswerLimit() { return SteadyClock::now() + std::chrono::milliseconds(kDevicePeerLimitMs); }

// Callers register what they wait for under mutex_, send a frame, and wait; the reader thread
// matches answers by id and wakes them. Once down_ is set it stays set, and the channel serves
// nothing more. Open must come first, as it starts the reader.
class SocketChannel final : public DeviceChannel {
 public:
  explicit SocketChannel(UniqueFd fd) : fd_(std::move(fd)) {}
  // The reader uses this object, so it must be joined before the members go.
  ~SocketChannel() override { Close(); }

  // Sends the open and waits for its answer.
  DWORD Open(const DeviceOpenInfo& info) {
    reader_ = std::thread([this] { Read(); });
    const device_wire::OpenBody body{info.desired_access, info.share_mode, info.flags, 0};
    if (!Send(device_wire::EncodeOpen(body, info.remainder))) return ERROR_DEVICE_NOT_CONNECTED;
    std::unique_lock lock(mutex_);
    if (!changed_.wait_until(lock, AnswerLimit(), [this] { return opened_.has_value() || down_; })) {
      // Fail locks mutex_ itself, so the lock must be released first.
      lock.unlock();
      Fail(ERROR_SEM_TIMEOUT);
      return ERROR_SEM_TIMEOUT;
    }
    return opened_ ? *opened_ : down_error_;
  }

  void Start(const std::shared_ptr<ClientRequest>& request) override {
    std::uint32_t id;
    {
      std::lock_guard lock(mutex_);
      if (down_) {
        request->Finish(down_error_, 0, {});
        return;
      }
      // The request is entered before the frame goes out, because the answer can arrive before
      // Send returns, and Take ends the connection on an unknown id.
      id = next_id_++;
      request->wire_id = id;
      requests_.emplace(id, request);
    }
    const device_wire::RequestBody body{
        static_cast<std::uint32_t>(request->major), request->code, request->offset, request->out_size, 0, 0};
    if (!Send(device_wire::EncodeRequest(id, body, request->input, request->carried_output))) {
      return;  // failed: finished by Fail
    }
    // A server that takes a request must answer it at once (pending or
    // done); one that does not is given up, and so is every request on it.
    if (!request->WaitAnswered(AnswerLimit())) Fail(ERROR_SEM_TIMEOUT);
  }

  // This only asks: the request stays in requests_ until the server completes it or Fail sweeps it
  // up.
  void Cancel(const std::shared_ptr<ClientRequest>& request) override {
    {
      std::lock_guard lock(mutex_);
      if (down_ || !requests_.count(request->wire_id)) return;
    }
    Send(device_wire::EncodeCancel(request->wire_id));
  }

  UniqueFd Map(DWORD buffer_handle, std::size_t* size, DWORD* error) override {
    std::uint32_t id;
    {
      std::lock_guard lock(mutex_);
      if (down_) {
        *error = down_error_;
        return UniqueFd();
      }
      // Mappings and requests draw ids from the same counter, and the entry exists before the send
      // for the same reason as in Start.
      id = next_id_++;
      maps_.emplace(id, MapAnswer{});
    }
    if (!Send(device_wire::EncodeMap(id, buffer_handle))) {
      *error = ERROR_DEVICE_NOT_CONNECTED;
      return UniqueFd();
    }
    std::unique_lock lock(mutex_);
    // The result only says that the wait ended before the limit, either with the server's answer
    // or with the connection down.
    const bool answered = changed_.wait_until(lock, AnswerLimit(), [&] { return down_ || maps_.at(id).answered; });
    MapAnswer answer = std::move(maps_.at(id));
    maps_.erase(id);
    // In time but without an answer means the connection went down, so its error is reported; a
    // wait that ran out reports the timeout and ends the connection for everyone on it.
    if (!answered || !answer.answered) {
      *error = answered ? down_error_ : ERROR_SEM_TIMEOUT;
      lock.unlock();
      if (!answered) Fail(ERROR_SEM_TIMEOUT);
      return UniqueFd();
    }
    *error = answer.error;
    *size = answer.size;
    // If the server refused, fd is empty here, since Take collects a descriptor only with
    // ERROR_SUCCESS.
    return std::move(answer.fd);
  }

  void Close() override {
    ::shutdown(fd_.get(), SHUT_RDWR);
    // The shutdown wakes a reader blocked on the socket; without it the join could wait forever. A
    // repeated Close finds nothing to join and no requests to finish.
    if (reader_.joinable()) reader_.join();
    Fail(ERROR_OPERATION_ABORTED);
  }

 private:
  struct MapAnswer {
    bool answered = false;
    DWORD error = ERROR_SUCCESS;
    std::size_t size = 0;
    UniqueFd fd;
  };

  bool Send(const std::vector<std::byte>& frame) {
    bool sent;
    {
      // One frame is written at a time, so frames from several threads do not mix.
      std::lock_guard lock(write_mutex_);
      sent = SendDeviceFrame(fd_.get(), frame);
    }
    if (!sent) Fail(ERROR_DEVICE_NOT_CONNECTED);
    return sent;
  }

  // Ends the connection: every request and wait on it fails with `error`.
  void Fail(DWORD error) {
    std::map<std::uint32_t, std::shared_ptr<ClientRequest>> requests;
    {
      std::lock_guard lock(mutex_);
      // The first error is the one later calls report; a second Fail leaves it as it is.
      if (!down_) {
        down_ = true;
        down_error_ = error;
      }
      // Whoever removes a request from requests_ finishes it, here or in Take, so the two never
      // finish the same one.
      requests.swap(requests_);
      changed_.notify_all();
    }
    ::shutdown(fd_.get(), SHUT_RDWR);
    for (auto& [id, request] : requests) request->Finish(error, 0, {});
  }

  // The reader thread: answers until the connection ends.
  void Read() {
    DeviceFrameReader reader(fd_.get(), device_wire::Side::kProgram);
    while (std::optional<DeviceFrameReader::Frame> frame = reader.Next()) {
      if (!Take(*frame, reader)) break;
    }
    // The server went away, closed us, or broke the protocol.
    Fail(ERROR_DEVICE_NOT_CONNECTED);
  }

  // False means that the server broke the protocol, by a body that does not decode, an id nobody
  // waits for, a second answer or an unknown kind; Read then ends the connection.
  bool Take(const DeviceFrameReader::Frame& frame, DeviceFrameReader& reader) {
    const std::uint32_t id = frame.header.id;
    switch (static_cast<device_wire::Kind>(frame.header.kind)) {
      case device_wire::Kind::kOpened: {
        const std::optional<device_wire::StatusBody> status = device_wire::DecodeOpened(frame.body);
        std::lock_guard lock(mutex_);
        if (!status || opened_) return false;
        opened_ = status->error;
        changed_.notify_all();
        return true;
      }
      case device_wire::Kind::kPending: {
        // The request stays in the map, since its completion is still to come.
        std::shared_ptr<ClientRequest> request = Find(id);
        if (!request) return false;
        request->MarkPending();
        return true;
      }
      case device_wire::Kind::kCompleted: {
        const std::optional<device_wire::Completed> completed = device_wire::DecodeCompleted(frame.body);
        std::shared_ptr<ClientRequest> request;
        {
          std::lock_guard lock(mutex_);
          auto it = requests_.find(id);
          if (!completed || it == requests_.end()) return false;
          request = std::move(it->second);
          requests_.erase(it);
        }
        request->Finish(completed->body.error, completed->body.information, completed->output);
        return true;
      }
      case device_wire::Kind::kMapped: {
        const std::optional<device_wire::MappedBody> mapped = device_wire::DecodeMapped(frame.body);
        // The descriptor is taken before the checks, so fd closes it on each rejected path.
        UniqueFd fd = mapped && mapped->error == ERROR_SUCCESS ? reader.TakeFd() : UniqueFd();
        std::lock_guard lock(mutex_);
        auto it = maps_.find(id);
        if (!mapped || it == maps_.end() || it->second.answered) return false;
        if (mapped->error == ERROR_SUCCESS && !fd) return false;  // the memory file must come with it
        it->second = MapAnswer{true, mapped->error, static_cast<std::size_t>(mapped->size), std::move(fd)};
        changed_.notify_all();
        return true;
      }
      default:
        return false;
    }
  }

  std::shared_ptr<ClientRequest> Find(std::uint32_t id) {
    std::lock_guard lock(mutex_);
    auto it = requests_.find(id);
    return it == requests_.end() ? nullptr : it->second;
  }

  UniqueFd fd_;
  std::thread reader_;
  // Kept apart from mutex_ so that a slow send does not stop the reader from taking answers.
  std::mutex write_mutex_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool down_ = false;                                                 // under mutex_
  DWORD down_error_ = ERROR_SUCCESS;                                  // under mutex_
  // Empty until the server answers; then its error code, ERROR_SUCCESS included.
  std::optional<DWORD> opened_;                                       // under mutex_
  std::uint32_t next_id_ = 1;                                         // under mutex_
  std::map<std::uint32_t, std::shared_ptr<ClientRequest>> requests_;  // under mutex_: not yet completed
  std::map<std::uint32_t, MapAnswer> maps_;                           // under mutex_
};

}  // namespace

std::shared_ptr<DeviceChannel> OpenSocketChannel(const InterfaceRecord& record, const DeviceOpenInfo& info,
                                                 DWORD* error) {
  UniqueFd fd = ConnectTo(SocketOfRecord(record.id));
  if (!fd) {
    *error = ERROR_FILE_NOT_FOUND;  // its server has just gone
    return nullptr;
  }
  // The process that registered the device, and no other, serves it.
  const std::optional<pid_t> peer = PeerOfSameUser(fd.get());
  if (!peer || *peer != record.pid) {
    *error = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  LimitSendTime(fd.get());
  auto channel = std::make_shared<SocketChannel>(std::move(fd));
  *error = channel->Open(info);
  // Dropping the channel here runs Close, which ends the connection and joins the reader.
  if (*error != ERROR_SUCCESS) return nullptr;
  return channel;
}

}  // namespace winlayer::internal
