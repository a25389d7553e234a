// The tool's output for the bundled sample clip and for deeper copies of it,
// as hashes recorded from the Linux x86-64 build: every build (aarch64 under
// qemu, Windows under wine) must write the same bytes, with every kernel that
// calls exp, sin or cos.
#include "tool_runner.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lisselmark::cli::test {
namespace {

// FNV-1a, 64 bits.
std::uint64_t fingerprint(const std::string& bytes) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (unsigned char byte : bytes) hash = (hash ^ byte) * 0x100000001b3u;
    return hash;
}

struct ClipCase {
    std::vector<std::string> options;
    std::uint64_t hash;
};

void expectHashes(const std::string& clip, const std::vector<ClipCase>& cases) {
    TempDir dir;
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        args.insert(args.end(), {"--quiet", clip, dir.file("out.y4m")});
        SCOPED_TRACE(::testing::PrintToString(args));
        const ToolResult result = runTool(dir, args);
        ASSERT_EQ(result.status, 0) << result.err;
        const std::uint64_t hash = fingerprint(readFile(dir.file("out.y4m")));
        EXPECT_EQ(hash, c.hash) << std::hex << hash;
    }
}

// The top-left 160 x 128 of the 8-bit 4:2:0 sample's first picture as a
// `bits`-deep stream: each sample shifted left by bits - 8, two bytes little
// endian. A small picture keeps the many runs short under emulation.
std::string deepCrop(const std::string& sample, int bits) {
    constexpr std::size_t kWidth = 480, kHeight = 320, kCropWidth = 160, kCropHeight = 128;
    const std::size_t headerEnd = sample.find('\n');
    std::string header = sample.substr(0, headerEnd);
    header.replace(header.find("W480 H320"), 9, "W160 H128");
    header.replace(header.find(" C420jpeg XYSCSS=420JPEG"), 24, " C420p" + std::to_string(bits));
    std::string out = header + "\nFRAME\n";
    std::size_t plane = headerEnd + 1 + 6;  // the first picture's luma
    for (int p = 0; p < 3; ++p) {
        const std::size_t shift = p == 0 ? 0 : 1;
        for (std::size_t y = 0; y < kCropHeight >> shift; ++y)
            for (std::size_t x = 0; x < kCropWidth >> shift; ++x) {
                const unsigned char sampleByte = static_cast<unsigned char>(sample[plane + y * (kWidth >> shift) + x]);
                const unsigned v = unsigned(sampleByte) << (bits - 8);
                out += static_cast<char>(v & 0xff);
                out += static_cast<char>(v >> 8);
            }
        plane += (kWidth >> shift) * (kHeight >> shift);
    }
    return out;
}

TEST(SampleClip, EveryBuildWritesTheSameBytesForEachEstimator) {
    expectHashes(LISSELMARK_SAMPLE_CLIP, {
                                             {{"--restype", "0"}, 0x9dd717bbe3fd6523u},
                                             {{"--restype", "1"}, 0xd148ea3f9503d634u},
                                             // The default intensity kernel vanishes at the largest difference, so
                                             // the centre bonus is 0 and the centre-weighted median is the median;
                                             // kernel 1 gives it a weight.
                                             {{"--restype", "2"}, 0xd148ea3f9503d634u},
                                             {{"--restype", "2", "--kerni", "1"}, 0x59842ae8ca6d1705u},
                                             {{"--restype", "3"}, 0xa45fa03df4799133u},
                                         });
}

// The sine and cosine lobes (kernels 0 and 7), whose tables once took the
// platform's sin and cos, in plain and half-step tables, and every estimator
// on deeper copies of a part of it, where the intensity tables are largest.
TEST(SampleClip, EveryBuildWritesTheSameBytesWithEachKernelAtEachDepth) {
    const std::vector<std::string> sineLobe = {"--kerns", "0", "--kerni", "0"};
    const std::vector<std::string> cosineLobe = {"--kerns", "7", "--kerni", "7", "--idev", "20"};
    auto with = [](std::vector<std::string> a, std::vector<std::string> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    expectHashes(LISSELMARK_SAMPLE_CLIP, {
                                             {with(sineLobe, {"--restype", "0"}), 0x10a196845ffc5b0cu},
                                             {with(sineLobe, {"--restype", "2", "--d2", "1"}), 0xb31e78357df9565fu},
                                             {with(sineLobe, {"--restype", "3"}), 0xe10999a96c36dbaau},
                                             {with(cosineLobe, {"--restype", "1", "--d2", "1"}), 0xdfb44fdcb9c7baefu},
                                         });
    TempDir dir;
    const std::string sample = readFile(LISSELMARK_SAMPLE_CLIP);
    for (int bits : {10, 14, 16}) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        const std::string clip = dir.file("sample" + std::to_string(bits) + ".y4m");
        writeFile(clip, deepCrop(sample, bits));
        const std::vector<ClipCase> cases[] = {
            // 10 bits
            {{{"--restype", "0"}, 0x96cc39b06b18a470u},
             {{"--restype", "1", "--d2", "1"}, 0xd7919727752a4303u},
             {with(sineLobe, {"--restype", "3"}), 0xab81cc3063378e8bu},
             {with(cosineLobe, {"--restype", "2"}), 0x7d9687c4b3f3a425u}},
            // 14 bits: the kind of clip where a platform's sine once changed a sample
            {{with(sineLobe, {"--restype", "2", "--d2", "1"}), 0xd247367ece2514d6u},
             {{"--restype", "3", "--d2", "1"}, 0xc1d652358e40ca2au}},
            // 16 bits
            {{{"--restype", "0", "--d2", "1"}, 0xeeaf7d3128bb1b6bu},
             {{"--restype", "2", "--kerni", "1"}, 0x947dd2856f30ddb8u},
             {{"--restype", "3"}, 0xf70f3106efc1ff2fu},
             {with(sineLobe, {"--restype", "1"}), 0x463279eb198637bbu},
             {with(sineLobe, {"--restype", "3", "--d2", "1"}), 0xe25c750bbf99dee9u},
             {with(cosineLobe, {"--restype", "0"}), 0x5eeff5c001b33ebcu}},
        };
        expectHashes(clip, cases[bits == 10 ? 0 : bits == 14 ? 1 : 2]);
    }
}

}  // namespace
}  // namespace lisselmark::cli::test
