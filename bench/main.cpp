// lisselmark_bench: the filter's speed on 1080p 4:2:0 frames.
//
//   lisselmark_bench [--quick] [--isa=LEVEL] [--plugin=PATH] [google benchmark flags]
//
// Rows are named "<estimator>/<bits>bit/d2=<0|1>/d=<d>/<level>[/<variant>]/<content>",
// with rows for each level this machine runs (scalar, avx2, avx512, neon);
// --isa=LEVEL (or LISSELMARK_ISA=LEVEL) keeps only that level, for the rows
// through the plugin too. The content is the frame's: "photo-sigma3",
// "photo-sigma5" (the main one) and "photo-sigma8", the bundled clip's
// picture with Gaussian noise of that deviation in 8-bit steps; "sample",
// its first frame with its own noise; "synthetic", the old drawn picture
// (the mean only). Pick rows with --benchmark_filter, e.g.
// --benchmark_filter='^mean/8bit/d2=0/d=5/avx2/photo-sigma5$'.
// --quick runs a few representative rows (a filter of its own). The scaling
// rows load the plugin from --plugin (default: the one built with this
// program); the tool rows run the lisselmark program built with it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "bench_rows.h"
#include "platform/environment.h"
#include "platform/isa_level.h"

namespace {

// On the main content: the default mean on both paths, its 16-bit and d2
// forms, the other estimators at the default diameter, and two thread counts.
constexpr const char* kQuickRows =
    "^(mean/(8|16)bit/d2=0/d=5/[a-z0-9]+/photo-sigma5$|mean/8bit/d2=1/d=5/[a-z0-9]+/photo-sigma5$|"
    "(median|regression)/8bit/d2=0/d=5/[a-z0-9]+/photo-sigma5$|host/.*threads=(1|4)/photo-sigma5/)";

}  // namespace

int main(int argc, char** argv) {
    using namespace lisselmark::bench;
#if defined(LISSELMARK_BENCH_PLUGIN_PATH)
    std::string pluginPath = LISSELMARK_BENCH_PLUGIN_PATH;
#else
    std::string pluginPath;  // built without the host: no scaling rows
#endif
    std::string quickFilter = "--benchmark_filter=" + std::string(kQuickRows);
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--plugin=", 9) == 0)
            pluginPath = argv[i] + 9;
        else if (std::strncmp(argv[i], "--isa=", 6) == 0)
            lisselmark::setEnvironmentVariable("LISSELMARK_ISA",
                                               std::string(argv[i] + 6));  // the rows' levels and the plugin's
        else if (std::strcmp(argv[i], "--quick") == 0)
            args.push_back(quickFilter.data());
        else
            args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    const lisselmark::IsaChoice isa = lisselmark::chooseIsaLevelFromEnvironment();
    if (isa.outcome != lisselmark::IsaChoice::Outcome::Chosen) {
        std::fprintf(stderr, "lisselmark_bench: level %s %s\n", isa.requested.c_str(),
                     isa.outcome == lisselmark::IsaChoice::Outcome::Unknown ? "is not a level" : "cannot run here");
        return 1;
    }

    SamplePictures pictures;
    try {
        pictures = loadBenchPictures();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lisselmark_bench: %s\n", e.what());
        return 1;
    }
    const BenchFrames frames(pictures);
    registerMeanRows(frames);
    registerMedianRows(frames);
    registerRegressionRows(frames);
    registerRegressionFitRows(frames);
    registerReferenceRows(frames);
    registerRelativeRows(frames);
    registerTableRows();
#if defined(LISSELMARK_BENCH_OPENCV)
    registerOpenCvRows(frames);
#endif
#if defined(LISSELMARK_BENCH_PLUGIN_PATH)
    if (!pluginPath.empty()) registerScalingRows(pluginPath, frames);
#endif
#if defined(LISSELMARK_BENCH_TOOL_PATH)
    registerToolRows(LISSELMARK_BENCH_TOOL_PATH);
    registerToolAgreementRows(LISSELMARK_BENCH_TOOL_PATH, frames);
#endif

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
