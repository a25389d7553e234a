// Shared ownership of the host's graph objects.
#ifndef LISSELMARK_HOST_INTERNAL_POINTERS_H
#define LISSELMARK_HOST_INTERNAL_POINTERS_H

#include <memory>

namespace lisselmark::host::detail {

class CoreState;
class FrameData;
class Node;

using FramePtr = std::shared_ptr<FrameData>;
using NodePtr = std::shared_ptr<Node>;

}  // namespace lisselmark::host::detail

#endif
