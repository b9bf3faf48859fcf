#pragma once
// Identifiers of the module's resources, shared by the resource script and the module's code, and
// the few window and version constants the script needs. The script is compiled without any
// platform header, so those constants are spelled out here. C++ code takes them from
// host/win32/Windows.h, so they are hidden from C++; the script's preprocessor runs in C mode.

// Dialog templates.
#define IDD_IMPORT_NAME 104
#define IDD_EXPORT_OPTIONS 105

// Controls of the export options dialog (105).
#define IDC_CAMERA_LIST 1015
#define IDC_START_EDIT 1018
#define IDC_START_SPIN 1019
#define IDC_END_EDIT 1020
#define IDC_END_SPIN 1021
#define IDC_USE_CAMERA_KEYS 1025
#define IDC_FOCAL_LENGTH 1029
#define IDC_WRITE_VERSION4 1030

// Controls of the import camera-name dialog (104).
#define IDC_CAMERA_NAME 1017

/// Id of the static texts that the code never addresses.
#define IDC_STATIC (-1)

// Texts that the dialogs show and that the module's informational operations may repeat.
#define TOLVARIN_AUTHOR_CREDIT "by the Tolvarin project"
#define TOLVARIN_WEB_ADDRESS "tolvarin.example"
#define TOLVARIN_WEB_PAGE "tolvarin.example/vistapro"

#if defined(RC_INVOKED) || !defined(__cplusplus)

// Dialog command ids.
#define IDOK 1
#define IDCANCEL 2

// Window styles.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_VSCROLL 0x00200000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L

// Dialog styles.
#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L

// Control styles.
#define SS_CENTER 0x0001L
#define SS_RIGHT 0x0002L
#define BS_PUSHBUTTON 0x0000L
#define BS_DEFPUSHBUTTON 0x0001L
#define BS_AUTOCHECKBOX 0x0003L
#define BS_GROUPBOX 0x0007L
#define ES_AUTOHSCROLL 0x0080L
#define LBS_NOTIFY 0x0001L
#define LBS_NOINTEGRALHEIGHT 0x0100L

// Version resource constants.
#define VS_FFI_FILEFLAGSMASK 0x0000003FL
#define VOS_NT_WINDOWS32 0x00040004L
#define VFT_DLL 0x00000002L
#define VFT2_UNKNOWN 0x00000000L

#endif
