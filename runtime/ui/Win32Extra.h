#pragma once
// Window constants the runtime needs beyond those the module sees in host/win32/Windows.h.
#include "host/win32/Windows.h"

namespace runtime::ui {

inline constexpr DWORD BS_TYPEMASK = 0x0000000F;
inline constexpr DWORD BS_CHECKBOX = 0x00000002;
inline constexpr DWORD BS_RADIOBUTTON = 0x00000004;
inline constexpr DWORD BS_3STATE = 0x00000005;
inline constexpr DWORD BS_AUTO3STATE = 0x00000006;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x00000009;
inline constexpr UINT BST_INDETERMINATE = 2;

inline constexpr DWORD SS_TYPEMASK = 0x0000001F;
inline constexpr DWORD SS_NOPREFIX = 0x00000080;

inline constexpr WORD EN_CHANGE = 0x0300;

/// The limit of a new edit control, and the one that EM_LIMITTEXT with 0 sets.
inline constexpr std::size_t EDIT_DEFAULT_LIMIT = 32767;
inline constexpr std::size_t EDIT_MAX_LIMIT = 0x7FFFFFFE;

constexpr WPARAM MakeWParam(WORD low, WORD high) { return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16); }

} // namespace runtime::ui
