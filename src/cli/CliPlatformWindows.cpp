#include "cli/CliPlatform.h"

#include <io.h>
#include <windows.h>

#include <shellapi.h>

#include "base/WindowsText.h"

std::vector<std::string> CliArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    arguments.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        arguments.push_back(Utf8FromWide(wide[i]));
    LocalFree(wide);
    return arguments;
}

void PrepareCliConsole() {
    SetConsoleOutputCP(CP_UTF8);
}

bool CliIsTerminal(std::FILE* stream) {
    // _isatty is also true for NUL and serial ports; only a console has a console mode.
    // The C run-time hands out the HANDLE as an integer.
    HANDLE handle =
        reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))); // NOLINT(performance-no-int-to-ptr)
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}
