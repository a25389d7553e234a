// Text between the project's UTF-8 and the Windows API's UTF-16 (Windows only).
#ifndef LISSELMARK_PLATFORM_WINDOWS_TEXT_H
#define LISSELMARK_PLATFORM_WINDOWS_TEXT_H

#include <string>

namespace lisselmark {

std::wstring wideFromUtf8(const std::string& text);
std::string utf8FromWide(const std::wstring& text);

// The system's message for an error code from GetLastError, in UTF-8,
// followed by the code itself.
std::string systemErrorText(unsigned long code);

}  // namespace lisselmark

#endif
