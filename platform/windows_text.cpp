/*
 * Converts text between UTF-8 and UTF-16 with the Win32 calls and turns system error codes into
 * UTF-8 messages. Each converter calls the API twice, first to measure and then to fill a string
 * of exactly that size; systemErrorText passes its result through utf8FromWide.
 */
#include "platform/windows_text.h"

#include <windows.h>

namespace lisselmark {

std::wstring wideFromUtf8(const std::string& text) {
    // The API treats a length of 0 as an error, so empty text is answered here.
    if (text.empty()) return {};
    // With an explicit byte count the returned length includes no terminator, and embedded nulls
    // are converted like other characters.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string utf8FromWide(const std::wstring& text) {
    if (text.empty()) return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length, nullptr,
                        nullptr);
    return narrow;
}

std::string systemErrorText(unsigned long code) {
    wchar_t* buffer = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // For an unknown code buffer stays null and length is 0, so the result is just the code, such
    // as "error 5".
    std::wstring message(buffer ? buffer : L"", length);
    // The system allocated the buffer with LocalAlloc; message already holds its own copy.
    LocalFree(buffer);
    // The system's messages end with a line break.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    const std::string codeText = "error " + std::to_string(code);
    return message.empty() ? codeText : utf8FromWide(message) + " (" + codeText + ")";
}

}  // namespace lisselmark
