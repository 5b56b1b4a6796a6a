// How an entry point of the layer runs: a test may fail it, and the trace
// gets one line for it. The function's name is written once, at the entry point.
#pragma once

#include "core/diagnostics.h"
#include "core/failable_calls.h"
#include "core/out_of_memory.h"
#include "core/trace_format.h"

#include <new>
#include <string>
#include <utility>

namespace plat {

// A call's arguments, written out only when a trace line needs them.
template <typename... Values>
auto Args(const Values&... values) {
    return [=] { return trace::List(values...); };
}

namespace call_detail {

inline std::string Line(const char* function, const std::string& arguments, const std::string& result) {
    return std::string(function) + "(" + arguments + ") = " + result;
}

// What a call answers when memory runs out in its body: its documented
// failure, which for an HRESULT is E_OUTOFMEMORY.
template <typename Result>
Result OutOfMemory(const Result& failure) {
    return failure;
}
inline trace::HResult OutOfMemory(const trace::HResult&) { return E_OUTOFMEMORY; }

}  // namespace call_detail

// Runs a failable entry point, whose name kFailableCalls lists. When a test asked for this call to fail, the
// API's documented `failure` stands in for the body. The trace line is
// "Function(arguments) = result"; only this helper writes a line of that
// form, so the failure sweep, which reads the names from it, asks for
// nothing that cannot fail. Memory that runs out in the body gives the
// out-of-memory failure and its line (core/out_of_memory.h).
template <typename Result, typename Arguments, typename Body>
Result Call(FailableName function, Result failure, const Arguments& arguments, Body&& body) {
    Result result = failure;
    if (!ShouldFail(function.c_str())) {
        try {
            result = std::forward<Body>(body)();
        } catch (const std::bad_alloc&) {
            ReportOutOfMemory();
            result = call_detail::OutOfMemory(failure);
        }
    }
    if (TraceEnabled()) TraceLine(call_detail::Line(function.c_str(), arguments(), trace::Format(result)));
    return result;
}

// Traces an entry point no test can fail, as "call Function(arguments) = result".
template <typename Result, typename Arguments>
void TraceInfallibleCall(const char* function, const Result& result, const Arguments& arguments) {
    if (TraceEnabled()) TraceLine("call " + call_detail::Line(function, arguments(), trace::Format(result)));
}

}  // namespace plat
