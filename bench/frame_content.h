// What a benchmark frame shows. The filter's speed depends on its content:
// the mean's fast paths and the medians' orderings follow the differences
// between neighbouring samples, so the rows are measured on pictures of real
// content with noise of real strength, and the old synthetic picture stays
// only as a row of its own.
#ifndef LISSELMARK_BENCH_FRAME_CONTENT_H
#define LISSELMARK_BENCH_FRAME_CONTENT_H

#include <string>
#include <vector>

namespace lisselmark::bench {

struct FrameContent {
    enum class Kind {
        Sample,     // the bundled clip's first frame, scaled up, with the noise it carries
        Photo,      // the bundled clip's frames averaged and scaled up, with Gaussian noise added
        Synthetic,  // shading, shapes and a faint grain drawn by formula
    };
    Kind kind = Kind::Photo;
    int noiseSigma = 0;  // Photo: the added noise's deviation in 8-bit steps

    // The last part of a row's name: "sample", "photo-sigma5", "synthetic".
    std::string name() const;
};

inline constexpr FrameContent photoContent(int sigma) { return {FrameContent::Kind::Photo, sigma}; }
inline constexpr FrameContent kSampleContent{FrameContent::Kind::Sample, 0};
inline constexpr FrameContent kSyntheticContent{FrameContent::Kind::Synthetic, 0};

// The content of the rows that cover every estimator, width, d2, diameter
// and level; the others cover d2 = 0.
inline constexpr FrameContent kMainContent = photoContent(5);

// The real contents, the main one first.
inline const std::vector<FrameContent>& realContents() {
    static const std::vector<FrameContent> contents = {kMainContent, photoContent(3), photoContent(8),
                                                       kSampleContent};
    return contents;
}

// One 4:2:0 picture at the benchmark's frame size before it is quantised:
// luma, then the two chroma planes, row by row, in 8-bit units (0 to 255).
struct SourcePicture {
    int width = 0;  // of the luma plane
    int height = 0;
    std::vector<std::vector<double>> planes;
};

// The bundled clip's pictures at the frame size: its first frame as it is,
// and the mean of all its frames (their temporal noise mostly averaged out),
// both scaled by the same cubic interpolation. Reads `clipPath` (a 4:2:0
// 8-bit clip); throws std::runtime_error naming the file when it cannot.
struct SamplePictures {
    SourcePicture firstFrame;
    SourcePicture meanOfFrames;
};
SamplePictures loadSamplePictures(const std::string& clipPath, int width, int height);

}  // namespace lisselmark::bench

#endif
