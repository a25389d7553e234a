#ifndef LISSELMARK_PLUGIN_IDENTITY_H
#define LISSELMARK_PLUGIN_IDENTITY_H

#include <array>
#include <cstddef>

// The project's version, from the build (the version in CMakeLists.txt).
#if !defined(LISSELMARK_VERSION) || !defined(LISSELMARK_VERSION_MAJOR) || !defined(LISSELMARK_VERSION_MINOR)
#error "LISSELMARK_VERSION and its _MAJOR and _MINOR parts come from the build; link lm_plugin_identity"
#endif

// How the plugin presents itself to either host interface.
namespace lisselmark::identity {

inline constexpr const char* kIdentifier = "org.lisselmark.lisselmark";
inline constexpr const char* kNamespace = "lisselmark";
inline constexpr const char* kDescription = "Bilateral spatial denoising filter";
inline constexpr const char* kFunctionName = "Lisselmark";
inline constexpr const char* kVersion = LISSELMARK_VERSION;
// API 4 carries major and minor only.
inline constexpr int kPluginVersion = (LISSELMARK_VERSION_MAJOR << 16) | LISSELMARK_VERSION_MINOR;

namespace detail {

// The argument list with `clipType` as the type of both clip arguments, as
// one null-terminated array.
template <std::size_t N>
constexpr auto argumentList(const char (&clipType)[N]) {
    constexpr char head[] = "clip:";
    constexpr char middle[] = ";ppclip:";
    constexpr char tail[] =
        ":opt;diameter:int[]:opt;sdev:float[]:opt;idev:float[]:opt;cs:float[]:opt;"
        "d2:int:opt;kerns:int:opt;kerni:int:opt;restype:int:opt;planes:int[]:opt;";
    std::array<char, sizeof head + sizeof middle + sizeof tail + 2 * (N - 1) - 2> list{};
    std::size_t at = 0;
    const auto append = [&list, &at](const char* text, std::size_t length) {
        for (std::size_t i = 0; i < length; ++i) list[at++] = text[i];
    };
    append(head, sizeof head - 1);
    append(clipType, N - 1);
    append(middle, sizeof middle - 1);
    append(clipType, N - 1);
    append(tail, sizeof tail - 1);
    return list;
}

}  // namespace detail

// The argument list of each interface: clips are `clip` in version 3 and
// `vnode` in version 4; everything else is the same.
inline constexpr auto kApi3Arguments = detail::argumentList("clip");
inline constexpr auto kApi4Arguments = detail::argumentList("vnode");

}  // namespace lisselmark::identity

#endif
