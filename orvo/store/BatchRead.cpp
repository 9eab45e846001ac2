#include "orvo/store/BatchRead.h"

#include <fcntl.h>
#include <liburing.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace {

// Files in flight at once: three queue entries each (open, read, close) into a fixed
// file table of this many slots.
constexpr unsigned FilesPerBatch = 64;
constexpr unsigned QueueEntries = 256;

struct Ring {
  io_uring ring{};
  bool ready = false;
  Ring() {
    ready = io_uring_queue_init(QueueEntries, &ring, 0) == 0;
    if (ready && io_uring_register_files_sparse(&ring, FilesPerBatch) != 0) {
      io_uring_queue_exit(&ring);
      ready = false;
    }
  }
  ~Ring() {
    if (ready) io_uring_queue_exit(&ring);
  }
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;
};

// What a completion stands for: the open or the read of file `index` of the batch.
constexpr uint64_t OpenTag = 1ull << 62, ReadTag = 2ull << 62, CloseTag = 3ull << 62;
constexpr uint64_t IndexMask = (1ull << 62) - 1;

// Queues open, read and close of one file into slot `slot`. The read runs only if the
// open worked; the close runs in any case, so the slot is free for the next batch.
void QueueFile(io_uring& ring, const std::string& path, unsigned slot, char* buffer, size_t size, uint64_t index) {
  io_uring_sqe* open = io_uring_get_sqe(&ring);
  io_uring_prep_openat_direct(open, AT_FDCWD, path.c_str(), O_RDONLY | O_NOFOLLOW, 0, slot);
  open->flags |= IOSQE_IO_LINK;
  io_uring_sqe_set_data64(open, OpenTag | index);
  io_uring_sqe* read = io_uring_get_sqe(&ring);
  io_uring_prep_read(read, static_cast<int>(slot), buffer, static_cast<unsigned>(size), 0);
  read->flags |= IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK;
  io_uring_sqe_set_data64(read, ReadTag | index);
  io_uring_sqe* close = io_uring_get_sqe(&ring);
  io_uring_prep_close_direct(close, slot);
  io_uring_sqe_set_data64(close, CloseTag | index);
}

// Reads paths[first, first + count) and fills their results; false when the queue failed.
bool ReadBatch(io_uring& ring, const std::vector<std::string>& paths, size_t first, unsigned count, char* buffers,
               size_t largest, std::vector<BatchReadResult>& results) {
  for (unsigned k = 0; k < count; ++k)
    QueueFile(ring, paths[first + k], k, buffers + k * largest, largest, first + k);
  const unsigned expected = 3 * count;
  if (io_uring_submit_and_wait(&ring, expected) < 0) return false;
  unsigned seen = 0;
  while (seen < expected) {
    io_uring_cqe* completion = nullptr;
    if (io_uring_wait_cqe(&ring, &completion) != 0) return false;
    const uint64_t tag = io_uring_cqe_get_data64(completion) & ~IndexMask;
    const size_t index = io_uring_cqe_get_data64(completion) & IndexMask;
    const int result = completion->res;
    io_uring_cqe_seen(&ring, completion);
    ++seen;
    BatchReadResult& outcome = results[index];
    if (tag == OpenTag && result == -ENOENT) outcome.Outcome = BatchReadResult::State::Missing;
    // A read that filled the buffer may have left bytes behind: read the usual way.
    if (tag == ReadTag && result >= 0 && static_cast<size_t>(result) < largest) {
      outcome.Outcome = BatchReadResult::State::Read;
      outcome.Bytes.assign(buffers + (index - first) * largest, static_cast<size_t>(result));
    }
  }
  return true;
}

}  // namespace

std::vector<BatchReadResult> ReadSmallFiles(const std::vector<std::string>& paths, size_t largest) {
  std::vector<BatchReadResult> results(paths.size());
  if (paths.empty() || largest == 0) return results;
  Ring ring;
  if (!ring.ready) return results;
  std::unique_ptr<char[]> buffers(new char[FilesPerBatch * largest]);
  for (size_t first = 0; first < paths.size(); first += FilesPerBatch) {
    const auto count = static_cast<unsigned>(std::min<size_t>(FilesPerBatch, paths.size() - first));
    if (!ReadBatch(ring.ring, paths, first, count, buffers.get(), largest, results)) {
      // What this batch left unfinished is read the usual way. Reads still in flight may
      // land in the buffers after the queue is gone, so they are never given back.
      for (size_t k = first; k < paths.size(); ++k) results[k] = BatchReadResult{};
      static_cast<void>(buffers.release());
      break;
    }
  }
  return results;
}
