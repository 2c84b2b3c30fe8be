#pragma once
#include "engine/myUndo.h"

namespace glimt::test {

// The busy cursor for the lifetime of the object (the one installed before comes back after):
// whether it shows the hourglass now, and how often it was asked to.
class RecordingBusyCursor : public IBusyCursor {
public:
    RecordingBusyCursor() : m_previous(SetBusyCursor(this)) {}
    ~RecordingBusyCursor() override { SetBusyCursor(m_previous); }
    RecordingBusyCursor(const RecordingBusyCursor&) = delete;
    RecordingBusyCursor& operator=(const RecordingBusyCursor&) = delete;

    void ShowBusy() override
    {
        Busy = true;
        ++Shown;
    }
    void ShowDefault() override { Busy = false; }

    bool Busy = false;
    int Shown = 0;

private:
    IBusyCursor* m_previous;
};

} // namespace glimt::test
