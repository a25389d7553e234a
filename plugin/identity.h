#ifndef LISSELMARK_PLUGIN_IDENTITY_H
#define LISSELMARK_PLUGIN_IDENTITY_H

// How the plugin presents itself to either host interface.
namespace lisselmark::identity {

inline constexpr const char* kIdentifier = "org.lisselmark.lisselmark";
inline constexpr const char* kNamespace = "lisselmark";
inline constexpr const char* kDescription = "Bilateral spatial denoising filter";
inline constexpr const char* kFunctionName = "Lisselmark";
inline constexpr int kPluginVersion = (0 << 16) | 1;

// The argument list; clips are written as `clip` (version 3) or `vnode`
// (version 4) in place of the marker.
inline constexpr const char* kApi3Arguments =
    "clip:clip;ppclip:clip:opt;diameter:int[]:opt;sdev:float[]:opt;idev:float[]:opt;cs:float[]:opt;"
    "d2:int:opt;kerns:int:opt;kerni:int:opt;restype:int:opt;planes:int[]:opt;";
inline constexpr const char* kApi4Arguments =
    "clip:vnode;ppclip:vnode:opt;diameter:int[]:opt;sdev:float[]:opt;idev:float[]:opt;cs:float[]:opt;"
    "d2:int:opt;kerns:int:opt;kerni:int:opt;restype:int:opt;planes:int[]:opt;";

}  // namespace lisselmark::identity

#endif
