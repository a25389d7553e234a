// Per-object storage that an API face attaches to host objects (its own view
// of a format, a node's video info in its own types, ...), so the objects
// themselves need not know any API.
#ifndef LISSELMARK_HOST_INTERNAL_FACE_SLOTS_H
#define LISSELMARK_HOST_INTERNAL_FACE_SLOTS_H

#include <memory>
#include <mutex>

namespace lisselmark::host::detail {

enum class FaceId { Api3 = 0, Api4 = 1 };

struct FaceAttachment {
    virtual ~FaceAttachment() = default;
};

class FaceSlots {
public:
    // The attachment of `face`, made by `make()` on first use.
    template <class T, class Make>
    T &get(FaceId face, Make &&make) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto &slot = slots_[static_cast<int>(face)];
        if (!slot) slot = make();
        return static_cast<T &>(*slot);
    }

private:
    std::mutex mutex_;
    std::unique_ptr<FaceAttachment> slots_[2];
};

}  // namespace lisselmark::host::detail

#endif
