// The kernel services the program uses: string length, its module handle,
// the clock, sleeping and debug output.
#include "host/backend.h"
#include "user/host_input.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

// The program's instance handle: fixed, like an executable's load address.
const HMODULE kProgramInstance = reinterpret_cast<HMODULE>(uintptr_t{0x400000});

}  // namespace

int WINAPI lstrlenA(LPCSTR text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

// Only the program itself is loaded; no other module can be found by name.
HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) { return moduleName ? nullptr : kProgramInstance; }

DWORD WINAPI GetTickCount(void) { return static_cast<DWORD>(plat::host::Host().NowMs()); }

// Waits on the host's clock (the headless one simply moves on). Input that
// arrives meanwhile is kept for the message queue, as the keyboard would.
void WINAPI Sleep(DWORD milliseconds) {
    plat::host::Backend& host = plat::host::Host();
    const uint64_t deadline = host.NowMs() + milliseconds;
    while (host.NowMs() < deadline) plat::user::HostInput::Get().Wait(deadline);
}

void WINAPI OutputDebugStringA(LPCSTR text) {
    if (text) std::fputs(text, stderr);
}
