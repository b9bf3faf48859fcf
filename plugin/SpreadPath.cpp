#include "plugin/SpreadPath.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "host/sdk/Scene.h"
#include "script/ScriptWriter.h"

namespace {

/// Chunks a job may run ahead of the one being written, per thread: enough that no thread waits
/// on a chunk that is slow to sample, few enough that memory stays a few chunks per thread.
constexpr int kChunksAheadPerThread = 2;
/// The buffer of a chunk's writer, whose output is the chunk's text: small, as it is copied once.
constexpr std::size_t kChunkWriterBuffer = 64 * 1024;

enum class ChunkState { pending, formatted, noMemory };

struct Chunk {
  std::string text;
  ChunkState state = ChunkState::pending;
};

bool AppendToText(void* context, const char* data, std::size_t size) {
  try {
    static_cast<std::string*>(context)->append(data, size);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

class Spread {
public:
  Spread(ScriptWriter& file, base::FrameWalk walk, WalkWriter writeWalk, const void* path, int chunkCount, int threads)
      : file(file), walk(walk), writeWalk(writeWalk), path(path), chunks(static_cast<std::size_t>(chunkCount)),
        ahead(kChunksAheadPerThread * threads) {
    try {
      spares.reserve(static_cast<std::size_t>(ahead + threads)); // the most texts alive at once
    } catch (const std::bad_alloc&) {
      // no reuse then: each chunk's text is made and freed on its own
    }
  }

  static void Job(void* context, int index) { static_cast<Spread*>(context)->Format(index); }

  /// The result, once every job has returned; rethrows what a host call threw.
  int Finish() {
    if (thrown) std::rethrow_exception(thrown);
    return failed ? 0 : 1;
  }

private:
  base::FrameWalk ChunkWalk(int index) const {
    const std::int64_t first = static_cast<std::int64_t>(index) * kSpreadChunkFrames;
    base::FrameWalk part = walk;
    part.first = walk.first + first * walk.ticksPerFrame;
    const std::int64_t last = part.first + (kSpreadChunkFrames - 1) * walk.ticksPerFrame;
    part.last = last < walk.last ? last : walk.last;
    part.label = walk.label + first;
    return part;
  }

  void Format(int index) {
    {
      std::unique_lock<std::mutex> guard(lock);
      turn.wait(guard, [&] { return stopped || index < written + ahead; });
      if (stopped) return;
    }
    Chunk& chunk = chunks[static_cast<std::size_t>(index)];
    TakeSpareText(chunk.text);
    ChunkState state = ChunkState::noMemory;
    try {
      ScriptWriter text(AppendToText, &chunk.text, kChunkWriterBuffer);
      const int sampled = writeWalk(text, path, ChunkWalk(index));
      // The only output is memory: a failure is a shortage, and the chunk is done again in turn.
      if (sampled != 0 && text.Close()) state = ChunkState::formatted;
    } catch (const std::bad_alloc&) {
    } catch (...) {
      Stop(std::current_exception());
      return;
    }
    if (state != ChunkState::formatted) std::string().swap(chunk.text);
    WriteInTurn(index, state);
  }

  /// A written chunk's text for the next chunk: the texts grow to a chunk's size once, rather
  /// than once per chunk in every thread's heap.
  void TakeSpareText(std::string& text) {
    const std::lock_guard<std::mutex> guard(lock);
    if (spares.empty()) return;
    text = std::move(spares.back());
    spares.pop_back();
  }

  void Stop(std::exception_ptr error) {
    const std::lock_guard<std::mutex> guard(lock);
    if (!thrown) thrown = error;
    stopped = true;
    turn.notify_all();
  }

  /// Marks chunk index done, and writes it and every chunk done after it unless another job is
  /// writing them already; one job writes at a time, in chunk order.
  void WriteInTurn(int index, ChunkState state) {
    std::unique_lock<std::mutex> guard(lock);
    chunks[static_cast<std::size_t>(index)].state = state;
    if (writing) return;
    writing = true;
    while (!stopped && written < static_cast<int>(chunks.size()) &&
           chunks[static_cast<std::size_t>(written)].state != ChunkState::pending) {
      Chunk& next = chunks[static_cast<std::size_t>(written)];
      guard.unlock();
      bool ok;
      try {
        ok = next.state == ChunkState::formatted ? file.WriteBlock(next.text.data(), next.text.size())
                                                 : writeWalk(file, path, ChunkWalk(written)) != 0;
      } catch (...) {
        guard.lock();
        writing = false;
        guard.unlock();
        Stop(std::current_exception());
        return;
      }
      guard.lock();
      next.text.clear();
      if (spares.size() < spares.capacity()) spares.push_back(std::move(next.text)); // never grows here
      std::string().swap(next.text);
      failed = failed || !ok;
      stopped = stopped || !ok;
      ++written;
      turn.notify_all();
    }
    writing = false;
  }

  ScriptWriter& file;
  const base::FrameWalk walk;
  const WalkWriter writeWalk;
  const void* const path;
  std::vector<Chunk> chunks;
  const int ahead;

  std::mutex lock; // guards everything below, and the chunks' states
  std::condition_variable turn;
  int written = 0;      // chunks written into file
  bool writing = false; // a job is writing chunks into file
  bool failed = false;
  bool stopped = false;
  std::exception_ptr thrown;
  std::vector<std::string> spares; // texts of written chunks, emptied, their room kept
};

} // namespace

ConcurrentSampling* SpreadSamplingFor(SceneNode* node, const base::FrameWalk& walk) {
  if (walk.ticksPerFrame <= 0) return nullptr;
  const std::int64_t frames = walk.Count();
  // Chunk indices are ints: a walk of 2^30 chunks or more is left to one thread.
  if (frames < 2 * kSpreadChunkFrames || frames / kSpreadChunkFrames >= (std::int64_t{1} << 30)) return nullptr;
  auto* sampling = static_cast<ConcurrentSampling*>(node->GetInterface(I_CONCURRENTSAMPLING));
  return sampling != nullptr && sampling->Threads() > 1 ? sampling : nullptr;
}

int WriteSpread(ScriptWriter& file, ConcurrentSampling& sampling, base::FrameWalk walk, WalkWriter writeWalk,
                const void* path) {
  const std::int64_t frames = walk.Count();
  const int chunkCount = static_cast<int>((frames + kSpreadChunkFrames - 1) / kSpreadChunkFrames);
  Spread spread(file, walk, writeWalk, path, chunkCount, sampling.Threads());
  sampling.Run(chunkCount, &Spread::Job, &spread);
  return spread.Finish();
}
