/*
 * Loads a shared library, looks up its symbols and unloads it again, through the Windows loader or
 * dlopen. A failed load throws from the constructor, so a finished object holds a valid handle.
 * Addresses from symbol() must not be used after the object is destroyed.
 */
#include "platform/dynamic_library.h"

#ifdef _WIN32
#include "platform/windows_text.h"

#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace lisselmark {

#ifdef _WIN32

DynamicLibrary::DynamicLibrary(const std::string& path) {
    // The library's own dependencies are looked for beside it first.
    HMODULE module = LoadLibraryExW(wideFromUtf8(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) throw LibraryLoadError(systemErrorText(GetLastError()));
    handle_ = module;
}

DynamicLibrary::~DynamicLibrary() { FreeLibrary(static_cast<HMODULE>(handle_)); }

void* DynamicLibrary::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

std::string sharedLibraryFileName(const std::string& name) { return name + ".dll"; }

#else

DynamicLibrary::DynamicLibrary(const std::string& path) {
    // Clears any older error, so that the text read below belongs to this dlopen.
    dlerror();
    // RTLD_NOW makes an unresolved function fail here rather than at its first call.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        throw LibraryLoadError(why ? why : "unknown error");
    }
}

DynamicLibrary::~DynamicLibrary() { dlclose(handle_); }

void* DynamicLibrary::symbol(const char* name) const { return dlsym(handle_, name); }

std::string sharedLibraryFileName(const std::string& name) {
#ifdef __APPLE__
    return "lib" + name + ".dylib";
#else
    return "lib" + name + ".so";
#endif
}

#endif

}  // namespace lisselmark
