// One working-set collection from Start to Stop: the component's handle
// and state, the start time, and the lines of the log (working_set_log.h).
// Time comes from the caller (the platform's clock), so tests run whole
// collections on virtual time. The window does the rest: the message box
// of a refusal, UM_TICKSTART / UM_TICKSTOP and the menu states.
#pragma once

#include "reports/working_set_log.h"
#include "reports/working_set_params.h"
#include "theseus0/theseus0.h"

// The component's calls a collection makes, as the binding resolved them.
// processTick2 and stop2 stay null when the component lacks them.
struct WsCalls {
    PFNT2GETHANDLE0 getHandle = nullptr;
    PFNT2RELEASEHANDLE0 releaseHandle = nullptr;
    PFNT2WSSTART start = nullptr;
    PFNT2WSSYSTEMTICK systemTick = nullptr;
    PFNT2WSPROCESSTICK processTick = nullptr;
    PFNT2WSPROCESSTICK2 processTick2 = nullptr;
    PFNT2WSSTOP stop = nullptr;
    PFNT2WSSTOP2 stop2 = nullptr;
    T2CALLBACK callback = nullptr;
};

class WorkingSetCollection {
  public:
    // Start (386) with these parameters at nowSeconds. 0: started, the
    // first heading written; post UM_TICKSTART with intervalMs(). Anything
    // else is T2WSStart's refusal (WorkingSetLog_StartRefusal has its
    // text): nothing was written, and the handle is given back at once, so
    // no collection is left marked running that Stop could not reach.
    ULONG start(const WsCalls& calls, const WsParams& params, bool basicOnly, const LogWinParams& p,
                const struct tm& now, double nowSeconds, int& countdown, const ReportLine& line);

    // One tick of timer 11. When it answers ended the collection is over
    // already (stopped and its handle given back): post UM_TICKSTOP and set
    // the menus as after Stop.
    WsTickEnd tick(const LogWinParams& p, const struct tm& now, int& countdown,
                   const ReportLine& line);

    // Stop (387): ends the collection and writes its final results.
    void stop(const LogWinParams& p, const struct tm& now, double nowSeconds,
              const ReportLine& line);

    // The window is destroyed while collecting: end it without a line.
    void abandon();

    bool running() const { return running_; }
    ULONG intervalMs() const { return log_.seconds * 1000; }
    const WsCollectionLog& log() const { return log_; }

  private:
    void end(WsStopResults* results);

    WsCalls calls_;
    bool running_ = false;
    ULONG handle_ = 0;
    ULONG state_ = 0;
    double startSeconds_ = 0;
    WsCollectionLog log_;
};
