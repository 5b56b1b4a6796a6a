// Test hooks of the platform layer: fault injection, a trace of calls and
// messages, and counts of live platform objects. Game code never uses these.
#pragma once

#include "core/service_order.h"

#include <cstdint>
#include <functional>
#include <string>

namespace plat {

// What the layer counts, so tests can prove a run gave everything back.
enum class LiveKind { Window, WindowClass, DeviceContext, GdiObject, DirectDrawObject, Timer, Count };

void CountLive(LiveKind kind, int delta);
int LiveCount(LiveKind kind);

// True when this call of the named platform function is one a test asked to
// fail (from CORVANEL_FAIL="Name:N,..." or FailNthCall). plat::Call asks once
// per call of a failable entry point, before doing anything.
bool ShouldFail(const char* function);
void FailNthCall(const std::string& function, int nth);
void ClearFailures();
// Plans the failures a CORVANEL_FAIL value lists ("Function:N,...", each
// Function one of kFailableCalls, each N from 1 to kMaxFailedCall); false
// with a reason, and nothing planned, when an item is malformed or unknown.
constexpr int kMaxFailedCall = 1'000'000'000;
bool ParseFailureList(const std::string& list, std::string* error);
// "unknown function "NAME" (nearest: A, B, C)", for a name not in kFailableCalls.
std::string UnknownCallReason(const std::string& function);

// Trace of platform calls and delivered messages, one line each. Cold, as
// is what formats the lines (core/trace_format.h): that code, a part of
// every entry point, is built for size and laid out apart from the rest.
bool TraceEnabled();
[[gnu::cold]] void TraceLine(const std::string& line);
void SetTraceSink(std::function<void(const std::string&)> sink);

// Each service registers how to drop all of its state, at its place in
// ResetOrder; tests call ResetAll between cases so that every case starts on
// a fresh platform.
void RegisterReset(ResetOrder order, std::function<void()> reset);
void ResetAll();

// Reads the hooks the environment asks for (CORVANEL_FAIL, CORVANEL_TRACE).
// False with a reason when a value is malformed.
bool ConfigureFromEnvironment(std::string* error);

}  // namespace plat
