// What a test of the Windows API asks of the implementation under it beyond
// the API: a fresh start, scripted keys, and, where the implementation can
// count them, a check that the test gave back what it made. Our layer offers
// all of it (tests/platform/layer_test_platform.cpp); another implementation
// of the API only what it can (tests/wine/windows_test_platform.cpp).
#pragma once

#include <string>

namespace test_platform {

// Whether the tests run on our layer. A table row that pins our subset (an
// operation we refuse, a behaviour where we are narrower) is checked there;
// another implementation may answer either way.
bool OnOurLayer();

// Starts a test afresh, with the keyboard playing `keys` (the input-script
// format) if there are any. False where keys cannot be scripted: the test is
// then skipped.
bool StartFresh(const std::string& keys = "");

// The windows, window classes, timers and device contexts the test made are
// all gone (checked where they can be counted).
void ExpectWindowSystemEmpty();

// DirectDraw objects alive now, or -1 where they cannot be counted.
int LiveDirectDrawObjects();

// Where a row of a table holds, the row says.
enum class Holds {
    Everywhere,
    // Pins our subset: checked on our layer; another implementation may
    // answer either way.
    OnOurLayer,
    // Pins our subset where the API leaves the call undefined (a null pointer
    // to read or write through): made, and checked, on our layer alone.
    OnlyCalledOnOurLayer,
    // Every implementation refuses it: our layer with the row's answer,
    // another maybe with an answer of its own.
    RefusedEverywhere,
};

inline bool Called(Holds holds) { return holds != Holds::OnlyCalledOnOurLayer || OnOurLayer(); }
inline bool Checked(Holds holds) { return holds == Holds::Everywhere || OnOurLayer(); }

}  // namespace test_platform
