// The groups of benchmark rows; each registers its own.
#ifndef LISSELMARK_BENCH_BENCH_ROWS_H
#define LISSELMARK_BENCH_BENCH_ROWS_H

#include <string>
#include <vector>

#include "bench_frames.h"
#include "platform/isa_level.h"

namespace lisselmark::bench {

// Row names read "<estimator>/<bits>bit/d2=<0|1>/d=<d>[/<variant>]", with
// "float" in place of "<bits>bit" for 32-bit float frames.
std::string rowName(const std::string& estimator, int bits, bool d2, int d, const std::string& variant = "");
// The same with the kernels' level: "<...>/d=<d>/<level>[/<variant>]".
std::string rowName(const std::string& estimator, int bits, bool d2, int d, IsaLevel level,
                    const std::string& variant = "");
// Rows on a frame end in its content's name:
// "<...>/d=<d>/<level>[/<variant>]/<content>", e.g.
// "mean/8bit/d2=0/d=5/avx512/photo-sigma5".
std::string rowName(const std::string& estimator, int bits, bool d2, int d, IsaLevel level,
                    const FrameContent& content, const std::string& variant = "");

// The levels that get rows: every level that runs here, or only the one
// LISSELMARK_ISA names (none when it names one that cannot run).
std::vector<IsaLevel> benchLevels();

// The level a filter created now runs at: the one LISSELMARK_ISA names, or
// the best (for rows that go through the plugin, which chooses by itself).
IsaLevel filterLevel();

// Weighted mean at every level that gets rows, on every real content and
// (8 and 16 bits, d = 5) on the synthetic one.
void registerMeanRows(const BenchFrames& frames);
// Weighted and centre-weighted median through the frame routines' plane code, at every level.
void registerMedianRows(const BenchFrames& frames);
// Regression estimator through the frame routines' plane code, at every level.
void registerRegressionRows(const BenchFrames& frames);
// The regression fit per call (the dense reference and the scalar fit) and in batches at every level.
void registerRegressionFitRows(const BenchFrames& frames);
// The literal references the tests compare with, at a few points.
void registerReferenceRows(const BenchFrames& frames);
// The default mean against OpenCV's bilateral filter on the 8-bit luma plane
// of every real content at d = 5 and 9 (built only where OpenCV is found).
void registerOpenCvRows(const BenchFrames& frames);
// Frames per second of the default mean through the built-in host.
void registerScalingRows(const std::string& pluginPath, const BenchFrames& frames);
// Each estimator's cost as a multiple of the mean's, measured in the same run.
void registerRelativeRows(const BenchFrames& frames);
// The tool run as a program: peak memory over clip lengths, wall time over threads.
void registerToolRows(const std::string& toolPath);
// The tool's time per frame on a clip of each real frame against the mean's
// plane routine on the same frame, one thread, back to back.
void registerToolAgreementRows(const std::string& toolPath, const BenchFrames& frames);
// Building the largest intensity table with the kernels that call exp, sin or cos.
void registerTableRows();

}  // namespace lisselmark::bench

#endif
