/*
 * Holds one constant about-box configuration for the countdown timer, returning it by reference
 * and handing it to the shared RunAboutDialog for a given owner window.
 */
#include "timer_about_box.h"

#include "countdown_state.h"
#include "shared/ui_setup.h"
#include "sopora_version.h"

namespace {
const AboutBoxConfig kTimerAboutBox = {
    178,
    183,
    SOPORA_COUNTDOWN_VERSION_NUMBER,
    L"そぽら ver%0.2f",
    L"sopora",
    L"/version/sopora_latest.txt",
    L"https://www.sopora.example/sopora/",
    &aboutDialog,
    &uiFont,
    &separatorPen,
    &workArea,
};
}  // namespace

const AboutBoxConfig& TimerAboutBox() { return kTimerAboutBox; }

void OpenTimerAboutDialog(HWND owner) { RunAboutDialog(owner, kTimerAboutBox); }
