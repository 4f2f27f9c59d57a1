/*
 * Gives the scheduler's about box its fixed settings (two resource ids, version number and caption
 * format, names, version file path, page, and the shared handle, font, pen and work area) and
 * opens it through RunAboutDialog.
 */
#include "about_dialog.h"
#include "main_window_state.h"
#include "scheduler_about_box.h"
#include "sopora_version.h"

namespace {
const AboutBoxConfig kSchedulerAboutBox = {
    152,
    218,
    SOPORA_SCHEDULER_VERSION_NUMBER,
    L"そぽらスケジューラー ver%0.2f",
    L"SoporaScheduler",
    L"/version/sopora_skd_latest.txt",
    L"https://www.sopora.example/scheduler/",
    &aboutDialog,
    &uiFont,
    &separatorPen,
    &workArea,
};
}  // namespace

const AboutBoxConfig& SchedulerAboutBox() { return kSchedulerAboutBox; }

void OpenAboutDialog(HWND owner) { RunAboutDialog(owner, kSchedulerAboutBox); }
