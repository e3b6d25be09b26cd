// What Windows shows of each program's file (Explorer's icon, the properties' Details tab): the
// icon and the version information that the build puts into its resources, read back from the
// built programs.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "packaging/windows/ProgramResources.h"

namespace {

// Checks the version information and icon embedded in each built program by reading them back
// through the Windows resource functions. The table of programs drives both tests: its path opens
// the file, while its name and description are the expected strings. One test loads the version
// block into a buffer and compares its binary fields and its text entries; the other maps the file
// as data, loads its icon at two sizes and compares the icon groups between programs.
struct TProgram {
    const wchar_t* Path;
    const wchar_t* Name;
    const wchar_t* Description;
};

const TProgram Programs[] = {
    {NALVIK_FLASH_EXE, L"nalvik-flash", L"Программатор для Nalvik: командная строка"},
#ifdef NALVIK_PROGRAMMER_EXE
    {NALVIK_PROGRAMMER_EXE, L"nalvik-programmer", L"Программатор для Nalvik"},
#endif
};

// Queries info in place, then copies the text out, so the result outlives the buffer. A missing or
// empty entry gives an empty string, which makes the caller's comparison fail instead of reading
// through null.
std::wstring StringValue(const std::vector<char>& info, const std::wstring& name) {
    void* value = nullptr;
    UINT length = 0;
    // The block's name is the language and code page in hexadecimal: 0419 is Russian, 04B0 is
    // 1200, Unicode. Strings stored under another pair are not found.
    const std::wstring path = L"\\StringFileInfo\\041904B0\\" + name;
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0) return {};
    return static_cast<const wchar_t*>(value);
}

TEST(ProgramResources, EachProgramCarriesItsVersionInformation) {
    const std::wstring version = NALVIK_VERSION;
    for (const TProgram& program : Programs) {
        SCOPED_TRACE(testing::Message() << program.Path);
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(program.Path, &ignored);
        ASSERT_GT(size, 0u) << "no version information";
        std::vector<char> info(size);
        ASSERT_TRUE(GetFileVersionInfoW(program.Path, 0, size, info.data()));

        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        // The root query points fixed into info, so the buffer must stay alive while the fields
        // are read.
        ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
        EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
        // Each DWORD packs two 16-bit parts: version 1.2.3 has 0x00010002 in MS and 0x00030000 in
        // LS.
        EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), NALVIK_VERSION_MAJOR);
        EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), NALVIK_VERSION_MINOR);
        EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), NALVIK_VERSION_PATCH);
        EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

        EXPECT_EQ(StringValue(info, L"FileVersion"), version);
        EXPECT_EQ(StringValue(info, L"ProductVersion"), version);
        EXPECT_EQ(StringValue(info, L"ProductName"), L"Программатор для Nalvik");
        EXPECT_EQ(StringValue(info, L"FileDescription"), program.Description);
        EXPECT_EQ(StringValue(info, L"OriginalFilename"), std::wstring(program.Name) + L".exe");
        EXPECT_EQ(StringValue(info, L"InternalName"), program.Name);
    }
}

// The icon group's bytes, or nothing when the program has no such icon.
std::string IconGroup(HMODULE module) {
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(NALVIK_PROGRAM_ICON), RT_GROUP_ICON);
    if (!found) return {};
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
    // Copies the bytes because the resource's memory goes away with the module.
    return bytes ? std::string(bytes, SizeofResource(module, found)) : std::string();
}

TEST(ProgramResources, EachProgramCarriesTheProgramsIcon) {
    std::string first;
    for (const TProgram& program : Programs) {
        SCOPED_TRACE(testing::Message() << program.Path);
        // Mapped as data, the program is readable without running any of its code.
        const HMODULE module = LoadLibraryExW(
            program.Path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr);
        const std::string group = IconGroup(module);
        EXPECT_FALSE(group.empty()) << "no icon";
        // The icon as Explorer takes it: the largest and the small image both load.
        for (const int size : {16, 256}) {
            const HANDLE icon = LoadImageW(module, MAKEINTRESOURCEW(NALVIK_PROGRAM_ICON),
                                           IMAGE_ICON, size, size, 0);
            EXPECT_NE(icon, nullptr) << size << " px";
            // Loaded without LR_SHARED, the icon belongs to the test.
            if (icon) DestroyIcon(static_cast<HICON>(icon));
        }
        FreeLibrary(module);
        // The first group found becomes the reference for the programs after it.
        if (first.empty()) first = group;
        EXPECT_EQ(group, first) << "the programs share one icon";
    }
}

}  // namespace
