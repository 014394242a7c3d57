// DeviceInterface: registering an endpoint, and serving other processes'
// handles on it over the registration's socket.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "platform/win/kernel/device_endpoint.h"
#include "platform/win/kernel/internal/device_dispatch.h"
#include "platform/win/kernel/internal/device_server.h"
#include "platform/win/kernel/internal/device_socket.h"
#include "platform/win/kernel/internal/device_wire.h"

namespace winlayer::internal {
namespace {

constexpr std::size_t kMaxConnections = 64;
constexpr std::size_t kMaxRequestsInFlight = 1024;

// Registrations of this process, by id.
struct LocalTable {
  std::mutex mutex;
  // Weak, so the table does not keep an endpoint alive. std::less<> allows a lookup by string_view
  // without building a string.
  std::map<std::string, std::weak_ptr<DeviceEndpoint>, std::less<>> endpoints;
};

LocalTable& Locals() {
  static auto* table = new LocalTable;  // lives until exit: servers may stop during teardown
  return *table;
}

// Letters, digits and "_.-" stay; anything else would confuse the path.
std::string CleanInstance(std::string_view instance) {
  std::string clean;
  for (char c : instance) {
    const bool keep =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-';
    // One character in, one out: "cam 1/a" becomes "cam_1_a". Bytes outside ASCII are replaced one
    // by one.
    clean += keep ? c : '_';
  }
  return clean.empty() ? "device" : clean;
}

}  // namespace

// One other process's handle on the device.
class ServerConnection : public std::enable_shared_from_this<ServerConnection> {
 public:
  ServerConnection(UniqueFd fd, pid_t peer, std::shared_ptr<DeviceEndpoint> endpoint)
      : fd_(std::move(fd)), peer_(peer), endpoint_(std::move(endpoint)) {}

