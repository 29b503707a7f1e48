/*
 * Turns a run's facts, its job's process starts and exits and its boxes into one JSON document and
 * writes it to a file. events merges the three kinds into one timeline, ordered by time and then
 * by recording order. writeResult writes the run-level fields first, then that timeline with one
 * event per line.
 */
#include "result.h"

#include <stdio.h>

#include <algorithm>
#include <vector>

#include "file.h"
#include "json.h"

namespace {

// ticks is the sort key in 100 ns units; seq orders events that share a tick.
struct Event {
    i64 ticks;  // 100 ns
    size_t seq;
    std::string json;
};

std::string num(i64 v) { return std::to_string(v); }
// Absent values become JSON null rather than a number.
std::string numOrNull(bool have, i64 v) { return have ? num(v) : std::string("null"); }
std::string textOrNull(bool have, const std::wstring& s) { return have ? jsonText(s) : std::string("null"); }

// {"name": number, ...} of a map from names to numbers.
template <typename Map>
std::string numbers(const Map& m) {
    std::string j = "{";
    for (auto it = m.begin(); it != m.end(); ++it)
        j += (it == m.begin() ? "\"" : ", \"") + it->first + "\": " + num(it->second);
    return j + "}";
}

std::string processEvent(const Process& p) {
    // Process ticks are 100 ns, so dividing by 10000 gives ms: 1234567 ticks are written as 123.
    return "{\"t\": " + num(p.ticks / 10000) + ", \"kind\": \"process\", \"pid\": " + num(p.pid) +
           ", \"image\": " + textOrNull(p.haveImage, p.image) + ", \"main\": " + jsonBool(p.main) + ", \"via\": \"" +
           p.via + "\"}";
}

std::string exitEvent(const Exit& e) {
    // "killed" is written only when true; a missing exit code is null.
    return "{\"t\": " + num(e.ticks / 10000) + ", \"kind\": \"exit\", \"pid\": " + num(e.pid) +
           ", \"code\": " + numOrNull(e.haveCode, e.code) + (e.killed ? ", \"killed\": true" : "") + ", \"via\": \"" +
           e.via + "\"}";
}

std::string boxEvent(const Box& b) {
    // Box times are already in ms, unlike process and exit times.
    std::string j = "{\"t\": " + num(b.shownT) + ", \"kind\": \"box\", \"index\": " + num(b.index) +
                    ", \"pid\": " + num(b.pid) + ", \"caption\": " + jsonText(b.caption) +
                    ", \"text\": " + jsonText(b.text) + ", \"buttons\": [";
    for (size_t i = 0; i < b.buttons.size(); i++)
        j += (i ? ", " : "") +
             ("{\"id\": " + num(b.buttons[i].first) + ", \"text\": " + jsonText(b.buttons[i].second) + "}");
    // A negative defaultId means the box has no default button, written as null.
    j += "], \"defaultId\": " + numOrNull(b.defaultId >= 0, b.defaultId);
    j += ", \"icon\": \"" + b.icon + "\", \"iconScores\": " + numbers(b.scores);
    if (b.occluded) j += ", \"occluded\": true";  // pixels may show another window
    if (b.raises) j += ", \"raised\": " + num(b.raises);
    j += ", \"answer\": " + numOrNull(b.answer >= 0, b.answer);
    j += std::string(", \"scripted\": ") + jsonBool(b.scripted);
    // wanted and hold appear only for scripted boxes.
    if (b.scripted) j += ", \"wanted\": " + num(b.wanted) + ", \"hold\": " + num(b.hold);
    if (!b.answerError.empty()) j += ", \"answerError\": \"" + b.answerError + "\"";
    // peakWorkingSet is cast because num takes i64.
    j += ", \"shownT\": " + num(b.shownT) + ", \"peakWorkingSet\": " + num(static_cast<i64>(b.peakWorkingSet));
    j += ", \"answeredT\": " + numOrNull(b.answeredT >= 0, b.answeredT);
    j += ", \"closedT\": " + numOrNull(b.closedT >= 0, b.closedT);
    j += ", \"shot\": " + textOrNull(!b.shot.empty(), b.shot) + "}";
    return j;
}

// Every event, sorted by time and, within the same tick, by when it was recorded.
std::vector<Event> events(const Job* job, const Boxes* boxes) {
    std::vector<Event> ev;
    if (job) {
        for (const Process& p : job->processes()) ev.push_back({p.ticks, p.seq, processEvent(p)});
        for (const Exit& e : job->exits()) ev.push_back({e.ticks, e.seq, exitEvent(e)});
    }
    if (boxes)
        for (const Box& b : boxes->all()) ev.push_back({b.shownT * 10000, b.seq, boxEvent(b)});
    // A stable sort keeps events with equal time and seq in push order: processes, then exits,
    // then boxes.
    std::stable_sort(ev.begin(), ev.end(), [](const Event& a, const Event& b) {
        return a.ticks != b.ticks ? a.ticks < b.ticks : a.seq < b.seq;
    });
    return ev;
}

}  // namespace

bool writeResult(const std::wstring& path, const RunFacts& run, const Job* job, const Boxes* boxes) {
    DWORD code = 0;
    // exitCode is null with no job, or when the job has no code for the main process.
    bool haveCode = job && job->mainCode(code);
    std::string o = "{\"exitCode\": " + numOrNull(haveCode, code);
    o += std::string(", \"timedOut\": ") + jsonBool(run.timedOut);
    // startError holds a decimal error code, so it is written bare, as a JSON number.
    if (!run.startError.empty()) o += ", \"startError\": " + run.startError;
    o += ", \"program\": " + jsonText(run.program);
    o += ", \"commandLine\": " + jsonText(run.commandLine);
    o += ", \"timeoutMs\": " + num(run.timeoutMs);
    o += ", \"durationMs\": " + num(run.durationMs);
    // Present only when a pipe was asked for; null while the reader has not seen the end.
    if (run.stdoutPipe) o += ", \"stdoutEndT\": " + numOrNull(run.stdoutEndT >= 0, run.stdoutEndT);
    o += std::string(", \"jobPort\": ") + jsonBool(job && job->portWorks());
    // Without a job the message counts are an empty object.
    o += ", \"jobPortMessages\": " + (job ? numbers(job->portMessages()) : std::string("{}"));
    o += ", \"leftRunning\": [";
    if (job) {
        std::vector<DWORD> left = job->running();
        for (size_t i = 0; i < left.size(); i++) o += (i ? ", " : "") + num(left[i]);
    }
    o += "], \"events\": [";
    std::vector<Event> ev = events(job, boxes);
    // Each event goes on its own line, indented two spaces; with no events the array is just a
    // newline.
    for (size_t i = 0; i < ev.size(); i++) o += std::string(i ? ",\n  " : "\n  ") + ev[i].json;
    o += "\n]}\n";
    // A failed write is reported on stderr and returns false.
    if (writeFile(path, o)) return true;
    fwprintf(stderr, L"testdriver: cannot write %ls\n", path.c_str());
    return false;
}
