#pragma once
// Progress reporting of long operations (file jobs, layer merges, filters).
// The UI's wait dialog implements it; the command line and tests use the plain forms.
#include <atomic>

namespace nibora {

class Progress {
public:
    virtual ~Progress() = default;
    virtual void SetRange(int maximum) = 0;   // range 0..maximum
    virtual void SetPosition(int position) = 0;
    virtual void SetStep(int step) = 0;
    virtual void Step() = 0;                  // position += step
};

// Ignores every report.
class NullProgress final : public Progress {
public:
    void SetRange(int) override {}
    void SetPosition(int) override {}
    void SetStep(int) override {}
    void Step() override {}
};

// Keeps the last reported state; used by tests and by the command line.
class RecordingProgress final : public Progress {
public:
    void SetRange(int maximum) override { range = maximum; }
    void SetPosition(int p) override { position = p; }
    void SetStep(int s) override { step = s; }
    void Step() override { position += step; ++steps; }
    int range = 0;
    int position = 0;
    int step = 1;
    int steps = 0;
};

}  // namespace nibora
