#pragma once
// What a node offers as its ConcurrentSampling: the shared worker pool, after one evaluation on
// the calling thread that builds every cache the node's controllers and its camera's tracks keep,
// so that the jobs' evaluations only read.
#include "host/sdk/ConcurrentSampling.h"

class SceneNode;

namespace runtime {

class NodeSampling final : public ConcurrentSampling {
public:
  explicit NodeSampling(SceneNode& node) : node(node) {}
  int Threads() override;
  void Run(int count, Job job, void* context) override;

private:
  SceneNode& node;
};

} // namespace runtime
