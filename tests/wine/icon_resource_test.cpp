// corvanel.exe carries icon 101 as windres compiled it from the art's .ico
// file (the one 32 x 32, 16-colour image, byte for byte), and the project's
// version where the file's Properties show it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <iterator>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Bytes are little-endian, so 0x20 0x01 reads as 0x0120. Nothing checks the range: the caller must
// know that `at + 1` lies inside the vector, which is why the test asserts sizes first.
uint16_t Word(const Bytes& bytes, size_t at) { return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); }

uint32_t Dword(const Bytes& bytes, size_t at) {
    return static_cast<uint32_t>(Word(bytes, at)) | static_cast<uint32_t>(Word(bytes, at + 2)) << 16;
}

Bytes ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Copies the resource out of the module, so the result outlives FreeLibrary. A missing resource
// gives an empty vector, which the caller's size or content check turns into a failure.
Bytes Resource(HMODULE module, LPCSTR name, LPCSTR type) {
    HRSRC found = ::FindResourceA(module, name, type);
    if (!found) return {};
    const auto* data = static_cast<const uint8_t*>(::LockResource(::LoadResource(module, found)));
    return data ? Bytes(data, data + ::SizeofResource(module, found)) : Bytes();
}

TEST(IconResource, ExecutableCarriesTheArtIconAs101) {
    const Bytes ico = ReadFile(CORVANEL_ICO);
    // 22 is the 6-byte header plus one 16-byte directory entry; the reads below go as far as byte
    // 21.
    ASSERT_GE(ico.size(), 22u) << CORVANEL_ICO;
    ASSERT_EQ(Word(ico, 4), 1) << "the .ico holds one image";

    // Mapped as data, the program's resources can be read without running any of its code.
    HMODULE exe = ::LoadLibraryExA(CORVANEL_WINDOWS_EXE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(exe, nullptr) << CORVANEL_WINDOWS_EXE;

    // A group entry is the file's directory entry with the image's resource id
    // in place of its file offset.
    const Bytes group = Resource(exe, MAKEINTRESOURCEA(101), RT_GROUP_ICON);
    // The entry takes 14 bytes rather than 16 because its last field is a 2-byte id, not a 4-byte
    // offset.
    ASSERT_EQ(group.size(), 6u + 14u) << "icon group 101 with one image";
    EXPECT_EQ(Word(group, 2), 1) << "an icon, not a cursor";
    EXPECT_EQ(group[6], 32);
    EXPECT_EQ(group[7], 32);
    EXPECT_EQ(group[8], 16) << "colours";
    EXPECT_EQ(Word(group, 6 + 6), 4) << "bits per pixel";
    // Only the first 12 bytes of the entries can agree, from the dimensions to the data size; the
    // id or offset after them is left out.
    EXPECT_TRUE(Bytes(group.begin() + 6, group.begin() + 6 + 12) == Bytes(ico.begin() + 6, ico.begin() + 6 + 12))
        << "the group entry describes the .ico's image";

    const Bytes image = Resource(exe, MAKEINTRESOURCEA(Word(group, 6 + 12)), RT_ICON);
    const size_t offset = Dword(ico, 6 + 12), size = Dword(ico, 6 + 8);
    // Keeps the iterators below inside the file's bytes.
    ASSERT_LE(offset + size, ico.size());
    EXPECT_TRUE(image == Bytes(ico.begin() + static_cast<std::ptrdiff_t>(offset),
                               ico.begin() + static_cast<std::ptrdiff_t>(offset + size)))
        << "the embedded image is the .ico's, byte for byte";
    ::FreeLibrary(exe);
}

// Read through version.dll, as Explorer's Details page does.
TEST(VersionResource, ShowsTheProjectVersion) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeA(CORVANEL_WINDOWS_EXE, &ignored);
    ASSERT_GT(size, 0u) << "no version resource in " << CORVANEL_WINDOWS_EXE;
    Bytes info(size);
    ASSERT_TRUE(::GetFileVersionInfoA(CORVANEL_WINDOWS_EXE, 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The backslash asks for the root block. `fixed` then points into `info`, so the buffer must
    // stay alive and unchanged while it is used.
    ASSERT_TRUE(::VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // Each half holds two 16-bit parts, the higher first: 0x00010002 and 0x00030000 give "1.2.3".
    // The fourth part is not compared.
    const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(numbers, CORVANEL_VERSION);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);

    // The strings are looked up in one language and code page table; stored under another, they
    // would not be found.
    for (const char* name : {"FileVersion", "ProductVersion"}) {
        char* text = nullptr;
        const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
        ASSERT_TRUE(::VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void**>(&text), &length)) << name;
        EXPECT_STREQ(text, CORVANEL_VERSION) << name;
    }
}

}  // namespace
