// What the four DirectDraw object kinds share: the reference count, the live
// count, and the way each method call is failed on request and traced.
#pragma once

#include "core/api_call.h"

#include <ddraw.h>

#include <string>
#include <utility>

namespace plat::ddraw {

// Runs one method through plat::Call: an injected failure answers
// DDERR_GENERIC, and the result is traced in hex.
template <typename Arguments, typename Body>
HRESULT Call(FailableName method, const Arguments& arguments, Body&& body) {
    return plat::Call(method, trace::HResult(DDERR_GENERIC), arguments, std::forward<Body>(body)).value;
}

// A reference-counted object behind one interface. Created with one
// reference; freed when the last one goes.
template <typename Interface>
class Object : public Interface {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // The only interface identifier our headers know is IUnknown's; no caller
    // asks for another, so every other request is refused.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        static constexpr GUID kUnknown{0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
        if (!SameGuid(iid, kUnknown)) return E_NOINTERFACE;
        AddRef();
        *object = static_cast<IUnknown*>(this);
        return S_OK;
    }

    ULONG AddRef() override {
        ++references_;
        TraceCount("AddRef");
        return references_;
    }

    ULONG Release() override {
        const ULONG left = --references_;
        TraceCount("Release");
        if (left == 0) delete this;
        return left;
    }

protected:
    explicit Object(const char* interfaceName) : interfaceName_(interfaceName) {
        CountLive(LiveKind::DirectDrawObject, +1);
    }
    virtual ~Object() { CountLive(LiveKind::DirectDrawObject, -1); }

private:
    static bool SameGuid(const GUID& a, const GUID& b) {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
        for (int i = 0; i < 8; ++i) {
            if (a.Data4[i] != b.Data4[i]) return false;
        }
        return true;
    }

    // Reference counting cannot fail; its "ref" lines are not taken for calls that can.
    void TraceCount(const char* method) const {
        if (TraceEnabled()) {
            TraceLine(std::string("ref ") + interfaceName_ + "::" + method + " = " + std::to_string(references_));
        }
    }

    const char* interfaceName_;
    ULONG references_ = 1;
};

}  // namespace plat::ddraw
