// The standard handles of the program under test. All three are one
// temporary file (deleted when the last handle closes), never the null
// device, so that the record of a child it starts shows whether the program
// gave the child the null device or left it its own handles. With an output
// pipe, standard output is the write end of a pipe instead, and a thread
// reads it to its end: when it sees the end is when the last process holding
// the write end let go of it.
#pragma once
#include <windows.h>

#include <atomic>
#include <memory>

#include "clock.h"
#include "handle.h"

class StdHandles {
public:
    explicit StdHandles(bool outputPipe);
    // False when the output pipe asked for could not be made.
    bool ok() const { return ok_; }
    // Puts the handles in si; true when there are handles to inherit.
    bool fill(STARTUPINFOW& si) const;
    // Once the program has started: lets go of the driver's copies, which
    // the program has inherited, and starts reading the output pipe.
    void started();
    // When the reader saw the end of the output: -1 if it has not yet, or
    // there is no output pipe.
    i64 outputEndT() const { return end_ ? end_->t.load() : -1; }

private:
    struct End {
        explicit End(KernelHandle r) : read(std::move(r)) {}
        KernelHandle read;
        std::atomic<i64> t{-1};
    };
    static DWORD WINAPI readToEnd(void* param);

    FileHandle file_;
    KernelHandle pipeWrite_;
    std::shared_ptr<End> end_;  // shared with the reader, which may outlive this
    bool ok_ = true;
};
