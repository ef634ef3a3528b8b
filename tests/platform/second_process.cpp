// A second process for tests that need one: it takes the single-instance guard or holds a file
// open, says on its standard output whether that worked ("1" or "0"), and keeps what it took.
//   second_process guard      takes the guard named on the first input line (UTF-8) and keeps
//                             it until its input ends
//   second_process hold MS    opens the file named on the first input line (UTF-8) without
//                             sharing it (on Windows; elsewhere files cannot be held like that)
//                             and keeps it open for MS milliseconds
// Names come through the input, not the command line, so Chinese names arrive intact in every
// code page.
#include "core/utf8_path.h"
#include "platform/instance_guard.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace {

void answer(bool ok) {
    std::cout << (ok ? "1" : "0") << std::endl;
}

int guard(const std::string& name) {
    auto held = ledgerleaf::InstanceGuard::acquire(name);
    answer(held != nullptr);
    std::string rest;
    while (std::getline(std::cin, rest)) {
    }
    return 0;
}

int hold(const std::string& utf8Path, long milliseconds) {
    const std::filesystem::path path = ledgerleaf::pathFromUtf8(utf8Path);
#ifdef _WIN32
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    answer(file != INVALID_HANDLE_VALUE);
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
#else
    std::ifstream file(path, std::ios::binary);
    answer(static_cast<bool>(file));
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
#endif
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    std::string name;
    if (!std::getline(std::cin, name)) {
        std::cerr << "second_process: no name on the input\n";
        return 2;
    }
    if (!name.empty() && name.back() == '\r')
        name.pop_back();
    if (mode == "guard")
        return guard(name);
    if (mode == "hold" && argc > 2)
        return hold(name, std::strtol(argv[2], nullptr, 10));
    std::cerr << "usage: second_process guard | hold MILLISECONDS (name on the first input line)\n";
    return 2;
}
