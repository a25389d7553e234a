// A map of named, typed, multi-valued entries: the arguments of a function
// call, its result, and the properties of a frame.
#ifndef LISSELMARK_HOST_MAP_H
#define LISSELMARK_HOST_MAP_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lisselmark::host {

class Clip;
class Frame;

namespace detail {
class MapData;
}

// Value semantics: copying a map copies its entries (clips and frames in it
// are shared, not duplicated). The getters throw HostError for a missing key,
// an index past the end or an entry of another type.
class Map {
public:
    Map();
    ~Map();
    Map(const Map &other);
    Map(Map &&other) noexcept;
    Map &operator=(const Map &other);
    Map &operator=(Map &&other) noexcept;

    // set* replaces the entry, append* adds one value to it (creating it).
    Map &setInt(std::string_view key, int64_t value);
    Map &setInts(std::string_view key, const std::vector<int64_t> &values);
    Map &appendInt(std::string_view key, int64_t value);
    Map &setFloat(std::string_view key, double value);
    Map &setFloats(std::string_view key, const std::vector<double> &values);
    Map &appendFloat(std::string_view key, double value);
    Map &setData(std::string_view key, std::string_view value);
    Map &appendData(std::string_view key, std::string_view value);
    Map &setClip(std::string_view key, const Clip &clip);
    Map &appendClip(std::string_view key, const Clip &clip);
    Map &setFrame(std::string_view key, const Frame &frame);
    Map &appendFrame(std::string_view key, const Frame &frame);
    bool erase(std::string_view key);
    void clear();  // removes the entries and the error

    // -1 when the key is absent.
    int numElements(std::string_view key) const;
    // 'u' absent, 'i' int, 'f' float, 's' data, 'c' clip, 'v' frame.
    char type(std::string_view key) const;
    bool contains(std::string_view key) const { return numElements(key) >= 0; }
    std::vector<std::string> keys() const;

    int64_t getInt(std::string_view key, int index = 0) const;
    std::vector<int64_t> getInts(std::string_view key) const;
    double getFloat(std::string_view key, int index = 0) const;
    std::vector<double> getFloats(std::string_view key) const;
    std::string getData(std::string_view key, int index = 0) const;
    Clip getClip(std::string_view key, int index = 0) const;    // a new clip reference
    Frame getFrame(std::string_view key, int index = 0) const;  // a new frame reference

    // A map holding an error keeps no entries: setting the error clears them.
    void setError(std::string_view message);
    bool hasError() const;
    std::optional<std::string> error() const;

    // The host's own representation (for the host's implementation).
    detail::MapData &data() noexcept { return *d_; }
    const detail::MapData &data() const noexcept { return *d_; }

private:
    std::unique_ptr<detail::MapData> d_;
};

}  // namespace lisselmark::host

#endif
