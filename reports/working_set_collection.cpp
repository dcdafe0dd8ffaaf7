/*
 * Drives one collection through the component's calls. A successful start fixes the kind of
 * collection, and that kind selects the tick call and the stop call from then on. Both ways of
 * finishing, a tick that answers ended and an explicit stop or abandon, go through end(), which
 * stops the component, gives the handle back and clears running_, so whichever comes later does
 * nothing.
 */
#include "reports/working_set_collection.h"

ULONG WorkingSetCollection::start(const WsCalls& calls, const WsParams& params, bool basicOnly,
                                  const LogWinParams& p, const struct tm& now, double nowSeconds,
                                  int& countdown, const ReportLine& line) {
    if (running_) abandon(); // a start without a stop before it must not lose the handle
    calls_ = calls;
    // Both extended calls are needed, because a collection that ticks with one is stopped with the
    // other; lacking either, it runs as a basic one. A pid of 0 means the whole system, whatever
    // basicOnly says.
    if (!calls_.processTick2 || !calls_.stop2) basicOnly = true;
    log_ = WsCollectionLog{};
    log_.kind =
        params.pid == 0 ? WsKind::system : (basicOnly ? WsKind::process : WsKind::processExtended);
    log_.seconds = params.seconds;
    log_.intervals = params.intervals;
    log_.pid = params.pid;
    log_.processName = params.processName;

    running_ = true;
    handle_ = calls_.getHandle(calls_.callback);
    state_ = 0;
    const ULONG result = calls_.start(handle_, &state_, params.pid);
    startSeconds_ = nowSeconds;
    if (result != 0) {
        calls_.releaseHandle(&handle_);
        running_ = false;
        return result;
    }
    WorkingSetLog_Heading(p, now, log_, countdown, line);
    return 0;
}

WsTickEnd WorkingSetCollection::tick(const LogWinParams& p, const struct tm& now, int& countdown,
                                     const ReportLine& line) {
    if (!running_) return WsTickEnd::ended;
    const ULONG intervals = log_.intervals;
    // Handed to WorkingSetLog_Tick, which makes the call. How many values are filled depends on
    // the kind: nine, four or seven, in the order of the arguments.
    auto call = [&]() {
        WsTickOutputs out;
        ULONG* v = out.values.data();
        switch (log_.kind) {
        case WsKind::system:
            out.result = calls_.systemTick(state_, intervals, &v[0], &v[1], &v[2], &v[3], &v[4],
                                           &v[5], &v[6], &v[7], &v[8]);
            break;
        case WsKind::process:
            out.result = calls_.processTick(state_, intervals, &v[0], &v[1], &v[2], &v[3]);
            break;
        case WsKind::processExtended:
            out.result = calls_.processTick2(state_, intervals, &v[0], &v[1], &v[2], &v[3], &v[4],
                                             &v[5], &v[6]);
            break;
        }
        return out;
    };
    const WsTickEnd outcome = WorkingSetLog_Tick(p, now, log_, countdown, call, line);
    if (outcome == WsTickEnd::ended) end(nullptr);
    return outcome;
}

void WorkingSetCollection::stop(const LogWinParams& p, const struct tm& now, double nowSeconds,
                                const ReportLine& line) {
    if (!running_) return;
    WsStopResults r;
    // Ending comes first because it supplies the results to be written. It leaves log_ in place,
    // so the lines can still be built from it.
    end(&r);
    WorkingSetLog_Stop(p, now, nowSeconds - startSeconds_, log_, r, line);
}

void WorkingSetCollection::abandon() {
    if (running_) end(nullptr);
}

void WorkingSetCollection::end(WsStopResults* results) {
    // A local copy gives the stop calls somewhere to write even when the caller wants no results.
    WsStopResults r;
    // A tick that found the process gone ends with the basic call, as
    // after any tick error; Stop gives the extended results when it can.
    if (results && log_.kind == WsKind::processExtended)
        calls_.stop2(&state_, 1, &r.cycles, &r.minimum, &r.recommended, &r.accessed, &r.dllMinimum,
                     &r.dllRecommended, &r.dllAccessed);
    else
        calls_.stop(&state_, 1, &r.cycles, &r.minimum, &r.recommended, &r.accessed);
    calls_.releaseHandle(&handle_);
    running_ = false;
    if (results) *results = r;
}
