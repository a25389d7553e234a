// The tool's output for the bundled sample clip, as hashes recorded from the
// Linux x86-64 build: every build (aarch64 under qemu, Windows under wine)
// must write the same bytes.
#include "tool_runner.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace lisselmark::cli::test {
namespace {

// FNV-1a, 64 bits.
std::uint64_t fingerprint(const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (unsigned char byte : bytes) hash = (hash ^ byte) * 0x100000001b3u;
    return hash;
}

TEST(SampleClip, EveryBuildWritesTheSameBytesForEachEstimator) {
    const struct {
        std::vector<std::string> options;
        std::uint64_t hash;
    } cases[] = {
        {{"--restype", "0"}, 0x9dd717bbe3fd6523u},
        {{"--restype", "1"}, 0xd148ea3f9503d634u},
        // The default intensity kernel vanishes at the largest difference, so
        // the centre bonus is 0 and the centre-weighted median is the median;
        // kernel 1 gives it a weight.
        {{"--restype", "2"}, 0xd148ea3f9503d634u},
        {{"--restype", "2", "--kerni", "1"}, 0x59842ae8ca6d1705u},
        {{"--restype", "3"}, 0xa45fa03df4799133u},
    };
    TempDir dir;
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--quiet", LISSELMARK_SAMPLE_CLIP, dir.file("out.y4m")});
        SCOPED_TRACE(::testing::PrintToString(args));
        const ToolResult result = runTool(dir, args);
        ASSERT_EQ(result.status, 0) << result.err;
        const std::uint64_t hash = fingerprint(readFile(dir.file("out.y4m")));
        EXPECT_EQ(hash, c.hash) << std::hex << hash;
    }
}

}  // namespace
}  // namespace lisselmark::cli::test
