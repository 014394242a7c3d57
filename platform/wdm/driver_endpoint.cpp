/*
 * Carries the requests on a published interface's handle into the machine's user-mode I/O and
 * returns the results as Win32 errors. Create keeps the opened UserFile in the handle's context,
 * where the later calls pick it up. Dispatch records a request and queues Start on a pool thread;
 * Start issues the I/O, whose callback removes the record and completes the request. A cancel can
 * arrive at any stage, so in_progress_ shows how far the request has come. The machine is reached
 * through link_, which passes null once detached.
 */
#include "platform/wdm/internal/driver_endpoint.h"

#include "platform/wdm/machine.h"
#include "platform/wdm/user_io.h"
#include "platform/wdm/win32_status.h"

namespace wdm::internal {

DispatchPool::~DispatchPool() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // The threads are moved out so that joining happens without mutex_, which Main needs in order
    // to finish.
    threads.swap(threads_);
  }
  changed_.notify_all();
  for (std::thread& thread : threads) thread.join();
}

void DispatchPool::Run(std::function<void()> job) {
  std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
  if (idle_ > 0) {
    // WaitIdle sleeps on the same condition variable, so waking a single waiter could miss the
    // worker threads.
    changed_.notify_all();
  } else {
    threads_.emplace_back([this] { Main(); });
  }
}

void DispatchPool::Main() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    --idle_;
    // Waking with an empty queue means stopping_ is set. Because the queue is tested rather than
    // the flag, jobs still queued at shutdown are run first.
    if (jobs_.empty()) return;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    ++running_;
    lock.unlock();
    job();
    // Releases what the job captured while the mutex is free and before running_ drops, so
    // WaitIdle does not return while captures are still alive.
    job = nullptr;
    lock.lock();
    --running_;
    changed_.notify_all();
  }
}

void DispatchPool::WaitIdle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return jobs_.empty() && running_ == 0; });
}

DWORD DriverEndpoint::Create(winlayer::DeviceFile& file) {
  return link_->With([&](Machine* machine) -> DWORD {
    if (!machine) return ERROR_DEVICE_NOT_CONNECTED;
    std::shared_ptr<UserFile> opened;
    // GENERIC_ALL carries both; other access rights say nothing here.
    constexpr DWORD kGenericAll = 0x10000000;
    DWORD access = file.info().desired_access & (UserIo::kReadAccess | UserIo::kWriteAccess);
    if (file.info().desired_access & kGenericAll) access = UserIo::kReadAccess | UserIo::kWriteAccess;
    const NTSTATUS status = machine->user_io().Open(machine_path_ + file.info().remainder, &opened, access);
    if (!NT_SUCCESS(status)) return Win32ErrorOfStatus(status);
    file.context = opened;
    return ERROR_SUCCESS;
  });
}

void DriverEndpoint::Close(winlayer::DeviceFile& file) {
  auto opened = std::static_pointer_cast<UserFile>(file.context);
  file.context.reset();
  // An empty context means there is no open file to close. After a detach the UserFile reference
  // is simply dropped.
  if (!opened) return;
  link_->With([&](Machine* machine) {
    if (machine) machine->user_io().Close(opened);
  });
}

void DriverEndpoint::Dispatch(std::shared_ptr<winlayer::DeviceRequest> request) {
  auto opened = std::static_pointer_cast<UserFile>(request->file()->context);
  {
    std::lock_guard lock(mutex_);
    // The null entry means "not started yet". It must exist before the job is queued, or a fast
    // completion would erase nothing and leave a stale entry behind.
    in_progress_.emplace(request.get(), nullptr);
  }
  // Once the link is detached no job will run, so the request is taken back out and completed
  // here.
  if (!link_->Run([self = shared_from_this(), request, opened] { self->Start(request, opened); })) {
    {
      std::lock_guard lock(mutex_);
      in_progress_.erase(request.get());
    }
    request->Complete(ERROR_DEVICE_NOT_CONNECTED);
  }
}

void DriverEndpoint::Start(const std::shared_ptr<winlayer::DeviceRequest>& request,
                           const std::shared_ptr<UserFile>& opened) {
  // Holds the endpoint and the request alive until the driver is done. The lock is released before
  // Complete, and a cancel arriving after the erase finds nothing to do.
  auto finish = [self = shared_from_this(), request](DWORD error, ULONG_PTR information) {
    {
      std::lock_guard lock(self->mutex_);
      self->in_progress_.erase(request.get());
    }
    request->Complete(error, static_cast<DWORD>(information));
  };
  if (request->cancel_requested()) {
    finish(ERROR_OPERATION_ABORTED, 0);
    return;
  }
  link_->With([&](Machine* machine) {
    if (!machine || !opened) {
      finish(ERROR_DEVICE_NOT_CONNECTED, 0);
      return;
    }
    UserIo& io = machine->user_io();
    auto on_done = [finish](const IO_STATUS_BLOCK& io_status) {
      finish(Win32ErrorOfStatus(io_status.Status), io_status.Information);
    };
    std::shared_ptr<UserRequest> started;
    const std::span<const std::byte> input = request->input();
    const std::span<std::byte> output = request->output();
    switch (request->major()) {
      case winlayer::DeviceRequest::Major::kRead:
        started = io.Read(*opened, output.data(), static_cast<ULONG>(output.size()), on_done);
        break;
      case winlayer::DeviceRequest::Major::kWrite:
        started = io.Write(*opened, input.data(), static_cast<ULONG>(input.size()), on_done);
        break;
      case winlayer::DeviceRequest::Major::kDeviceControl:
        started = io.DeviceIoControl(*opened, request->control_code(), input.empty() ? nullptr : input.data(),
                                     static_cast<ULONG>(input.size()), output.empty() ? nullptr : output.data(),
                                     static_cast<ULONG>(output.size()), on_done);
        break;
    }
    bool cancel_now = false;
    {
      std::lock_guard lock(mutex_);
      auto it = in_progress_.find(request.get());
      // A missing entry means the I/O finished before the call above returned; storing it now
      // would leave a record nobody removes.
      if (it != in_progress_.end()) {
        it->second = started;
        // A cancel that came while the request was being started missed it.
        cancel_now = request->cancel_requested();
      }
    }
    // Called without mutex_, because a cancel that completes the request at once would run finish,
    // which locks it.
    if (cancel_now) io.Cancel(*opened, *started);
  });
}

void DriverEndpoint::Cancel(const std::shared_ptr<winlayer::DeviceRequest>& request) {
  std::shared_ptr<UserRequest> started;
  {
    std::lock_guard lock(mutex_);
    auto it = in_progress_.find(request.get());
    if (it == in_progress_.end()) return;  // already done
    started = it->second;
  }
  // Not yet started: Start sees the request cancelled and ends it.
  if (!started) return;
  auto opened = std::static_pointer_cast<UserFile>(request->file()->context);
  link_->With([&](Machine* machine) {
    if (machine && opened) machine->user_io().Cancel(*opened, *started);
  });
}

}  // namespace wdm::internal
