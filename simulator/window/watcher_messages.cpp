#include "simulator/window/watcher_messages.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "simulator/prefaulted_memory.h"

namespace simulator {

namespace {

enum class Kind : std::uint32_t {
  Started = 1,
  UsingFolder,
  Failed,
  NothingToSimulate,
  Simulating,
  Simulated,
  Finished
};

// A part at least this large goes between its vector and the pipe without a copy in between.
constexpr std::size_t kDirect = 64 * 1024;

// Every field of these is carried below; one added to them must be carried too.
static_assert(sizeof(void*) != 8 || sizeof(RunDescription) == 136,
              "RunDescription changed: carry the change in the watcher's messages");
static_assert(sizeof(void*) != 8 || sizeof(RunResults) == 224,
              "RunResults changed: carry the change in the watcher's messages");

// A write to a pipe whose reader is gone raises SIGPIPE, which would end the run's process: it is
// held back on this thread while the reports are written, and taken back should a write raise it.
// Other writes of the process's (standard error to a pipe) raise it as they would without a window.
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;
  ~SigpipeHeld() {
    if (raised_ && !wasPending_) {
      const timespec none{};
      sigtimedwait(&pipe_, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  void raised() { raised_ = true; }

 private:
  sigset_t pipe_;
  sigset_t before_;
  bool wasPending_ = false;
  bool raised_ = false;
};

// One message, gathered in a buffer and written when complete.
class Out {
 public:
  explicit Out(int fd, Kind kind) : fd_(fd) { put(kind); }

  template <class T>
  void put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    append(&value, sizeof value);
  }
  void put(const std::string& text) {
    put<std::uint64_t>(text.size());
    append(text.data(), text.size());
  }
  template <class T>
  void put(const std::vector<T>& items) {
    static_assert(std::is_trivially_copyable_v<T>);
    put<std::uint64_t>(items.size());
    append(items.data(), items.size() * sizeof(T));
  }
  void put(const std::vector<std::string>& texts) {
    put<std::uint64_t>(texts.size());
    for (const std::string& text : texts) put(text);
  }

  // Whether the whole message reached the pipe.
  bool send() {
    write(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok_;
  }

 private:
  void append(const void* data, std::size_t size) {
    if (size == 0) return;  // `data` is null for an empty vector
    if (size < kDirect) {
      buffer_.append(static_cast<const char*>(data), size);
      return;
    }
    write(buffer_.data(), buffer_.size());
    buffer_.clear();
    write(data, size);
  }

  void write(const void* data, std::size_t size) {
    const char* from = static_cast<const char*>(data);
    while (ok_ && size > 0) {
      const ssize_t n = ::write(fd_, from, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        if (errno == EPIPE) held_.raised();
        ok_ = false;
        return;
      }
      from += n;
      size -= static_cast<std::size_t>(n);
    }
  }

  int fd_;
  std::string buffer_;
  bool ok_ = true;
  SigpipeHeld held_;
};

// The reading side: every get is false once the pipe has ended, even within a message.
class In {
 public:
  explicit In(int fd) : fd_(fd) {}

  template <class T>
  bool get(T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    return take(&value, sizeof value);
  }
  bool get(std::string& text) {
    std::uint64_t size = 0;
    if (!get(size)) return false;
    text.resize(size);
    return take(text.data(), size);
  }
  template <class T>
  bool get(std::vector<T>& items) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::uint64_t size = 0;
    if (!get(size)) return false;
    if (size > items.max_size()) return false;
    items.resize(size);
    return take(items.data(), size * sizeof(T));
  }
  bool get(std::vector<std::string>& texts) {
    std::uint64_t size = 0;
    if (!get(size)) return false;
    texts.clear();
    for (std::uint64_t i = 0; i < size; ++i) {
      if (!get(texts.emplace_back())) return false;
    }
    return true;
  }

 private:
  bool take(void* data, std::size_t size) {
    char* to = static_cast<char*>(data);
    for (;;) {
      const std::size_t have = std::min(size, end_ - begin_);
      if (have > 0) std::memcpy(to, buffer_ + begin_, have);  // `to` is null for an empty vector
      begin_ += have;
      to += have;
      size -= have;
      if (size == 0) return true;
      if (size >= kDirect) return readAll(to, size);
      if (!fill()) return false;
    }
  }

  bool fill() {
    begin_ = end_ = 0;
    const ssize_t n = readSome(buffer_, sizeof buffer_);
    if (n <= 0) return false;
    end_ = static_cast<std::size_t>(n);
    return true;
  }

  bool readAll(char* to, std::size_t size) {
    while (size > 0) {
      const ssize_t n = readSome(to, size);
      if (n <= 0) return false;
      to += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }

  ssize_t readSome(char* to, std::size_t size) {
    for (;;) {
      const ssize_t n = ::read(fd_, to, size);
      if (n >= 0 || errno != EINTR) return n;
    }
  }

  int fd_;
  char buffer_[16 * 1024];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

void put(Out& out, const RunDescription& d) {
  out.put(d.partTypes);
  out.put(d.machines);
  out.put(d.parts);
  out.put(d.failureRates);
  out.put(d.seed);
  out.put(d.workInProcess);
  out.put(d.meanRepairTime);
  out.put(d.machinesWithoutRate);
  out.put(d.partTypesLeftOut);
  out.put(d.partTypeParts);
}

bool get(In& in, RunDescription& d) {
  return in.get(d.partTypes) && in.get(d.machines) && in.get(d.parts) && in.get(d.failureRates) &&
         in.get(d.seed) && in.get(d.workInProcess) && in.get(d.meanRepairTime) &&
         in.get(d.machinesWithoutRate) && in.get(d.partTypesLeftOut) && in.get(d.partTypeParts);
}

void put(Out& out, const RunResults& r) {
  out.put(r.parts);
  out.put(r.makespan);
  out.put(r.events);
  out.put(r.partTypes);
  out.put(r.machines);
  out.put(r.gantt);
  out.put(r.ganttEnd);
  out.put(r.ganttWholeRun);
  out.put(r.stopped);
  out.put(r.detail.inRoom);
  out.put(r.detail.bars);
  out.put(r.detail.end);
  out.put(r.detail.wholeRun);
  out.put(r.overview.machines());
  out.put(r.overview.count());
  out.put(r.overview.width());
  out.put(r.overview.next());
  out.put(r.overview.noted());
  out.put(r.overview.marks());
}

// Into `r` and `marks` as they are: their room, made ready beforehand, is kept where it suffices.
// The chart bars in the sender's room come first, then those sent.
bool get(In& in, RunResults& r, std::vector<Stretch>&& marks, std::span<const GanttSegment> room) {
  GanttOverview::State overview{};
  overview.marks = std::move(marks);
  std::size_t inRoom = 0;
  std::vector<GanttSegment> rest;
  const bool complete = in.get(r.parts) && in.get(r.makespan) && in.get(r.events) &&
                        in.get(r.partTypes) && in.get(r.machines) && in.get(r.gantt) &&
                        in.get(r.ganttEnd) && in.get(r.ganttWholeRun) && in.get(r.stopped) &&
                        in.get(inRoom) && inRoom <= room.size() && in.get(rest) &&
                        in.get(r.detail.end) && in.get(r.detail.wholeRun) &&
                        in.get(overview.machines) && in.get(overview.count) &&
                        in.get(overview.width) && in.get(overview.next) &&
                        in.get(overview.noted) && in.get(overview.marks);
  if (!complete) return false;
  r.detail.bars.assign(room.begin(), room.begin() + static_cast<std::ptrdiff_t>(inRoom));
  r.detail.bars.insert(r.detail.bars.end(), rest.begin(), rest.end());
  r.overview = GanttOverview(std::move(overview));
  return true;
}

// Room for a finished run's chart bars and summary, made ready while the run goes on: they
// arrive all at once at its end, and finding megabytes of new pages then would hold up the end.
class Room {
 public:
  Room() {
    results_.detail.bars.reserve(kWatchedDetailBars + 64);
    detailReady_.emplace(results_.detail.bars.data(),
                         results_.detail.bars.capacity() * sizeof(GanttSegment));
  }
  // The summary's size is known once the run's machines are.
  void forMachines(int machines) {
    if (machines <= 0 || !marks_.empty()) return;
    marks_.reserve(static_cast<std::size_t>(machines) * (kWatchedOverviewStretches + 2));
    marksReady_.emplace(marks_.data(), marks_.capacity() * sizeof(Stretch));
  }
  bool receive(In& in, std::span<const GanttSegment> room) {
    received_ = get(in, results_, std::move(marks_), room);
    return received_;
  }
  bool received() const { return received_; }
  // Once received; the room is then the results'.
  RunResults take() {
    detailReady_.reset();
    marksReady_.reset();
    return std::move(results_);
  }

 private:
  RunResults results_;
  std::vector<Stretch> marks_;
  bool received_ = false;
  std::optional<PrefaultedMemory> detailReady_;  // after the memory they make ready
  std::optional<PrefaultedMemory> marksReady_;
};

// Reads one message and makes its call; false at the end of the pipe or of a message cut short.
bool relayOne(In& in, Room& room, std::span<const GanttSegment> bars, PlantWatcher& watcher,
              bool& ended) {
  Kind kind{};
  if (!in.get(kind)) return false;
  std::string text;
  switch (kind) {
    case Kind::Started:
      if (!in.get(text)) return false;
      watcher.started(text);
      return true;
    case Kind::UsingFolder: {
      bool busy = false;
      if (!in.get(text) || !in.get(busy)) return false;
      watcher.usingFolder(text, busy);
      return true;
    }
    case Kind::Failed:
      if (!in.get(text)) return false;
      ended = true;
      watcher.failed(text);
      return true;
    case Kind::NothingToSimulate:
      if (!in.get(text)) return false;
      ended = true;
      watcher.nothingToSimulate(text);
      return true;
    case Kind::Simulating: {
      PreparedRun run;
      if (!in.get(run.inputFiles) || !get(in, run.description)) return false;
      room.forMachines(run.description.machines);
      watcher.simulating(run);
      return true;
    }
    case Kind::Simulated:
      if (room.received() || !room.receive(in, bars)) return false;
      return true;
    case Kind::Finished: {
      double seconds = 0;
      std::vector<std::string> written;
      if (!room.received() || !in.get(seconds) || !in.get(text) || !in.get(written)) return false;
      ended = true;
      watcher.finished(room.take(), seconds, text, written);
      return true;
    }
  }
  return false;  // not a message of ours
}

}  // namespace

void SendingWatcher::started(const std::string& commandLine) {
  if (broken_) return;
  Out out(fd_, Kind::Started);
  out.put(commandLine);
  broken_ = !out.send();
}

void SendingWatcher::usingFolder(const std::string& folder, bool busy) {
  if (broken_) return;
  Out out(fd_, Kind::UsingFolder);
  out.put(folder);
  out.put(busy);
  broken_ = !out.send();
}

void SendingWatcher::failed(const std::string& message) {
  if (broken_) return;
  Out out(fd_, Kind::Failed);
  out.put(message);
  broken_ = !out.send();
}

void SendingWatcher::nothingToSimulate(const std::string& reason) {
  if (broken_) return;
  Out out(fd_, Kind::NothingToSimulate);
  out.put(reason);
  broken_ = !out.send();
}

void SendingWatcher::simulating(const PreparedRun& run) {
  if (broken_) return;
  Out out(fd_, Kind::Simulating);
  out.put(run.inputFiles);
  put(out, run.description);
  broken_ = !out.send();
}

void SendingWatcher::simulated(const RunResults& results) {
  if (broken_) return;
  Out out(fd_, Kind::Simulated);
  put(out, results);
  broken_ = !out.send();
}

void SendingWatcher::finished(RunResults&& /*results: sent by simulated*/, double seconds, const std::string& folder,
                              const std::vector<std::string>& written) {
  if (broken_) return;
  Out out(fd_, Kind::Finished);
  out.put(seconds);
  out.put(folder);
  out.put(written);
  broken_ = !out.send();
}

bool relayMessages(int fd, PlantWatcher& watcher, std::span<const GanttSegment> room) {
  bool ended = false;
  try {
    In in(fd);
    Room ready;
    while (relayOne(in, ready, room, watcher, ended)) {
    }
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return ended;
}

}  // namespace simulator
