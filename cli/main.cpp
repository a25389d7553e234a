// lisselmark: denoises a YUV4MPEG2 clip with the filter, through the built-in host.
#include "denoise.h"
#include "options.h"
#include "plugin_location.h"
#include "progress_line.h"
#include "tool_errors.h"
#include "y4m/y4m_error.h"

#include "lisselmark/host/host.h"
#include "platform/command_line.h"
#include "platform/executable_path.h"
#include "platform/file_identity.h"
#include "platform/standard_input.h"
#include "platform/standard_streams.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace lisselmark::cli {
namespace {

int cores() {
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

std::string label(const char* what, const std::string& path) {
    return path == "-" ? std::string(what) + " (standard input)" : std::string(what) + " '" + path + "'";
}

// An input stream for a path, or standard input for "-". A folder opens
// like a file but fails at the first read: it is refused here instead.
class InputFile {
public:
    InputFile(const std::string& path, const char* what) {
        std::error_code ignored;
        // Paths are UTF-8 (commandLineArguments).
        const bool folder = path == "-" ? standardInputIsFolder()
                                        : std::filesystem::is_directory(std::filesystem::u8path(path), ignored);
        if (folder) throw UsageError("cannot read the " + label(what, path) + ": is a folder");
        if (path == "-") return;
        file_ = std::make_unique<std::ifstream>(std::filesystem::u8path(path), std::ios::binary);
        if (!*file_) throw UsageError("cannot open the " + label(what, path) + ": " + std::strerror(errno));
    }
    std::istream& stream() { return file_ ? *file_ : std::cin; }

private:
    std::unique_ptr<std::ifstream> file_;
};

// The output, opened on first use: standard output for "-".
class OutputFile {
public:
    explicit OutputFile(std::string path) : path_(std::move(path)) {}
    std::ostream& open() {
        if (path_ == "-") return std::cout;
        if (!file_) {
            file_ = std::make_unique<std::ofstream>(std::filesystem::u8path(path_), std::ios::binary | std::ios::trunc);
            if (!*file_) throw OutputError("cannot create the output '" + path_ + "': " + std::strerror(errno));
        }
        return *file_;
    }

private:
    std::string path_;
    std::unique_ptr<std::ofstream> file_;
};

host::Core loadedCore(int threads) {
    const std::vector<std::string> candidates = pluginCandidates(executablePath());
    const std::string plugin = findPlugin(candidates);
    if (plugin.empty()) {
        std::string looked;
        for (const std::string& candidate : candidates) looked += (looked.empty() ? "" : ", ") + candidate;
        throw host::HostError("cannot find the filter library " + pluginFileName() + " (looked for " +
                              (looked.empty() ? std::string("it beside the program") : looked) + ")");
    }
    host::CoreOptions coreOptions;
    coreOptions.threads = threads;
    host::Core core(coreOptions);
    core.loadPlugin(plugin);
    return core;
}

// The regular file a source or the output is: standard input or output for "-".
std::optional<FileIdentity> sourceFile(const std::string& path) {
    return path == "-" ? standardInputFileIdentity() : regularFileIdentity(path);
}

// Writing over a file while reading it would destroy it, however the two
// were named: by the same path, through links, or by redirecting standard
// input or output. Checked before the output is created or truncated.
void checkNotOverwritten(const std::string& output, const std::optional<std::string>& source, const char* what) {
    if (!source) return;
    const std::optional<FileIdentity> written =
        output == "-" ? standardOutputFileIdentity() : regularFileIdentity(output);
    if (written && written == sourceFile(*source)) {
        const std::string named = output == "-" ? "the output (standard output)" : "the output '" + output + "'";
        throw UsageError(named + " is the " + what + " file");
    }
}

// Binary video on a terminal garbles it and tells the user nothing.
void checkNotTerminal(const std::string& output) {
    if (output == "-" && standardOutputIsTerminal()) {
        throw UsageError("refusing to write video to a terminal; redirect the output or name a file");
    }
}

// Both streams are read at once, each on its own thread: from one pipe they
// would take each other's bytes. (Both "-" is refused with the options.)
void checkNotOnePipe(const std::string& input, const std::optional<std::string>& ppclip) {
    if (!ppclip) return;
    const auto refuse = [](const std::string& path) {
        throw UsageError("the input and --ppclip cannot both read '" + path + "', which is not a regular file");
    };
    if (input == "-" || *ppclip == "-") {
        const std::string& named = input == "-" ? *ppclip : input;
        if (named != "-" && standardInputIsStreamAt(named)) refuse(named);
        return;
    }
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::is_regular_file(fs::u8path(input), error) || error) return;
    // equivalent() gives no answer for FIFOs and devices: compare the paths.
    const fs::path inputPath = fs::canonical(fs::u8path(input), error);
    if (error) return;
    const fs::path ppclipPath = fs::canonical(fs::u8path(*ppclip), error);
    if (!error && inputPath == ppclipPath) refuse(input);
}

int run(const Options& options) {
    checkNotTerminal(options.output);
    checkNotOverwritten(options.output, options.input, "input");
    checkNotOverwritten(options.output, options.ppclip, "ppclip");
    checkNotOnePipe(options.input, options.ppclip);
    InputFile input(options.input, "input");
    std::optional<InputFile> ppclip;
    if (options.ppclip) ppclip.emplace(*options.ppclip, "ppclip");
    OutputFile output(options.output);

    host::Core core = loadedCore(options.threads);
    const bool showProgress = !options.quiet && (options.progress || standardErrorIsTerminal());
    ProgressLine progress(std::cerr, showProgress, std::nullopt);
    DenoiseStreams streams{input.stream(), label("input", options.input), ppclip ? &ppclip->stream() : nullptr,
                           options.ppclip ? label("ppclip", *options.ppclip) : std::string(),
                           [&output]() -> std::ostream& { return output.open(); }};
    try {
        denoise(core, options, streams, progress);
    } catch (...) {
        progress.finish();
        throw;
    }
    return 0;
}

int runAndReport(const std::vector<std::string>& args) {
    try {
        const Options options = parseOptions(args);
        if (options.help) {
            std::cout << helpText(cores());
            return 0;
        }
        if (options.version) {
            std::cout << versionText();
            return 0;
        }
        return run(options);
    } catch (const UsageError& e) {
        std::cerr << "lisselmark: " << e.what() << "\nTry 'lisselmark --help' for the options.\n";
        return kExitUsage;
    } catch (const y4m::Y4mError& e) {
        std::cerr << "lisselmark: " << e.what() << '\n';
        return kExitUsage;
    } catch (const FilterError& e) {
        std::cerr << e.what() << '\n';
        return kExitFilterError;
    } catch (const std::bad_alloc&) {
        std::cerr << "lisselmark: out of memory\n";
        return kExitFilterError;
    } catch (const std::exception& e) {
        std::cerr << "lisselmark: " << e.what() << '\n';
        return kExitFilterError;
    }
}

}  // namespace
}  // namespace lisselmark::cli

int main(int argc, char** argv) {
#ifdef __GLIBC__
    // Frame buffers are large and often freed on another thread than the one
    // that made them. With a sliding threshold glibc soon keeps them in its
    // arenas, which then grow with the length of the clip; a fixed one hands
    // them straight back to the system.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    // Standard streams with buffers of their own: the frames are big.
    std::ios::sync_with_stdio(false);
    // A seekable input is read on the host's worker threads while this thread
    // writes the output. Tied, every read would flush standard output from a
    // worker in the middle of a frame being written. The progress line is not
    // to flush it either: the writer alone decides when frames go out.
    std::cin.tie(nullptr);
    std::cerr.tie(nullptr);
    lisselmark::setBinaryStandardStreams();
    const lisselmark::Utf8ConsoleOutput utf8Console;
    return lisselmark::cli::runAndReport(lisselmark::commandLineArguments(argc, argv));
}