  void Begin() {
    // The thread holds a reference to the connection until Run returns. shared_from_this needs an
    // existing shared_ptr owner, which is why the thread is not started in the constructor.
    thread_ = std::thread([self = shared_from_this()] { self->Run(); });
  }
  // True once Run has done all its work, so a Join after it waits only for the thread to exit.
  bool finished() const { return finished_.load(std::memory_order_acquire); }
  // Ends the connection: its thread sees the end and cleans up.
  void Shutdown() { ::shutdown(fd_.get(), SHUT_RDWR); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  void Run();
  bool Serve(const DeviceFrameReader::Frame& frame);
  bool ServeRequest(std::uint32_t id, const device_wire::Request& request);
  void Finished(std::uint32_t id, DeviceRequest& request);
  void Send(const std::vector<std::byte>& frame, int pass_fd = -1);
  static std::span<const std::byte> ReturnedOutput(DeviceRequest& request, DWORD information);

  UniqueFd fd_;
  const pid_t peer_;
  const std::shared_ptr<DeviceEndpoint> endpoint_;
  std::shared_ptr<DeviceFile> file_;  // once opened; the connection's thread only
  // Keeps frames whole: the connection's thread and threads that complete requests both send.
  // Separate from mutex_, so a slow peer does not hold up access to pending_.
  std::mutex write_mutex_;
  std::mutex mutex_;
  // Requests by the id the peer chose, from just before dispatch until completion or the end of
  // the connection.
  std::map<std::uint32_t, std::shared_ptr<DeviceRequest>> pending_;  // under mutex_
  std::thread thread_;
  std::atomic<bool> finished_{false};
};

void ServerConnection::Send(const std::vector<std::byte>& frame, int pass_fd) {
  std::lock_guard lock(write_mutex_);
  // A peer that does not take its answers is cut off; its thread then ends.
  if (!SendDeviceFrame(fd_.get(), frame, pass_fd)) ::shutdown(fd_.get(), SHUT_RDWR);
}

std::span<const std::byte> ServerConnection::ReturnedOutput(DeviceRequest& request, DWORD information) {
  // For a write, information counts bytes taken, not bytes to send back.
  if (request.major() == DeviceRequest::Major::kWrite) return {};
  return request.output().first(std::min<std::size_t>(information, request.output().size()));
}

void ServerConnection::Finished(std::uint32_t id, DeviceRequest& request) {
  {
    std::lock_guard lock(mutex_);
    // Erased before the answer goes out: the peer may reuse the id as soon as it reads the answer,
    // and an id still in the map would make ServeRequest end the connection. After the connection
    // has ended there is nothing left to erase.
    pending_.erase(id);
  }
  const DWORD information = RequestDispatch::Information(request);
  Send(device_wire::EncodeCompleted(id, RequestDispatch::Error(request), information,
                                    ReturnedOutput(request, information)));
}

bool ServerConnection::ServeRequest(std::uint32_t id, const device_wire::Request& wire) {
  {
    std::lock_guard lock(mutex_);
    // False ends the whole connection. The lock can be dropped between this check and the
    // insertion below, because only the connection's thread adds entries.
    if (pending_.count(id) || pending_.size() >= kMaxRequestsInFlight) return false;
  }
  // The frame was checked: the output it carries is the caller's whole buffer, or none.
  auto request = std::make_shared<DeviceRequest>(
      static_cast<DeviceRequest::Major>(wire.body.major), wire.body.code, wire.body.offset,
      std::vector<std::byte>(wire.input.begin(), wire.input.end()),
      wire.output.empty() ? std::vector<std::byte>(wire.body.output_size)
                          : std::vector<std::byte>(wire.output.begin(), wire.output.end()),
      file_);
  {
    std::lock_guard lock(mutex_);
    // Entered before the endpoint sees the request. Added after Run, it could come later than the
    // erase in Finished and leave a dead entry that blocks the id.
    pending_.emplace(id, request);
  }
  // An endpoint may keep a request longer than the connection lives. A strong reference would also
  // form a cycle: connection, pending_, request, callback, connection.
  std::weak_ptr<ServerConnection> weak = weak_from_this();
  const RequestDispatch::Outcome outcome = RequestDispatch::Run(
      *endpoint_, request, [&] { Send(device_wire::EncodePending(id)); },
      [weak, id](DeviceRequest& done) {
        if (auto self = weak.lock()) self->Finished(id, done);
      });
  // Completed during dispatch: the callback was not called, so the same steps as in Finished are
  // done here, again erasing before sending.
  if (outcome.completed) {
    {
      std::lock_guard lock(mutex_);
      pending_.erase(id);
    }
    Send(device_wire::EncodeCompleted(id, outcome.error, outcome.information,
                                      ReturnedOutput(*request, outcome.information)));
  }
  return true;
}

bool ServerConnection::Serve(const DeviceFrameReader::Frame& frame) {
  const std::uint32_t id = frame.header.id;
  switch (static_cast<device_wire::Kind>(frame.header.kind)) {
    case device_wire::Kind::kRequest: {
      const std::optional<device_wire::Request> request = device_wire::DecodeRequest(frame.body);
      // A body that does not decode ends the connection, as does a refused request.
      return request && ServeRequest(id, *request);
    }
    case device_wire::Kind::kCancel: {
      // Copied out so that mutex_ is free during the cancel: the endpoint may complete the request
      // at once, and that calls Finished, which locks mutex_. The copy also keeps the request
      // alive if it finishes meanwhile.
      std::shared_ptr<DeviceRequest> request;
      {
        std::lock_guard lock(mutex_);
        auto it = pending_.find(id);
        if (it != pending_.end()) request = it->second;
      }
      // One that completed meanwhile is simply not found.
      if (request) RequestDispatch::Cancel(*endpoint_, request);
      // A cancel has no answer of its own; the peer hears of it through the request's completed
      // frame.
      return true;
    }
    case device_wire::Kind::kMap: {
      const std::optional<device_wire::MapBody> map = device_wire::DecodeMap(frame.body);
      if (!map) return false;
      // Held until the frame is sent, so the descriptor being passed stays open. Handle 0 means no
      // buffer and is refused without asking the endpoint.
      std::shared_ptr<DeviceBuffer> buffer =
          map->buffer_handle ? endpoint_->FindBuffer(*file_, map->buffer_handle) : nullptr;
      if (buffer) {
        Send(device_wire::EncodeMapped(id, ERROR_SUCCESS, buffer->size()), buffer->fd());
      } else {
        Send(device_wire::EncodeMapped(id, ERROR_INVALID_PARAMETER, 0));
      }
      return true;
    }
    default:
      return false;  // a second open, or a kind the header check let through for the other side
  }
}

// Serves one handle from open to close on the connection's own thread. The first frame has to be a
// valid open, otherwise the socket is shut without an answer. Frames are then served one at a
// time, so a Dispatch that blocks also delays the cancels queued behind it.
void ServerConnection::Run() {
  DeviceFrameReader reader(fd_.get(), device_wire::Side::kServer);
  std::optional<DeviceFrameReader::Frame> first = reader.Next();
  std::optional<device_wire::Open> open;
  if (first && first->header.kind == static_cast<std::uint16_t>(device_wire::Kind::kOpen)) {
    open = device_wire::DecodeOpen(first->body);
  }
  if (open) {
    // The process id comes from the accepted socket, not from what the peer wrote in its open
    // frame.
    file_ = std::make_shared<DeviceFile>(DeviceOpenInfo{std::string(open->remainder), open->body.desired_access,
                                                        open->body.share_mode, open->body.flags,
                                                        static_cast<DWORD>(peer_)});
    const DWORD error = endpoint_->Create(*file_);
    Send(device_wire::EncodeOpened(error));
    // A refused open skips both the serving loop and Close, so the endpoint sees Close only for a
    // handle it accepted.
    if (error != ERROR_SUCCESS) file_.reset();
  }
  if (file_) {
    while (std::optional<DeviceFrameReader::Frame> frame = reader.Next()) {
      if (!Serve(*frame)) break;
    }
    // The handle is gone: cancel what it still carries, then close it.
    std::map<std::uint32_t, std::shared_ptr<DeviceRequest>> left;
    {
      std::lock_guard lock(mutex_);
      // Swapped out because a cancel usually completes the request and so calls Finished, which
      // locks mutex_ and erases from pending_; looping over pending_ itself would deadlock or
      // invalidate the iterator.
      left.swap(pending_);
    }
    for (auto& [id, request] : left) RequestDispatch::Cancel(*endpoint_, request);
    endpoint_->Close(*file_);
  }
  Shutdown();
  // Set last, after the endpoint's Close, because Accept takes it as leave to join and drop the
  // connection.
  finished_.store(true, std::memory_order_release);
}

// Brings a registration up in an order that leaves no gap: the socket and the local table entry
// exist before the record is published, so whoever finds the record can already reach the
// endpoint. The accept thread starts last, when nothing can fail by return value any more. On
// failure it returns null with the reason in *error.
std::unique_ptr<InterfaceServer> InterfaceServer::Start(const GUID& interface_class, std::string_view instance,
                                                        std::vector<std::string> names,
                                                        std::shared_ptr<DeviceEndpoint> endpoint, DWORD* error) {
  if (!endpoint) {
    *error = ERROR_INVALID_PARAMETER;
    return nullptr;
  }
  InterfaceRecord record;
  record.id = NewRecordId();
  record.interface_class = interface_class;
  record.path = "\\\\?\\winlayer#" + CleanInstance(instance) + "#" + record.id + "#" +
                FormatGuid(interface_class, /*lower=*/true);
  record.names = std::move(names);
  record.pid = ::getpid();
  for (const std::string& name : record.names) {
    // A separator inside a name would clash with the "\\.\<name>" form; "a\b" is refused, not
    // cleaned as the instance is.
    if (name.empty() || name.find_first_of("\\/") != std::string::npos) {
      *error = ERROR_INVALID_NAME;
      return nullptr;
    }
  }
  // From here an early return runs the destructor, which copes with a server that is only partly
  // set up.
  std::unique_ptr<InterfaceServer> server(new InterfaceServer(std::move(record), std::move(endpoint)));
  server->stop_ = UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  server->listener_ = ListenAt(SocketOfRecord(server->record_.id));
  if (!server->stop_ || !server->listener_) {
    *error = ErrorFromErrno(errno);
    return nullptr;
  }
  {
    std::lock_guard lock(Locals().mutex);
    Locals().endpoints[server->record_.id] = server->endpoint_;
  }
  server->published_ = PublishedRecord::Publish(server->record_, error);
  if (!server->published_) return nullptr;  // the destructor undoes the rest
  // The raw pointer stays valid because the destructor joins this thread before any member is
  // destroyed.
  server->accept_thread_ = std::thread([raw = server.get()] { raw->AcceptLoop(); });
  return server;
}

// Withdraws in the reverse direction: first the record and the table entry, so that nobody new
// finds the interface, then the accept thread, then the connections. connections_ has no lock; it
// belongs to the accept thread until that is joined, and only then is it used here.
InterfaceServer::~InterfaceServer() {
  {
    std::lock_guard lock(publish_mutex_);
    published_.reset();
  }
  {
    std::lock_guard lock(Locals().mutex);
    Locals().endpoints.erase(record_.id);
  }
  if (accept_thread_.joinable()) {
    const std::uint64_t one = 1;
    // Makes stop_ readable, which wakes the poll in AcceptLoop.
    [[maybe_unused]] const ssize_t written = ::write(stop_.get(), &one, sizeof one);
    accept_thread_.join();
  }
  if (listener_) ::unlink(SocketOfRecord(record_.id).c_str());
  // All are shut down before the first join, so they wind down side by side and not one after
  // another.
  for (auto& connection : connections_) connection->Shutdown();
  for (auto& connection : connections_) connection->Join();
}

// Touches only the published record. The socket, the threads and the id stay, so the path is the
// same after disabling and enabling again.
bool InterfaceServer::SetEnabled(bool enabled, DWORD* error) {
  std::lock_guard lock(publish_mutex_);
  if (!enabled) {
    published_.reset();
    return true;
  }
  if (published_) return true;
  published_ = PublishedRecord::Publish(record_, error);
  return published_ != nullptr;
}

void InterfaceServer::AcceptLoop() {
  for (;;) {
    pollfd fds[2] = {{stop_.get(), POLLIN, 0}, {listener_.get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;  // EINTR
    // Looked at before the listener, so a stop wins over connections still waiting.
    if (fds[0].revents) return;
    if (fds[1].revents) Accept();
  }
}

void InterfaceServer::Accept() {
  // Takes every waiting connection and leaves when accept4 fails. This relies on a non-blocking
  // listener; a blocking one would hold the thread here, where it does not see stop_.
  for (;;) {
    UniqueFd fd(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!fd) {
      if (errno == EINTR) continue;
      return;  // none left
    }
    // Connections whose peers left are done with.
    std::erase_if(connections_, [](const std::shared_ptr<ServerConnection>& c) {
      if (!c->finished()) return false;
      c->Join();
      return true;
    });
    // Only processes of our own user may open the device.
    const std::optional<pid_t> peer = PeerOfSameUser(fd.get());
    // Refusing is just dropping fd, which closes the socket; the peer gets no error frame.
    if (!peer || connections_.size() >= kMaxConnections) continue;
    LimitSendTime(fd.get());
    auto connection = std::make_shared<ServerConnection>(std::move(fd), *peer, endpoint_);
    connection->Begin();
    connections_.push_back(std::move(connection));
  }
}

std::shared_ptr<DeviceEndpoint> LocalEndpoint(std::string_view id) {
  std::lock_guard lock(Locals().mutex);
  auto it = Locals().endpoints.find(id);
  // An unknown id and an endpoint that is already destroyed both give null. Otherwise the caller
  // gets shared ownership, which keeps the endpoint alive after the registration is gone.
  return it == Locals().endpoints.end() ? nullptr : it->second.lock();
}

}  // namespace winlayer::internal

namespace winlayer {

std::unique_ptr<DeviceInterface> DeviceInterface::Register(const GUID& interface_class, std::string_view instance,
                                                           std::vector<std::string> names,
                                                           std::shared_ptr<DeviceEndpoint> endpoint) {
  DWORD error = ERROR_SUCCESS;
  std::unique_ptr<internal::InterfaceServer> server =
      internal::InterfaceServer::Start(interface_class, instance, std::move(names), std::move(endpoint), &error);
  if (!server) {
    SetLastError(error);
    return nullptr;
  }
  return std::unique_ptr<DeviceInterface>(new DeviceInterface(std::move(server)));
}

DeviceInterface::DeviceInterface(std::unique_ptr<internal::InterfaceServer> server) : server_(std::move(server)) {}
// Defined here because the header only declares InterfaceServer, and destroying the unique_ptr
// needs the full type.
DeviceInterface::~DeviceInterface() = default;

const std::string& DeviceInterface::path() const { return server_->record().path; }

BOOL DeviceInterface::SetEnabled(bool enabled) {
  DWORD error = ERROR_SUCCESS;
  if (server_->SetEnabled(enabled, &error)) return TRUE;
  SetLastError(error);
  return FALSE;
}

}  // namespace winlayer
