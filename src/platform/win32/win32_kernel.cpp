// The kernel services on Windows: a thin pass-through to kernel32.
// Our declarations come first: <windows.h> turns many names into macros.
#include "platform/kernel.h"
#include "platform/win32/win32_text.h"

#include <windows.h>

#include <vector>

namespace qv {

namespace {

class Win32Kernel final : public KernelServices {
public:
    HANDLE CreateMutexA(void* lpMutexAttributes, BOOL bInitialOwner, const char* lpName) override {
        return reinterpret_cast<HANDLE>(
            ::CreateMutexA(static_cast<SECURITY_ATTRIBUTES*>(lpMutexAttributes), bInitialOwner, lpName));
    }
    DWORD GetLastError() override { return ::GetLastError(); }
    std::string ModuleFileName() override {
        // Long paths do not fit MAX_PATH; the call truncates silently, so grow
        // the buffer until the whole name fits.
        std::vector<wchar_t> buffer(MAX_PATH);
        for (;;) {
            const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
            if (length == 0) return std::string();
            if (length < buffer.size()) return win32::Narrow(buffer.data(), length);
            if (buffer.size() >= 32768) return std::string();
            buffer.resize(buffer.size() * 2);
        }
    }
};

}  // namespace

KernelServices& DefaultKernel() {
    static Win32Kernel kernel;
    return kernel;
}

}  // namespace qv
