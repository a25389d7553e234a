// A shared library loaded at run time (dlopen, LoadLibraryW), closed on
// destruction.
#ifndef LISSELMARK_PLATFORM_DYNAMIC_LIBRARY_H
#define LISSELMARK_PLATFORM_DYNAMIC_LIBRARY_H

#include <stdexcept>
#include <string>

namespace lisselmark {

// The system loader's reason why a library did not load.
class LibraryLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DynamicLibrary {
public:
    // `path` in UTF-8. Throws LibraryLoadError with the loader's message.
    explicit DynamicLibrary(const std::string& path);
    ~DynamicLibrary();
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // The exported symbol's address; nullptr when the library has none.
    void* symbol(const char* name) const;

private:
    void* handle_;
};

// How this system names a loadable library: "lib" + name + ".so" on Linux,
// name + ".dll" on Windows, "lib" + name + ".dylib" on macOS.
std::string sharedLibraryFileName(const std::string& name);

}  // namespace lisselmark

#endif
