// The settings file KWZ110.INI: the accessors every subsystem reads and
// writes it through (section and key names are string ids of the program's
// table), the test whether another program holds it, a reverse lookup of a
// key by its value, and the frame placement kept in [AppWindow].
#pragma once

#include <win16/win16.h>

#include <cstdint>

// Named without a directory: the profile calls place it in the Windows
// directory.
constexpr const char kSettingsFile[] = "KWZ110.INI";
// Sizes of the texts the settings file keeps.
constexpr int kSettingNameChars = 32;   // section and key names, value ids
constexpr int kPathSettingChars = 128;  // [Paths] values and their buffers

// The value of the key (or the default text) in the buffer; the number of
// characters copied.
int ReadSetting(UINT sectionId, UINT keyId, const char* defaultText, char* buffer, int size);
// Writes the value; while another program holds the file nothing is written
// and the result is nonzero, else WritePrivateProfileString's result.
BOOL WriteSetting(UINT sectionId, UINT keyId, const char* value);
// The same with the value taken from the string table.
BOOL WriteSettingId(UINT sectionId, UINT keyId, UINT valueId);
// Reads the [Paths] key into output (kPathSettingChars bytes, default empty);
// a value holding '*' or '?' is replaced by the current directory.
void ReadPathSetting(UINT keyId, char* output);
// 1 when the text holds '*' or '?'.
uint16_t HasWildcard(const char* text);

// 1 when the settings file exists and another program holds it open, else 0.
uint16_t IsIniFileBusy();

// Copies defaultKey to output and then the first key of the section (in
// the file's order) whose value equals value exactly. Nothing happens for a
// null or empty output or value.
void FindProfileKeyByValue(const char* section, const char* fileName, const char* defaultKey, char* output,
                           int outputSize, const char* value);

// The frame's normal rectangle and its flags (bit 0: maximised).
struct FramePlacement {
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
  uint32_t flags;
};
constexpr uint32_t kPlacementMaximised = 0x0001;

// Reads [AppWindow] "WindowPos" and "WindowFlags"; what is missing stays 0.
void LoadFramePlacement(FramePlacement* placement);
// The window's normal rectangle and maximised bit; 1 when the window manager
// cannot tell, else 0.
uint16_t GetFramePlacement(HWND window, FramePlacement* placement);
// Writes the placement, unless another program holds the file.
void SaveFramePlacement(const FramePlacement* placement);
