// What the four DirectDraw object kinds share: the reference count, the live
// count, and the way each method call is failed on request and traced.
#pragma once

#include "core/diagnostics.h"

#include <ddraw.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

namespace plat::ddraw {

namespace trace_detail {

template <typename T>
std::string Format(const T& value) {
    if constexpr (std::is_pointer_v<T>) {
        if (!value) return "NULL";
        char text[64];
        if constexpr (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, RECT>) {
            std::snprintf(text, sizeof text, "{%d, %d, %d, %d}", static_cast<int>(value->left),
                          static_cast<int>(value->top), static_cast<int>(value->right), static_cast<int>(value->bottom));
        } else {
            std::snprintf(text, sizeof text, "%#llx",
                          static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(value)));
        }
        return text;
    } else {
        return std::to_string(value);
    }
}

inline std::string Hex(HRESULT result) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
    return text;
}

}  // namespace trace_detail

// A method's arguments, written out only when a trace line needs them.
template <typename... Values>
auto Args(const Values&... values) {
    return [=] {
        std::string text;
        ((text += text.empty() ? "" : ", ", text += trace_detail::Format(values)), ...);
        return text;
    };
}

// Runs one method: an injected failure stands in for the body, and the call
// goes to the trace as "Method(arguments) = result", as the other services
// write theirs.
template <typename Arguments, typename Body>
HRESULT Call(const char* method, const Arguments& arguments, Body&& body) {
    const HRESULT result = ShouldFail(method) ? DDERR_GENERIC : body();
    if (TraceEnabled()) {
        std::string line = method;
        line += '(';
        line += arguments();
        line += ") = ";
        line += trace_detail::Hex(result);
        TraceLine(line);
    }
    return result;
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
        Trace("AddRef");
        return references_;
    }

    ULONG Release() override {
        const ULONG left = --references_;
        Trace("Release");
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

    void Trace(const char* method) const {
        if (TraceEnabled()) {
            std::string line = interfaceName_;
            line += "::";
            line += method;
            line += "() = ";
            line += std::to_string(references_);
            TraceLine(line);
        }
    }

    const char* interfaceName_;
    ULONG references_ = 1;
};

}  // namespace plat::ddraw
