/*
 * Fixed texts for the errors reported at creation and during frame calls. They are compile-time
 * constants, so using one needs no allocation even when memory has run out. The plane diameter
 * text is a printf format, and the instruction-level texts are pieces to be joined.
 */
#ifndef LISSELMARK_PLUGIN_MESSAGES_H
#define LISSELMARK_PLUGIN_MESSAGES_H

// Creation error messages, as scripts see them.
namespace lisselmark::messages {

// An odd diameter leaves equal reach on both sides of the centre: 5 reaches 2 samples each way,
// while 1 would hold the centre alone.
inline constexpr const char* kDiameter = "Lisselmark: diameter must be an odd number greater than 1.";
inline constexpr const char* kSdev = "Lisselmark: sdev must be at least 0.";
inline constexpr const char* kIdev = "Lisselmark: idev must be at least 0.";
inline constexpr const char* kCs = "Lisselmark: cs must be at least 0.";
inline constexpr const char* kKerns = "Lisselmark: kerns must be between 0 and 9 (inclusive).";
inline constexpr const char* kKerni = "Lisselmark: kerni must be between 0 and 9 (inclusive).";
inline constexpr const char* kRestype = "Lisselmark: restype must be between 0 and 3 (inclusive).";
inline constexpr const char* kConstantFormat = "Lisselmark: clip must have constant format.";
inline constexpr const char* kSampleType = "Lisselmark: clip must be 8..16 bit integer or 32 bit float.";
inline constexpr const char* kConstantDimensions = "Lisselmark: clip must have constant dimensions.";
inline constexpr const char* kEvenDimensions = "Lisselmark: clip's dimensions must be multiples of 2.";
// This is an array, not a pointer, because the buffer size below uses sizeof, which would give
// only a pointer's size. With one-digit numbers the finished text takes 69 bytes.
inline constexpr char kPlaneDiameterFormat[] = "Lisselmark: diameter[%d] must be less than the dimensions of plane %d.";
// The formatted message fits in the format's own size (71 characters with the
// terminator): each plane number, 0 to 2, is shorter than the "%d" it replaces.
inline constexpr int kPlaneDiameterBufferSize = sizeof kPlaneDiameterFormat;
inline constexpr const char* kPlaneOutOfRange = "Lisselmark: plane index out of range";
inline constexpr const char* kPlaneTwice = "Lisselmark: plane specified twice";
// Frame n and plane p of both clips are read together with one sample type, which is why format,
// dimensions and length have to agree.
inline constexpr const char* kPpFormat = "Lisselmark: clip and ppclip must have the same format.";
inline constexpr const char* kPpDimensions = "Lisselmark: clip and ppclip must have the same dimensions.";
inline constexpr const char* kPpFrames = "Lisselmark: clip and ppclip must have the same number of frames.";
inline constexpr const char* kOutOfMemory = "Lisselmark: not enough memory for the weight tables.";
// Reported by the frame callback, so it appears while frames are rendered, after creation has
// succeeded.
inline constexpr const char* kFrameOutOfMemory = "Lisselmark: not enough memory to filter the frame.";
// LISSELMARK_ISA=<value>, then one of these, then a list of level names.
inline constexpr const char* kIsaPrefix = "Lisselmark: LISSELMARK_ISA=";
// The leading space separates this from the value before it, the trailing one from the list after
// it.
inline constexpr const char* kIsaUnknown = " names no level; the levels are: ";
inline constexpr const char* kIsaUnavailable = " cannot run here; this build and processor run: ";
inline constexpr const char* kUnexpected = "Lisselmark: unexpected internal error.";

}  // namespace lisselmark::messages

#endif
