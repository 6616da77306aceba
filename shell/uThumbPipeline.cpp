#include "shell/uThumbPipeline.h"

#include <utility>

#include "foundation/uFormat.h"

void tThumbPipeline::Start() {
  if (host_.IsClosing()) return;
  // A new folder (or the same one opened again) is not bound by a request made before.
  MakeNow = false;
  if (!host_.MasterSwitch() || !host_.View()) {
    ReportAndRest();
    return;
  }
  ThumbState = kShowing;
  ScanIndex = 0;
  const uintptr_t pass = ++Pass;
  host_.EnableCommandButtons(false);
  // Disabling the buttons lets messages through: a pass started among them has shown the folder
  // already (and may have ended); opening it again would drop what that pass showed.
  if (pass != Pass || host_.IsClosing()) return;
  tThumbPipelineView& view = *host_.View();
  view.OpenFolder();
  if (view.VolumeKnown()) host_.PlayEventSound(1);
  host_.Stopwatch(true);
  host_.Post(WM_THUMBS_NEXT, Pass);
}

void tThumbPipeline::Next(uintptr_t pass) {
  host_.ProcessMessages();
  tThumbPipelineView* view = host_.View();
  if (host_.IsClosing() || !view || pass != Pass) return;
  // Showing lets messages through: the window may let its view go among them.
  const std::shared_ptr<void> kept = view->Keep();
  if (ScanIndex < view->StoredCount()) {
    // Counted before it is shown: showing lets other messages through, and a restart among
    // them begins again at 0.
    const int i = ScanIndex++;
    view->ShowStoredThumbnail(i);
    if (!host_.IsClosing() && pass == Pass) host_.Post(WM_THUMBS_NEXT, Pass);
  } else if (ThumbState == kShowing) {
    host_.Stopwatch(false);
    StartFolderUpdate();
  }
}

void tThumbPipeline::StartFolderUpdate() {
  tThumbPipelineView* view = host_.View();
  const bool asked = std::exchange(MakeNow, false);
  if (view && host_.MasterSwitch() && (asked || !view->FolderOmitted())) {
    Pending = false;
    ThumbState = kUpdating;
    host_.SetStatus(Format("%d + ...", {view->StoredCount()}));
    const uintptr_t pass = Pass;
    host_.EnableCommandButtons(false);
    if (host_.IsClosing() || pass != Pass) return;  // a new pass began meanwhile
    view->BeginUpdate();
    if (host_.IsClosing()) return;
    host_.Post(WM_THUMBS_BUILD, ++Pass);
  } else if (ReportAndRest()) {
    host_.EnableCommandButtons(true);
  }
}

void tThumbPipeline::Build(uintptr_t pass) {
  host_.ProcessMessages();
  tThumbPipelineView* view = host_.View();
  if (host_.IsClosing() || ThumbState != kUpdating || !view || pass != Pass) return;
  bool more;
  try {
    // The decoder's messages let the user in: a folder change or a new view among them leaves
    // this step, which must still unwind through the view it began on.
    const std::shared_ptr<void> kept = view->Keep();
    more = view->UpdateStep();
  } catch (const EInOutError& error) {
    if (pass == Pass) Fail(error);
    return;
  }
  if (pass != Pass) return;  // restarted or reset while the entry was decoded
  if (more) {
    host_.Post(WM_THUMBS_BUILD, Pass);
    return;
  }
  host_.EnableCommandButtons(true);
  host_.ThumbnailsChanged();
  Report();
  if (pass != Pass) return;  // a new pass began while the report let messages through
  if (view->VolumeKnown()) host_.PlayEventSound(2);
  if (Pending)
    StartFolderUpdate();
  else
    ThumbState = kIdle;
}

void tThumbPipeline::Fail(const EInOutError& error) {
  // Every step of this pass still queued does nothing; a folder change that waited for the pass
  // would only fail again.
  ++Pass;
  Pending = false;
  MakeNow = false;
  host_.EnableCommandButtons(true);
  host_.ThumbnailsChanged();
  if (!ReportAndRest()) return;  // a new pass began while the report let messages through
  host_.DatabaseFailed(error);
}

void tThumbPipeline::MakeThumbnailsNow() {
  MakeNow = true;
  if (ThumbState == kIdle && !host_.IsClosing())
    StartFolderUpdate();
  else
    Pending = true;
}

void tThumbPipeline::GraphicProgress(uintptr_t wParam) {
  if (wParam & 1) return;  // a partial picture: the whole one follows
  if (tThumbPipelineView* view = host_.View()) {
    const std::shared_ptr<void> kept = view->Keep();
    view->AddNewThumbnail();
  }
}

void tThumbPipeline::FolderChanged() {
  if (!host_.Interactive()) return;
  const bool throughFolderList = host_.RefreshFileList();
  if (!host_.IsClosing() && ThumbState == kIdle) {
    if (!throughFolderList) StartFolderUpdate();
  } else {
    Pending = true;
  }
}

void tThumbPipeline::Reset() {
  // The running pass, if any, is over: its steps still queued, or unwinding beneath this call,
  // do nothing more; the pass that follows starts afresh.
  ++Pass;
  host_.ResetView();
  host_.Post(WM_THUMBS_START, 0);
}

void tThumbPipeline::Report() {
  ThumbState = kReporting;
  ShowThumbStatus();
}

bool tThumbPipeline::ReportAndRest() {
  const uintptr_t pass = Pass;
  Report();
  if (pass != Pass) return false;
  ThumbState = kIdle;
  return true;
}

void tThumbPipeline::ReportCounts() {
  if (ThumbState != kIdle) return;
  ReportAndRest();
}

void tThumbPipeline::ShowThumbStatus() {
  tThumbPipelineView* view = host_.View();
  switch (ThumbState) {
    case kShowing:
      if (view)
        host_.SetStatus(Format("%d of %d", {host_.ListThumbnailCount(), view->StoredCount()}));
      break;
    case kUpdating:
      if (view)
        host_.SetStatus(Format("%d + %d", {view->ItemCountAtBegin(),
                                           view->ItemCount() - view->ItemCountAtBegin()}));
      break;
    case kReporting:
      if (host_.IsFirstWindow())
        host_.SetStatus(Format("%d active (%d total)", {static_cast<int64_t>(host_.ActiveRecords()),
                                                        static_cast<int64_t>(host_.TotalRecords())}));
      else
        host_.SetStatus("");
      break;
  }
  host_.ProcessMessages();
}
