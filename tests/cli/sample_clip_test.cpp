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

// The 8-bit 4:2:0 sample as a `bits`-deep stream: each sample shifted left
// by bits - 8, two bytes little-endian.
std::string deepCopy(const std::string& sample, int bits) {
    const std::size_t headerEnd = sample.find('\n');
    std::string header = sample.substr(0, headerEnd);
    header.replace(header.find(" C420jpeg XYSCSS=420JPEG"), 24, " C420p" + std::to_string(bits));
    const std::size_t frameBytes = 480 * 320 * 3 / 2;
    std::string out = header + "\n";
    for (std::size_t at = headerEnd + 1; at < sample.size(); at += 6 + frameBytes) {
        out += "FRAME\n";
        for (std::size_t i = 0; i < frameBytes; ++i) {
            const unsigned v = static_cast<unsigned char>(sample[at + 6 + i]) << (bits - 8);
            out += static_cast<char>(v & 0xff);
            out += static_cast<char>(v >> 8);
        }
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
// on deeper copies, where the intensity tables are largest.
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
        writeFile(clip, deepCopy(sample, bits));
        const std::vector<ClipCase> cases[] = {
            // 10 bits
            {{{"--restype", "0"}, 0xc2d8e7e4f2d3392cu},
             {{"--restype", "1", "--d2", "1"}, 0x2f61bdda485f7729u},
             {with(sineLobe, {"--restype", "3"}), 0xd5b8f016b69d43c7u},
             {with(cosineLobe, {"--restype", "2"}), 0xbea9d662450e6d69u}},
            // 14 bits: the kind of clip where a platform's sine once changed a sample
            {{with(sineLobe, {"--restype", "2", "--d2", "1"}), 0x2a1dfb2ead3c74b3u},
             {{"--restype", "3", "--d2", "1"}, 0x977e50e9d7729331u}},
            // 16 bits
            {{{"--restype", "0", "--d2", "1"}, 0xc37a467f8a21c9d3u},
             {{"--restype", "2", "--kerni", "1"}, 0x20cc1f97a3fafa9cu},
             {{"--restype", "3"}, 0xb604bd9684534e36u},
             {with(sineLobe, {"--restype", "1"}), 0x39d49865a251467au},
             {with(sineLobe, {"--restype", "3", "--d2", "1"}), 0xae20775221abda5fu},
             {with(cosineLobe, {"--restype", "0"}), 0x923dfa127e6ca2bdu}},
        };
        expectHashes(clip, cases[bits == 10 ? 0 : bits == 14 ? 1 : 2]);
    }
}

}  // namespace
}  // namespace lisselmark::cli::test
