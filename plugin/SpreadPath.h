#pragma once
// A camera path's frames sampled and formatted in chunks on the threads a host lends
// (ConcurrentSampling.h), and written in order: the bytes of the one-thread walk, sooner.
#include <cstdint>

#include "base/FrameWalk.h"
#include "host/sdk/ConcurrentSampling.h"

class SceneNode;
class ScriptWriter;

/// Samples walk and writes its lines into file; 1, or 0 when a write failed. path is what the
/// writer needs besides (the node, the camera, the options).
using WalkWriter = int (*)(ScriptWriter& file, const void* path, base::FrameWalk walk);

/// Frames a chunk holds: about 135 KB of 4.0-dialect text, 300 KB of classic; a 1,000,000-frame
/// walk is 489 chunks, which even out over any number of threads.
inline constexpr std::int64_t kSpreadChunkFrames = 2048;

/// The threads node's host lends for walk when spreading it over them pays: at least two chunks'
/// worth of frames, and more than one thread. Null otherwise, and for a host that offers none;
/// the host is asked only for a walk that long.
ConcurrentSampling* SpreadSamplingFor(SceneNode* node, const base::FrameWalk& walk);

/// Writes what writeWalk(file, path, walk) would write, byte for byte: writeWalk runs over
/// chunks of kSpreadChunkFrames in sampling's jobs, each chunk into memory of its own, and each
/// chunk goes into file once those before it have. 1, or 0 when a write failed; no chunk is
/// sampled or written after a failure. A chunk that finds no memory is sampled straight into
/// file when its turn comes, as without threads. An exception a host call throws in a job
/// stops the rest and is thrown again on the calling thread once every job has returned.
/// Memory held: the texts of the chunks finished ahead of the one being written, two per thread
/// at most, and as many again kept for reuse.
int WriteSpread(ScriptWriter& file, ConcurrentSampling& sampling, base::FrameWalk walk, WalkWriter writeWalk,
                const void* path);
