// A stand-in virtual desktop manager for the tests under Wine, which has no
// virtual desktops: an in-process COM server of the class
// CLSID_VirtualDesktopManager, registered in the test prefix by
// scripts/with-display.sh. A window the test window owner has marked is on
// another desktop; every other one on the desktop shown. It serves only
// where QUORVEL_STANDINS=1 is set, so the runs without the stand-ins find
// the class missing, as on Wine itself.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "marks.h"

namespace {

const GUID kClsid = {0xaa509086, 0x5ca9, 0x4c25, {0x8f, 0x95, 0x58, 0x9d, 0x3c, 0x07, 0xb4, 0x8a}};
const GUID kIid = {0xa5cd92ff, 0x29be, 0x454c, {0x8d, 0x04, 0xd8, 0x28, 0x79, 0xfb, 0x3f, 0x1b}};
// The desktops' identities as GetWindowDesktopId gives them.
const GUID kShownDesktop = {0x51d1e5a0, 0x0001, 0x4a6b, {0x9c, 0x51, 0x0e, 0x2e, 0x51, 0x0e, 0x2e, 0x01}};
const GUID kOtherDesktop = {0x51d1e5a0, 0x0002, 0x4a6b, {0x9c, 0x51, 0x0e, 0x2e, 0x51, 0x0e, 0x2e, 0x02}};

LONG objects = 0;

struct Manager final : public IUnknown {
    // IVirtualDesktopManager, in its documented order after IUnknown.
    virtual HRESULT STDMETHODCALLTYPE IsWindowOnCurrentVirtualDesktop(HWND window, BOOL* onCurrent) {
        if (!onCurrent) return E_POINTER;
        if (!IsWindow(window)) return E_INVALIDARG;
        *onCurrent = GetPropW(window, QUORVEL_MARK_OTHER_DESKTOP) ? FALSE : TRUE;
        return S_OK;
    }
    virtual HRESULT STDMETHODCALLTYPE GetWindowDesktopId(HWND window, GUID* desktop) {
        if (!desktop) return E_POINTER;
        if (!IsWindow(window)) return E_INVALIDARG;
        *desktop = GetPropW(window, QUORVEL_MARK_OTHER_DESKTOP) ? kOtherDesktop : kShownDesktop;
        return S_OK;
    }
    virtual HRESULT STDMETHODCALLTYPE MoveWindowToDesktop(HWND, REFGUID) { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, kIid)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = InterlockedDecrement(&refs);
        if (left == 0) {
            InterlockedDecrement(&objects);
            delete this;
        }
        return static_cast<ULONG>(left);
    }
    LONG refs = 1;
};

struct Factory final : public IClassFactory {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        Manager* made = new Manager;
        InterlockedIncrement(&objects);
        const HRESULT hr = made->QueryInterface(riid, out);
        made->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory factory;

bool Serving() {
    const char* on = std::getenv("QUORVEL_STANDINS");
    return on && std::strcmp(on, "1") == 0;
}

}  // namespace

extern "C" {

__declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualCLSID(clsid, kClsid) || !Serving()) return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(riid, out);
}

__declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() { return objects == 0 ? S_OK : S_FALSE; }

}  // extern "C"
