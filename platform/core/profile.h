// INI profile functions. Each call reads (and a write rewrites) the file, so several objects and
// programs see each other's changes at once. Lines are kept as they are; new ones end in CR LF.
#pragma once

#include "platform/core/win_types.h"

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName);
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);
// A null key removes the section, a null value removes the key.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
