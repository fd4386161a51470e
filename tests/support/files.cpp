#include "support/files.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace test_support {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string utf16le_file(std::u16string_view text) {
    std::string bytes = "\xFF\xFE";
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

std::uint64_t file_identity(const std::filesystem::path& path) {
#ifdef _WIN32
    const HANDLE file = ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = file != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(file, &information);
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
    if (!known)
        throw std::runtime_error("cannot look at " + path.string());
    return (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
#else
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        throw std::runtime_error("cannot look at " + path.string());
    return status.st_ino;
#endif
}

std::string pe_program_headers(std::uint16_t machine, bool pe32_plus) {
    const auto put16 = [](std::string& bytes, std::size_t offset, std::uint16_t value) {
        bytes[offset] = static_cast<char>(value & 0xFF);
        bytes[offset + 1] = static_cast<char>(value >> 8);
    };
    constexpr std::size_t pe = 0x80;
    constexpr std::size_t optional_header = pe + 4 + 20;
    const std::uint16_t optional_size = pe32_plus ? 240 : 224;
    std::string bytes(optional_header + optional_size, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    put16(bytes, 0x3C, pe);
    bytes.replace(pe, 4, std::string("PE\0\0", 4));
    put16(bytes, pe + 4, machine);
    put16(bytes, pe + 4 + 16, optional_size);
    put16(bytes, optional_header, pe32_plus ? 0x20B : 0x10B);
    put16(bytes, optional_header + 68, 2); // IMAGE_SUBSYSTEM_WINDOWS_GUI
    return bytes;
}

} // namespace test_support
